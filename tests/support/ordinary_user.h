#pragma once
// Runs a piece of a test as an ordinary user of the machine, as
// `setpriv --reuid=65534 --regid=65534 --clear-groups` runs a program: in a
// child process that has given up root for good; or as a second ordinary
// user (uid 65533), in a process that stays while the first acts. Only root can do that;
// where the test runs as another user, or the machine refuses the change,
// the piece does not run and the reason is told, so that the test can be
// skipped rather than pass without showing anything.

#include <errno.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

inline constexpr uid_t kOrdinaryUser = 65534;
inline constexpr gid_t kOrdinaryGroup = 65534;
// Another user of the machine, with no rights over the first's files.
inline constexpr uid_t kSecondUser = 65533;
inline constexpr gid_t kSecondGroup = 65533;

struct OrdinaryUserRun {
  bool ran = false;
  std::string answer;  // the piece's answer, or how its process ended
  std::string why;     // why it did not run
};

namespace ordinary_user_detail {

inline void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

inline bool BecomeUser(uid_t user, gid_t group) {
  return setgroups(0, nullptr) == 0 && setresgid(group, group, group) == 0 &&
         setresuid(user, user, user) == 0 && geteuid() == user && getegid() == group;
}

inline std::string ReadToEnd(int fd) {
  std::string text;
  char chunk[4096];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(chunk, static_cast<size_t>(n));
  }
  return text;
}

}  // namespace ordinary_user_detail

// Runs piece in a child process as the user (the running one stays as it
// is) and gives back its answer: a piece that ends the program ends only
// the child. What the piece prints goes to the file output when one is
// named (made here, for the user to write), else where the test's own
// output goes.
inline OrdinaryUserRun RunAsUser(uid_t user, gid_t group, const std::function<std::string()>& piece,
                                 const std::string& output = "") {
  OrdinaryUserRun run;
  const bool stay = user == geteuid() && group == getegid();
  if (!stay && geteuid() != 0) {
    run.why = "only root can run a piece of a test as another user; this test runs as uid " +
              std::to_string(geteuid());
    return run;
  }
  if (!output.empty()) {
    if (FILE* made = std::fopen(output.c_str(), "w")) std::fclose(made);
    chmod(output.c_str(), 0666);
  }
  int answer[2];
  if (pipe(answer) != 0) {
    run.why = std::string("no pipe to the child: ") + std::strerror(errno);
    return run;
  }
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    close(answer[0]);
    close(answer[1]);
    run.why = std::string("no child process: ") + std::strerror(errno);
    return run;
  }
  if (child == 0) {
    close(answer[0]);
    if (!stay && !ordinary_user_detail::BecomeUser(user, group)) {
      ordinary_user_detail::WriteAll(answer[1], std::string("X") + std::strerror(errno));
      _exit(0);
    }
    if (!output.empty() && !std::freopen(output.c_str(), "w", stdout)) _exit(3);
    const std::string text = "R" + piece();
    std::fflush(nullptr);
    ordinary_user_detail::WriteAll(answer[1], text);
    // Nothing of the test program's own end runs in the child.
    _exit(0);
  }
  close(answer[1]);
  const std::string text = ordinary_user_detail::ReadToEnd(answer[0]);
  close(answer[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!text.empty() && text[0] == 'X') {
    run.why = "the machine does not let root become uid " + std::to_string(user) + " (" +
              text.substr(1) + ")";
    return run;
  }
  run.ran = true;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !text.empty()) {
    run.answer = text.substr(1);
  } else {
    run.answer = "<the child ended with status " + std::to_string(status) + ">";
  }
  return run;
}

inline OrdinaryUserRun RunAsOrdinaryUser(const std::function<std::string()>& piece,
                                         const std::string& output = "") {
  return RunAsUser(kOrdinaryUser, kOrdinaryGroup, piece, output);
}

// Runs piece in a child process, as the ordinary user when asked, else as
// the running user.
inline OrdinaryUserRun RunInChild(const std::function<std::string()>& piece,
                                  const std::string& output, bool asOrdinaryUser) {
  return asOrdinaryUser ? RunAsOrdinaryUser(piece, output)
                        : RunAsUser(geteuid(), getegid(), piece, output);
}

// Fails the test, saying why, when no piece of it can run as the user
// (the tests of what other users can do run as root).
#define REQUIRE_THE_ORDINARY_USER()                                             \
  do {                                                                          \
    const OrdinaryUserRun probe = RunAsOrdinaryUser([] { return std::string(); }); \
    if (!probe.ran) GTEST_FAIL() << probe.why;                                  \
  } while (0)

// A piece run as another user in a process of its own, which then stays,
// holding whatever the piece opened or locked, until End() (or the
// object's end): for what a second user does while the first acts.
class HeldByUser {
 public:
  HeldByUser(uid_t user, gid_t group, const std::function<std::string()>& piece) {
    if (geteuid() != 0) {
      why = "only root can run a piece of a test as another user; this test runs as uid " +
            std::to_string(geteuid());
      return;
    }
    int answer[2];
    if (pipe(answer) != 0) {
      why = std::string("no pipe to the child: ") + std::strerror(errno);
      return;
    }
    std::fflush(nullptr);
    child_ = fork();
    if (child_ == 0) {
      close(answer[0]);
      const std::string text = ordinary_user_detail::BecomeUser(user, group)
                                   ? "R" + piece()
                                   : std::string("X") + std::strerror(errno);
      ordinary_user_detail::WriteAll(answer[1], text);
      close(answer[1]);
      // Held until the test ends this process.
      for (;;) pause();
    }
    close(answer[1]);
    const std::string text = child_ > 0 ? ordinary_user_detail::ReadToEnd(answer[0]) : "";
    close(answer[0]);
    if (!text.empty() && text[0] == 'R') {
      ran = true;
      this->answer = text.substr(1);
    } else {
      why = "the machine does not let root become uid " + std::to_string(user) + " (" +
            (text.empty() ? std::string("no answer") : text.substr(1)) + ")";
    }
  }
  ~HeldByUser() { End(); }
  HeldByUser(const HeldByUser&) = delete;
  HeldByUser& operator=(const HeldByUser&) = delete;

  // Lets go: the process and all it held are gone once this returns.
  void End() {
    if (child_ <= 0) return;
    kill(child_, SIGKILL);
    int status = 0;
    while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
    child_ = -1;
  }

  bool ran = false;
  std::string answer;
  std::string why;

 private:
  pid_t child_ = -1;
};
