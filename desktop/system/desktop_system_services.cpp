/*
 * Carries out the engine's system requests on a POSIX desktop: debugger detection from /proc,
 * console and file-name prompts, starting programs, sleeping, a per-program machine id, battery
 * charge and local time. Helpers in the unnamed namespace read small files, trim line ends, copy
 * text into caller buffers and build argv arrays that point into a vector of strings, which must
 * outlive the spawn. Programs started without waiting are kept in unwaitedChildren_ and reaped at
 * the start of the next RunProgram. The free functions declared in the header take their inputs as
 * parameters, so the members only supply the real paths and streams.
 */
#include "desktop/system/desktop_system_services.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "desktop/system/command_line_words.h"

#ifdef QUORRAL_MACHINE_ID
#include <systemd/sd-id128.h>
#endif

// Passed to posix_spawnp so each child gets this process's current environment.
extern char** environ;

namespace {

#ifdef QUORRAL_MACHINE_ID
// This program's application id, of its own: the system derives from it
// the program's id of the machine (systemd-id128 new made it).
constexpr sd_id128_t kQuorralApplicationId = {.bytes = {0x91, 0x0b, 0x9f, 0x49, 0x21, 0x79, 0x4e,
                                                        0x21, 0xa7, 0x5f, 0x5d, 0xef, 0xbd, 0x34,
                                                        0x99, 0xe4}};
#endif

// Gives empty text when the file cannot be opened; reading stops at end of file or once 65536
// bytes or more are held, so the text can pass that mark by less than one 512-byte chunk.
std::string ReadSmallFile(const std::string& path) {
  std::string text;
  FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return text;
  char chunk[512];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0 && text.size() < 65536) {
    text.append(chunk, n);
  }
  std::fclose(file);
  return text;
}

// Strips any run of trailing '\n' and '\r', e.g. "Battery\r\n" becomes "Battery"; taking the
// string by value lets callers pass temporaries.
std::string TrimLineEnd(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// Writes nothing and fails when out is null or too small for the text plus its terminator: a
// 5-character text needs outSize of at least 6.
bool CopyOut(const std::string& text, char* out, size_t outSize) {
  if (!out || text.size() + 1 > outSize) return false;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

// The pointers refer into each string's buffer, so words must stay alive and unchanged until argv
// has been used; the trailing null ends the list as exec-style calls require.
std::vector<char*> ArgumentPointers(std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return argv;
}

// Tries each colon-separated PATH entry for an executable file: "/usr/bin:/bin" checks
// "/usr/bin/zenity", then "/bin/zenity". Empty entries, as from "::", are skipped; an unset PATH
// gives false.
bool ProgramOnPath(const char* program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string list = path;
  size_t start = 0;
  while (start <= list.size()) {
    const size_t end = list.find(':', start);
    // For the last entry find gives npos, and substr with npos as length takes the rest of the
    // list.
    const std::string dir = list.substr(start, end == std::string::npos ? end : end - start);
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

// Retries when a signal interrupts waitpid; any other failure returns false and leaves status
// unset.
bool WaitForChild(pid_t pid, int* status) {
  for (;;) {
    if (waitpid(pid, status, 0) == pid) return true;
    if (errno != EINTR) return false;
  }
}

// Runs the desktop's file dialog and reads the chosen path from its output.
bool AskDesktopDialog(bool open, const char* filters, const char* folder, char* out,
                      size_t outSize) {
  // posix_spawnp looks "zenity" up in PATH; a save dialog also asks before overwriting, and the
  // folder is passed with a '/' appended.
  std::vector<std::string> words = {"zenity", "--file-selection"};
  if (!open) {
    words.push_back("--save");
    words.push_back("--confirm-overwrite");
  }
  if (folder && *folder) words.push_back(std::string("--filename=") + folder + "/");
  for (std::string& filter : DialogFilterArguments(filters)) words.push_back(filter);
  std::vector<char*> argv = ArgumentPointers(words);

  int pipeEnds[2];
  // O_CLOEXEC keeps both ends out of the child; the copy onto its stdout, made by dup2, carries no
  // close-on-exec flag, so the child's answer goes into the pipe.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  pid_t pid;
  const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed before reading, or read would never see end of file
  // after the child exits.
  close(pipeEnds[1]);
  std::string chosen;
  if (failed == 0) {
    char chunk[512];
    ssize_t n;
    // All output is read before waiting, so a child with much output does not block on a full pipe
    // while the parent waits for it.
    while ((n = read(pipeEnds[0], chunk, sizeof chunk)) != 0) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      chosen.append(chunk, static_cast<size_t>(n));
    }
  }
  close(pipeEnds[0]);
  int status = 0;
  // When the spawn failed pid was never set, so the failure check has to come before the wait.
  if (failed != 0 || !WaitForChild(pid, &status)) return false;
  chosen = TrimLineEnd(chosen);
  // Success needs a normal exit with status 0 and a non-empty path that fits in out; any other
  // exit, an empty answer or a short buffer gives false.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && !chosen.empty() &&
         CopyOut(chosen, out, outSize);
}

}  // namespace

// "TracerPid:\t4321" yields true, since strtol skips the tab and reads 4321; "TracerPid:\t0", a
// null text or a text without the field yields false.
bool StatusShowsTracer(const char* statusText) {
  const char* line = statusText ? std::strstr(statusText, "TracerPid:") : nullptr;
  if (!line) return false;
  return std::strtol(line + std::strlen("TracerPid:"), nullptr, 10) != 0;
}

// Entries starting with '.' are skipped, which covers "." and ".."; the first entry in readdir
// order whose type file reads "Battery" and whose capacity parses is used.
uint8_t ReadBatteryPercent(const char* powerSupplyFolder) {
  DIR* dir = opendir(powerSupplyFolder);
  if (!dir) return 255;
  uint8_t percent = 255;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const std::string supply = std::string(powerSupplyFolder) + "/" + entry->d_name;
    if (TrimLineEnd(ReadSmallFile(supply + "/type")) != "Battery") continue;
    const std::string capacity = TrimLineEnd(ReadSmallFile(supply + "/capacity"));
    if (capacity.empty()) continue;
    char* end = nullptr;
    const long value = std::strtol(capacity.c_str(), &end, 10);
    // The whole capacity must be a number from 0 to 100: "87" gives 87, while "87%" or "120" skip
    // that entry.
    if (*end != '\0' || value < 0 || value > 100) continue;
    percent = static_cast<uint8_t>(value);
    break;
  }
  closedir(dir);
  return percent;
}

// The prompt is flushed so it shows before the read blocks; at most 1023 characters are read, and
// "a.sav\n" becomes "a.sav".
bool AskFileNameByPrompt(FILE* in, FILE* out, char* result, size_t resultSize) {
  std::fputs("File:", out);
  std::fflush(out);
  char line[1024];
  if (!std::fgets(line, sizeof line, in)) return false;
  const std::string answer = TrimLineEnd(line);
  return !answer.empty() && CopyOut(answer, result, resultSize);
}

// The list is pairs of zero-terminated strings closed by an empty one: "Images\0*.png;*.bmp\0\0"
// yields "--file-filter=Images | *.png *.bmp".
std::vector<std::string> DialogFilterArguments(const char* filters) {
  std::vector<std::string> arguments;
  if (!filters) return arguments;
  const char* p = filters;
  while (*p) {
    const std::string description = p;
    p += description.size() + 1;
    std::string patterns = p;
    // An empty pattern string ends the loop before any filter is added for its description.
    if (!patterns.empty()) p += patterns.size() + 1;
    for (char& c : patterns) {
      if (c == ';') c = ' ';
    }
    if (patterns.empty()) break;
    arguments.push_back("--file-filter=" + description + " | " + patterns);
  }
  return arguments;
}

// exit(3) gives 3, death by signal 9 gives 137, and any other status, such as a stopped process,
// gives 0.
uint32_t ExitCodeOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return static_cast<uint32_t>(WEXITSTATUS(waitStatus));
  if (WIFSIGNALED(waitStatus)) return 128u + static_cast<uint32_t>(WTERMSIG(waitStatus));
  return 0;
}

bool DesktopSystemServices::DebuggerPresent() {
  // An unreadable status file gives empty text and so false.
  return StatusShowsTracer(ReadSmallFile("/proc/self/status").c_str());
}

void DesktopSystemServices::SendDebugMessage(const char* message) {
  // A null message writes nothing but still flushes.
  std::fputs(message ? message : "", stderr);
  std::fflush(stderr);
}

void DesktopSystemServices::OpenConsole() {
  // The terminal the program was started from is its console; without one
  // the streams stay as they are.
  const int fd = open("/dev/tty", O_RDWR | O_CLOEXEC);
  // Opening /dev/tty only tests for a controlling terminal; the descriptor is closed at once,
  // freopen opens the terminal anew, and stderr is left as it is.
  if (fd < 0) return;
  close(fd);
  std::freopen("/dev/tty", "r", stdin);
  std::freopen("/dev/tty", "w", stdout);
}

bool DesktopSystemServices::AskFileName(bool open, const char* filters, const char* folder,
                                        char* out, size_t outSize) {
  // Either variable counts as a desktop session; the dialog needs both a session and zenity on
  // PATH, otherwise the text prompt runs on stdin and stdout.
  const bool haveDesktop = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
  if (haveDesktop && ProgramOnPath("zenity")) {
    return AskDesktopDialog(open, filters, folder, out, outSize);
  }
  return AskFileNameByPrompt(stdin, stdout, out, outSize);
}

bool DesktopSystemServices::RunProgram(const char* commandLine, bool /*show*/, bool wait,
                                       uint32_t* exitCode) {
  // Earlier children started without waiting are reaped first, so exited ones do not linger as
  // zombies.
  ReapFinishedChildren();
  std::vector<std::string> words = SplitCommandLine(commandLine);
  if (words.empty() || words[0].empty()) return false;
  std::vector<char*> argv = ArgumentPointers(words);
  pid_t pid;
  // The show flag is ignored. After a successful spawn the result is true even if the wait fails,
  // and exitCode is then left untouched.
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  if (!wait) {
    unwaitedChildren_.push_back(pid);
    return true;
  }
  int status = 0;
  if (WaitForChild(pid, &status) && exitCode) *exitCode = ExitCodeOf(status);
  return true;
}

void DesktopSystemServices::ReapFinishedChildren() {
  std::vector<pid_t> running;
  for (pid_t pid : unwaitedChildren_) {
    int status;
    // With WNOHANG, 0 means the child still runs; its pid (reaped) or -1 (error) both drop it from
    // the list.
    if (waitpid(pid, &status, WNOHANG) == 0) running.push_back(pid);
  }
  unwaitedChildren_.swap(running);
}

void DesktopSystemServices::Sleep(uint32_t milliseconds) {
  // 1500 ms gives {1 s, 500000000 ns}; nanosleep writes the unslept remainder back into left, so
  // an interrupted sleep resumes with only what is left.
  timespec left = {static_cast<time_t>(milliseconds / 1000),
                   static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

bool DesktopSystemServices::MachineSerial(uint32_t* serial) {
#ifdef QUORRAL_MACHINE_ID
  // The system's own id of the machine for this program alone: one way
  // from the machine's identity, which it shows nothing of, and unlike
  // what another program is given.
  sd_id128_t id;
  // On failure serial is untouched; otherwise id bytes 0 to 3 form it with byte 0 lowest, so bytes
  // 01 02 03 04 give 0x04030201.
  if (sd_id128_get_machine_app_specific(kQuorralApplicationId, &id) < 0) return false;
  *serial = uint32_t{id.bytes[0]} | uint32_t{id.bytes[1]} << 8 | uint32_t{id.bytes[2]} << 16 |
            uint32_t{id.bytes[3]} << 24;
  return true;
#else
  (void)serial;
  return false;
#endif
}

uint8_t DesktopSystemServices::BatteryPercent() {
  return ReadBatteryPercent("/sys/class/power_supply");
}

std::tm DesktopSystemServices::LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local = {};
  // localtime_r fills this caller's struct instead of a shared static one; if it fails, local
  // stays zeroed.
  localtime_r(&now, &local);
  return local;
}

SystemServices& PlatformSystemServices() {
  // Built on the first call, with C++ ensuring a single construction, so every caller shares one
  // unwaitedChildren_.
  static DesktopSystemServices services;
  return services;
}
