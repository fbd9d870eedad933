#pragma once
// Another user's process on the machine (uid 65533, not the ordinary user
// of ordinary_user.h) that acts on a write's files while the write waits at
// one of its steps (ReplacingFile::WatchSteps): it plants links and opens
// files and keeps them open, as a user watching a folder anyone may write
// would. Commands go to it over a pipe and it answers each before the
// write goes on, so the gap it acts in is as wide as the test makes it.
// Only root can start it; where it cannot start, why is told.

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/ordinary_user.h"

inline constexpr uid_t kIntruderUser = kSecondUser;
inline constexpr gid_t kIntruderGroup = kSecondGroup;

class Intruder {
 public:
  Intruder() {
    if (geteuid() != 0) {
      why_ = "only root can start another user's process; this test runs as uid " +
             std::to_string(geteuid());
      return;
    }
    int toIt[2];
    int fromIt[2];
    if (pipe(toIt) != 0 || pipe(fromIt) != 0) {
      why_ = std::string("no pipe: ") + std::strerror(errno);
      return;
    }
    std::fflush(nullptr);
    child_ = fork();
    if (child_ < 0) {
      why_ = std::string("no child process: ") + std::strerror(errno);
      return;
    }
    if (child_ == 0) {
      close(toIt[1]);
      close(fromIt[0]);
      const bool became = setgroups(0, nullptr) == 0 &&
                          setresgid(kIntruderGroup, kIntruderGroup, kIntruderGroup) == 0 &&
                          setresuid(kIntruderUser, kIntruderUser, kIntruderUser) == 0;
      Serve(toIt[0], fromIt[1], became);
      _exit(0);
    }
    close(toIt[0]);
    close(fromIt[1]);
    to_ = toIt[1];
    from_ = fromIt[0];
    const std::string hello = Ask("hello");
    if (hello != "ok") why_ = "the machine does not let root become uid 65533 (" + hello + ")";
  }
  ~Intruder() {
    if (child_ <= 0) return;
    if (getpid() != parent_) return;  // a copy in a forked writer
    Ask("quit");
    close(to_);
    close(from_);
    int status = 0;
    while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  Intruder(const Intruder&) = delete;
  Intruder& operator=(const Intruder&) = delete;

  bool Ready() const { return why_.empty(); }
  const std::string& Why() const { return why_; }

  // Puts a link at path to target, deleting what path named first where the
  // folder lets this user. "ok" or why not.
  std::string PlantLink(const std::string& path, const std::string& target) {
    return Ask("link\n" + path + "\n" + target);
  }
  // Opens path for reading and keeps it open. "ok" or why not.
  std::string Open(const std::string& path) { return Ask("open\n" + path); }
  // Makes a file of its own at path (mode 0666), holding bytes, where
  // nothing is. "ok" or why not.
  std::string Plant(const std::string& path, const std::string& bytes) {
    return Ask("plant\n" + path + "\n" + bytes);
  }
  // Opens its file at path for writing and keeps a whole-file lock of the
  // open file on it, as a program of the engine's holds a file it writes.
  std::string Lock(const std::string& path) { return Ask("lock\n" + path); }
  // Takes a file of a folder it may write away from under its name (to
  // the name + ".taken") and puts a link to lead there in its place, or,
  // with an empty lead, a file of its own holding "planted".
  std::string Swap(const std::string& path, const std::string& lead) {
    return Ask("swap\n" + path + "\n" + lead);
  }
  // What every file it holds open gives now, joined by '|'.
  std::string ReadHeld() { return Ask("read"); }
  // Closes every file it holds.
  void Forget() { Ask("forget"); }

  // Usable from a forked writer too: the pipes are the process's own copy.
  std::string Ask(const std::string& command) {
    if (to_ < 0) return "no intruder";
    const uint32_t size = static_cast<uint32_t>(command.size());
    if (!WriteAll(to_, &size, sizeof size) || !WriteAll(to_, command.data(), size)) {
      return "the intruder is gone";
    }
    std::string answer;
    return ReadMessage(from_, &answer) ? answer : "the intruder is gone";
  }

 private:
  static bool WriteAll(int fd, const void* bytes, size_t count) {
    const char* at = static_cast<const char*>(bytes);
    while (count > 0) {
      const ssize_t n = write(fd, at, count);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      at += n;
      count -= static_cast<size_t>(n);
    }
    return true;
  }
  static bool ReadAll(int fd, void* bytes, size_t count) {
    char* at = static_cast<char*>(bytes);
    while (count > 0) {
      const ssize_t n = read(fd, at, count);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      at += n;
      count -= static_cast<size_t>(n);
    }
    return true;
  }
  static bool ReadMessage(int fd, std::string* text) {
    uint32_t size = 0;
    if (!ReadAll(fd, &size, sizeof size)) return false;
    text->assign(size, '\0');
    return size == 0 || ReadAll(fd, text->data(), size);
  }
  static bool Answer(int fd, const std::string& text) {
    const uint32_t size = static_cast<uint32_t>(text.size());
    return WriteAll(fd, &size, sizeof size) && WriteAll(fd, text.data(), size);
  }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(text.substr(start, end - start));
    }
    lines.push_back(text.substr(start));
    return lines;
  }

  static std::string PlantFile(const std::string& path, const std::string& bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return std::strerror(errno);
    const bool written = fchmod(fd, 0666) == 0 && WriteAll(fd, bytes.data(), bytes.size());
    close(fd);
    return written ? "ok" : "not written";
  }

  static void Serve(int in, int out, bool became) {
    std::vector<int> held;
    std::string command;
    while (ReadMessage(in, &command)) {
      const std::vector<std::string> words = Lines(command);
      std::string reply = "ok";
      if (words[0] == "hello") {
        if (!became) reply = std::strerror(errno);
      } else if (words[0] == "link" && words.size() == 3) {
        unlink(words[1].c_str());
        if (symlink(words[2].c_str(), words[1].c_str()) != 0) reply = std::strerror(errno);
      } else if (words[0] == "open" && words.size() == 2) {
        const int fd = open(words[1].c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
          reply = std::strerror(errno);
        } else {
          held.push_back(fd);
        }
      } else if (words[0] == "plant" && words.size() == 3) {
        reply = PlantFile(words[1], words[2]);
      } else if (words[0] == "lock" && words.size() == 2) {
        const int fd = open(words[1].c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        struct flock lock = {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (fd < 0 || fcntl(fd, F_OFD_SETLK, &lock) != 0) {
          reply = std::strerror(errno);
          if (fd >= 0) close(fd);
        } else {
          held.push_back(fd);
        }
      } else if (words[0] == "swap" && words.size() == 3) {
        if (rename(words[1].c_str(), (words[1] + ".taken").c_str()) != 0) {
          reply = std::strerror(errno);
        } else if (words[2].empty()) {
          reply = PlantFile(words[1], "planted");
        } else if (symlink(words[2].c_str(), words[1].c_str()) != 0) {
          reply = std::strerror(errno);
        }
      } else if (words[0] == "read") {
        reply.clear();
        for (const int fd : held) {
          char bytes[4096];
          const ssize_t n = pread(fd, bytes, sizeof bytes, 0);
          reply += (n > 0 ? std::string(bytes, static_cast<size_t>(n)) : std::string()) + "|";
        }
      } else if (words[0] == "forget") {
        for (const int fd : held) close(fd);
        held.clear();
      } else if (words[0] == "quit") {
        Answer(out, reply);
        return;
      } else {
        reply = "unknown command";
      }
      if (!Answer(out, reply)) return;
    }
  }

  std::string why_;
  pid_t child_ = -1;
  pid_t parent_ = getpid();
  int to_ = -1;
  int from_ = -1;
};
