#pragma once
// Runs a piece of a test as an ordinary user of the machine, as
// `setpriv --reuid=65534 --regid=65534 --clear-groups` runs a program: in a
// child process that has given up root for good. Only root can do that;
// where the test runs as another user, or the machine refuses the change,
// the piece does not run and the reason is told, so that the test can be
// skipped rather than pass without showing anything.

#include <errno.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

inline constexpr uid_t kOrdinaryUser = 65534;
inline constexpr gid_t kOrdinaryGroup = 65534;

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

inline bool BecomeOrdinaryUser() {
  return setgroups(0, nullptr) == 0 &&
         setresgid(kOrdinaryGroup, kOrdinaryGroup, kOrdinaryGroup) == 0 &&
         setresuid(kOrdinaryUser, kOrdinaryUser, kOrdinaryUser) == 0 &&
         geteuid() == kOrdinaryUser && getegid() == kOrdinaryGroup;
}

}  // namespace ordinary_user_detail

// Runs piece in a child process, as the ordinary user when asked, and gives
// back its answer: a piece that ends the program ends only the child. What
// the piece prints goes to the file output when one is named (made here,
// for the user to write), else where the test's own output goes.
inline OrdinaryUserRun RunInChild(const std::function<std::string()>& piece,
                                  const std::string& output, bool asOrdinaryUser) {
  OrdinaryUserRun run;
  if (asOrdinaryUser && geteuid() != 0) {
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
    if (asOrdinaryUser && !ordinary_user_detail::BecomeOrdinaryUser()) {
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
  std::string text;
  char chunk[4096];
  for (;;) {
    const ssize_t n = read(answer[0], chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(chunk, static_cast<size_t>(n));
  }
  close(answer[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!text.empty() && text[0] == 'X') {
    run.why = "the machine does not let root become uid 65534 (" + text.substr(1) + ")";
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

// Runs piece as the ordinary user (see RunInChild).
inline OrdinaryUserRun RunAsOrdinaryUser(const std::function<std::string()>& piece,
                                         const std::string& output = "") {
  return RunInChild(piece, output, true);
}

// Skips the test, saying why, when no piece of it can run as the user.
#define SKIP_UNLESS_THE_ORDINARY_USER_CAN_RUN()                                  \
  do {                                                                          \
    const OrdinaryUserRun probe = RunAsOrdinaryUser([] { return std::string(); }); \
    if (!probe.ran) GTEST_SKIP() << probe.why;                                  \
  } while (0)
