// The program itself, quorral_handheld, on a card of its own.

#include <elf.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "tests/handheld/handheld_fixture.h"
#include "tests/support/intruder.h"
#include "tests/support/xvfb_server.h"

namespace {

// Bytes of a file by their offset, read as they are asked for.
class FileRanges {
 public:
  explicit FileRanges(const std::string& path) : in_(path, std::ios::binary) {}
  std::string Read(uint64_t offset, uint64_t size) {
    std::string bytes(size, '\0');
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    in_.read(bytes.data(), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<size_t>(in_.gcount()));
    return bytes;
  }

 private:
  std::ifstream in_;
};

template <typename T>
bool Load(FileRanges& file, uint64_t offset, T* value) {
  const std::string bytes = file.Read(offset, sizeof(T));
  if (bytes.size() != sizeof(T)) return false;
  std::memcpy(value, bytes.data(), sizeof(T));
  return true;
}

// The DT_NEEDED entries of an ELF file of either class.
template <typename Header, typename Section, typename Dynamic>
std::vector<std::string> NeededOf(FileRanges& file) {
  std::vector<std::string> needed;
  Header header;
  if (!Load(file, 0, &header)) return needed;
  for (uint64_t i = 0; i < header.e_shnum; ++i) {
    Section dynamic{};
    if (!Load(file, header.e_shoff + i * header.e_shentsize, &dynamic) ||
        dynamic.sh_type != SHT_DYNAMIC) {
      continue;
    }
    Section strings{};
    if (!Load(file, header.e_shoff + uint64_t{dynamic.sh_link} * header.e_shentsize, &strings)) {
      continue;
    }
    const std::string names = file.Read(strings.sh_offset, strings.sh_size);
    const std::string entries = file.Read(dynamic.sh_offset, dynamic.sh_size);
    for (size_t at = 0; at + sizeof(Dynamic) <= entries.size(); at += sizeof(Dynamic)) {
      Dynamic entry;
      std::memcpy(&entry, entries.data() + at, sizeof entry);
      if (entry.d_tag == DT_NULL) break;
      if (entry.d_tag == DT_NEEDED && entry.d_un.d_val < names.size()) {
        needed.emplace_back(names.c_str() + entry.d_un.d_val);
      }
    }
  }
  return needed;
}

std::vector<std::string> Needed(const std::string& path) {
  FileRanges file(path);
  const std::string ident = file.Read(0, EI_NIDENT);
  if (ident.size() < EI_NIDENT || ident.compare(0, 4, ELFMAG) != 0) return {};
  if (ident[EI_CLASS] == ELFCLASS32) return NeededOf<Elf32_Ehdr, Elf32_Shdr, Elf32_Dyn>(file);
  return NeededOf<Elf64_Ehdr, Elf64_Shdr, Elf64_Dyn>(file);
}

class ProgramRunTest : public HandheldTest {
 protected:
  // The program laid out on this test's card as scripts/handheld-card lays
  // it out: beside it the game's media, the memory module it loads, and
  // the launcher.
  void LayOutCard() {
    MakeFolder("/mnt/sd/quorral");
    const std::filesystem::path bin = std::filesystem::path(QUORRAL_HANDHELD_PROGRAM).parent_path();
    std::filesystem::copy_file(QUORRAL_HANDHELD_PROGRAM, Card("/mnt/sd/quorral/quorral_handheld"));
    for (const char* media : {"chars", "stages", "misc", "sounds", "smalfont.bmp"}) {
      std::filesystem::copy(bin / media, Card("/mnt/sd/quorral/") + media,
                            std::filesystem::copy_options::recursive);
    }
    WriteCardFile("/mnt/sd/quorral/mmuhack.o", "");
    WriteCardFile("/usr/gp2x/gp2xmenu", "");
  }

  // Starts the program from its folder with the card as the root, no
  // display and these settings (variable assignments); what it prints goes
  // to Output(). The process started is the program itself (or its
  // emulator), so a signal sent to it reaches the program.
  pid_t Start(const std::string& settings) {
    std::remove(Card("/output.txt").c_str());
    const std::string command =
        "cd '" + Card("/mnt/sd/quorral") + "' && exec env -u DISPLAY -u SDL_VIDEODRIVER QUORRAL_HANDHELD_ROOT='" +
        Card("") + "' SDL_AUDIODRIVER=dummy " + settings + " " QUORRAL_PROGRAM_EMULATOR
        " ./quorral_handheld a b > '" + Card("/output.txt") + "' 2>&1";
    const pid_t pid = fork();
    if (pid == 0) {
      // The signals the program ends on, as a terminal leaves them.
      for (int s : {SIGINT, SIGTERM, SIGHUP}) signal(s, SIG_DFL);
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  }

  std::string Output() const { return ReadCardFile("/output.txt"); }

  // Whether the program printed text within 60 s.
  bool WaitForOutput(const std::string& text) const {
    for (int i = 0; i < 3000; ++i) {
      if (Output().find(text) != std::string::npos) return true;
      usleep(20000);
    }
    return false;
  }

  // Its exit code once it ends (-1 when a signal ended it, or when it was
  // still running after 60 s and was killed), and its peak memory in KB.
  static int Finish(pid_t pid, long* peakKb = nullptr) {
    int status = 0;
    rusage usage{};
    pid_t ended = 0;
    for (int i = 0; i < 3000 && ended == 0; ++i) {
      ended = wait4(pid, &status, WNOHANG, &usage);
      if (ended == 0) usleep(20000);
    }
    if (ended == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return -1;
    }
    if (peakKb) *peakKb = usage.ru_maxrss;
    return ended == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Runs the program to its end; its exit code and what it printed.
  int Run(const std::string& settings, std::string* output, long* peakKb = nullptr) {
    const int code = Finish(Start(settings), peakKb);
    *output = Output();
    return code;
  }
};

TEST(HandheldProgramLinks, NoSdl2NoGlNoEglNoSystemd) {
  const std::vector<std::string> needed = Needed(QUORRAL_HANDHELD_PROGRAM);
  ASSERT_FALSE(needed.empty());
  bool sdl = false;
  bool mixer = false;
  for (const std::string& library : needed) {
    EXPECT_NE(library.rfind("libSDL2", 0), 0u) << library;
    EXPECT_NE(library.rfind("libGL", 0), 0u) << library;
    EXPECT_NE(library.rfind("libEGL", 0), 0u) << library;
    EXPECT_NE(library.rfind("libOpenGL", 0), 0u) << library;
    // The desktop's id of the machine comes from it; the device has none.
    EXPECT_NE(library.rfind("libsystemd", 0), 0u) << library;
    sdl = sdl || library.rfind("libSDL-1.2", 0) == 0;
    mixer = mixer || library.rfind("libSDL_mixer-1.2", 0) == 0;
  }
  EXPECT_TRUE(sdl);
  EXPECT_TRUE(mixer);
}

TEST_F(ProgramRunTest, StartsShowsFramesAndEndsThroughTheLauncher) {
  LayOutCard();
  MakeFolder("/frames");
  std::string output;
  ASSERT_EQ(Run("SDL_VIDEODRIVER=dummy QUORRAL_HANDHELD_FRAME_LIMIT=8 QUORRAL_HANDHELD_FRAMES='" +
                    Card("/frames") + "'",
                &output),
            0)
      << output;
  EXPECT_NE(output.find("exepath via /proc/ = /mnt/sd/quorral/quorral_handheld\n"), std::string::npos)
      << output;
  EXPECT_NE(output.find("Init OK\n"), std::string::npos) << output;
  EXPECT_NE(output.find("shutdown\n"), std::string::npos) << output;
  // A start as on the device: the memory module loads.
  EXPECT_EQ(output.find("MMU hack failed"), std::string::npos) << output;
  const std::vector<std::string> record = Record();
  ASSERT_FALSE(record.empty());
  EXPECT_EQ(record.back(), "exec: gp2xmenu gp2xmenu (started)");
  // Every frame written as a picture.
  EXPECT_TRUE(CardHas("/frames/frame-000008.png"));
}

// A setting the program cannot use stops it with a word and a code other
// than 0 before anything of it runs.
TEST_F(ProgramRunTest, SettingsItCannotUseStopItFirst) {
  LayOutCard();
  struct Case {
    std::string setting;
    std::string named;  // what the message must name
  } cases[] = {
      {"QUORRAL_HANDHELD_FRAME_LIMIT=0", "QUORRAL_HANDHELD_FRAME_LIMIT"},
      {"QUORRAL_HANDHELD_FRAME_LIMIT=-1", "QUORRAL_HANDHELD_FRAME_LIMIT"},
      {"QUORRAL_HANDHELD_FRAME_LIMIT=abc", "abc"},
      {"QUORRAL_HANDHELD_FRAME_LIMIT=8x", "8x"},
      {"QUORRAL_HANDHELD_FRAME_LIMIT=99999999999999999999", "QUORRAL_HANDHELD_FRAME_LIMIT"},
      {"QUORRAL_HANDHELD_FRAME_LIMIT=2 QUORRAL_HANDHELD_ROOT='" + Card("/missing") + "'",
       "QUORRAL_HANDHELD_ROOT: no such folder: " + Card("/missing")},
      {"QUORRAL_HANDHELD_FRAME_LIMIT=2 QUORRAL_HANDHELD_BUTTONS='" + Card("/missing.buttons") + "'",
       "QUORRAL_HANDHELD_BUTTONS: cannot read " + Card("/missing.buttons")},
      {"QUORRAL_HANDHELD_FRAME_LIMIT=2 QUORRAL_HANDHELD_BUTTONS='" + Card("/usr") + "'",
       "QUORRAL_HANDHELD_BUTTONS: cannot read " + Card("/usr")},
      {"QUORRAL_HANDHELD_FRAME_LIMIT=2 QUORRAL_HANDHELD_FRAME_SUMS='" + Card("/missing/sums.txt") + "'",
       "QUORRAL_HANDHELD_FRAME_SUMS: cannot write " + Card("/missing/sums.txt")},
      {"QUORRAL_HANDHELD_FRAME_LIMIT=2 QUORRAL_HANDHELD_FRAMES='" + Card("/missing") + "'",
       "QUORRAL_HANDHELD_FRAMES: no such folder: " + Card("/missing")},
      {"QUORRAL_HANDHELD_FRAME_LIMIT=2 QUORRAL_HANDHELD_FRAMES='" + Card("/mnt/sd/quorral/mmuhack.o") + "'",
       "QUORRAL_HANDHELD_FRAMES: no such folder: " + Card("/mnt/sd/quorral/mmuhack.o")},
  };
  for (const Case& c : cases) {
    std::remove(Card("/device_commands.txt").c_str());
    std::string output;
    EXPECT_EQ(Run(c.setting, &output), 2) << c.setting << ":\n" << output;
    EXPECT_NE(output.find(c.named), std::string::npos) << c.setting << ":\n" << output;
    EXPECT_EQ(output.find("get pid"), std::string::npos) << c.setting << ":\n" << output;
    EXPECT_FALSE(CardHas("/device_commands.txt")) << c.setting;
  }
}

// Frame sums the file refuses (a full disk) end the program at that frame
// with the word and the code of a setting it cannot use, its files written
// back on the way out; no launcher takes its place.
TEST_F(ProgramRunTest, FrameSumsThatCannotBeWrittenEndItWithCodeTwo) {
  LayOutCard();
  std::string output;
  EXPECT_EQ(Run("QUORRAL_HANDHELD_FRAME_LIMIT=5 QUORRAL_HANDHELD_FRAME_SUMS=/dev/full", &output), 2)
      << output;
  EXPECT_NE(output.find("QUORRAL_HANDHELD_FRAME_SUMS: cannot write /dev/full\n"), std::string::npos)
      << output;
  EXPECT_NE(output.find("shutdown\n"), std::string::npos) << output;
  const std::vector<std::string> record = Record();
  EXPECT_NE(std::find(record.begin(), record.end(), "system: sync"), record.end());
  for (const std::string& line : record) EXPECT_EQ(line.rfind("exec:", 0), std::string::npos) << line;
}

// In a folder another user may write, that user's links under the names
// of the first frame and of the sums lead nowhere the run writes: the frame
// takes the link's place, a link in place of the sums stops the run as a
// file it cannot write, and the file they lead to keeps its bytes.
TEST_F(ProgramRunTest, FrameDumpsNeverWriteThroughALinkInAFolderOthersMayWrite) {
  LayOutCard();
  MakeFolder("/frames");
  ASSERT_EQ(chmod(Card("").c_str(), 0755), 0);
  ASSERT_EQ(chmod(Card("/frames").c_str(), 01777), 0);
  WriteCardFile("/notes.txt", "the user's notes\n");
  Intruder second;
  ASSERT_TRUE(second.Ready()) << second.Why();
  for (const char* name : {"/frames/frame-000001.png", "/frames/sums.txt"}) {
    ASSERT_EQ(second.PlantLink(Card(name), Card("/notes.txt")), "ok") << name;
  }
  const std::string frames =
      "QUORRAL_HANDHELD_FRAME_LIMIT=3 QUORRAL_HANDHELD_FRAMES='" + Card("/frames") + "'";
  std::string output;
  EXPECT_EQ(
      Run(frames + " QUORRAL_HANDHELD_FRAME_SUMS='" + Card("/frames/sums.txt") + "'", &output), 2)
      << output;
  EXPECT_NE(output.find("QUORRAL_HANDHELD_FRAME_SUMS: cannot write"), std::string::npos) << output;
  EXPECT_EQ(
      Run(frames + " QUORRAL_HANDHELD_FRAME_SUMS='" + Card("/frames/new-sums.txt") + "'", &output),
      0)
      << output;
  EXPECT_EQ(ReadCardFile("/notes.txt"), "the user's notes\n");
  EXPECT_EQ(ReadCardFile("/frames/frame-000001.png").substr(1, 3), "PNG");
  EXPECT_TRUE(CardHas("/frames/frame-000003.png"));
  const std::string sums = ReadCardFile("/frames/new-sums.txt");
  EXPECT_EQ(std::count(sums.begin(), sums.end(), '\n'), 3) << sums;
}

// Without a display the program says so and runs on without a window,
// rather than drawing on the terminal.
TEST_F(ProgramRunTest, WithoutADisplayItSaysSo) {
  LayOutCard();
  std::string output;
  ASSERT_EQ(Run("QUORRAL_HANDHELD_FRAME_LIMIT=5", &output), 0) << output;
  EXPECT_NE(output.find("No display"), std::string::npos) << output;
  EXPECT_EQ(output.find('\033'), std::string::npos) << output;
  EXPECT_NE(output.find("Init OK\n"), std::string::npos) << output;
}

// A long run keeps its memory: the program keeps no record of its frames
// or of the blitter's runs. A fight of 12,000 frames (200 s of play on the
// virtual clock) ends at the peak of one of 1,000.
TEST_F(ProgramRunTest, ALongRunKeepsItsMemoryFlat) {
  LayOutCard();
  // A fight started, then walking, punching and kicking in turn.
  WriteCardFile("/fight.buttons",
                "0 0\n100 0x2000\n104 0\n140 0x40\n400 0x1000\n404 0x4\n700 0x4000\n704 0\n");
  const std::string script = "QUORRAL_HANDHELD_BUTTONS='" + Card("/fight.buttons") + "' ";
  std::string output;
  long shortPeak = 0;
  ASSERT_EQ(Run(script + "QUORRAL_HANDHELD_FRAME_LIMIT=1000", &output, &shortPeak), 0) << output;
  long longPeak = 0;
  ASSERT_EQ(Run(script + "QUORRAL_HANDHELD_FRAME_LIMIT=12000", &output, &longPeak), 0) << output;
  EXPECT_LT(longPeak - shortPeak, 2048) << "KB: " << shortPeak << " after 1,000 frames, " << longPeak
                                        << " after 12,000";
}

// Ctrl-C, SIGTERM and SIGHUP end the program as closing its window does:
// through the end sequence (engine shut down, card synced, the launcher in
// its place), with exit code 0.
TEST_F(ProgramRunTest, SignalsEndItAsClosingTheWindowDoes) {
  LayOutCard();
  for (int sent : {SIGINT, SIGTERM, SIGHUP}) {
    std::remove(Card("/device_commands.txt").c_str());
    // No display, the system clock, no frame limit: it would run on.
    const pid_t program = Start("");
    ASSERT_TRUE(WaitForOutput("Init OK\n")) << strsignal(sent) << ":\n" << Output();
    kill(program, sent);
    EXPECT_EQ(Finish(program), 0) << strsignal(sent) << ":\n" << Output();
    EXPECT_NE(Output().find("shutdown\n"), std::string::npos) << strsignal(sent) << ":\n" << Output();
    const std::vector<std::string> record = Record();
    ASSERT_FALSE(record.empty()) << strsignal(sent);
    EXPECT_NE(std::find(record.begin(), record.end(), "system: sync"), record.end()) << strsignal(sent);
    EXPECT_EQ(record.back(), "exec: gp2xmenu gp2xmenu (started)") << strsignal(sent);
  }
}

// When its display goes away, the window system ends the process from
// outside the engine (Xlib's exit with code 1). The end sequence runs and,
// with no launcher to take the process over, the program's exit code rule
// ends it with 0.
TEST_F(ProgramRunTest, ItsDisplayGoingAwayEndsItWithCodeZero) {
  XvfbServer server;
  ASSERT_TRUE(server.Start()) << server.Why();
  LayOutCard();
  std::filesystem::remove_all(Card("/usr"));
  const pid_t program = Start("DISPLAY=" + server.Display());
  ASSERT_TRUE(WaitForOutput("Init OK\n")) << Output();
  if (Output().find("No display") != std::string::npos) {
    kill(program, SIGTERM);
    Finish(program);
    GTEST_SKIP() << "this build of the program opens no window:\n" << Output();
  }
  server.Stop();
  EXPECT_EQ(Finish(program), 0) << Output();
  EXPECT_NE(Output().find("shutdown\n"), std::string::npos) << Output();
  EXPECT_NE(Output().find("exit\n"), std::string::npos) << Output();
  const std::vector<std::string> record = Record();
  EXPECT_NE(std::find(record.begin(), record.end(), "system: sync"), record.end());
}

}  // namespace
