#pragma once
// Runs this test program again as a second program: a child process that
// runs one test kept out of normal runs (its name starts with DISABLED_),
// told what to do through environment variables.

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace net_test {

// A child tells its parent it is ready through a pipe whose writing end it
// inherits; the variable below names that end.
inline constexpr const char* kReadyVariable = "QUORRAL_NET_READY_FD";

class ChildReady {
 public:
  ChildReady() {
    if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
  }
  ~ChildReady() {
    for (int fd : fds_) {
      if (fd >= 0) close(fd);
    }
  }
  std::pair<std::string, std::string> Variable() const {
    return {kReadyVariable, std::to_string(fds_[1])};
  }
  // True once the child said so, within limitMs.
  bool Wait(int limitMs = 20000) {
    pollfd entry{fds_[0], POLLIN, 0};
    char byte = 0;
    return poll(&entry, 1, limitMs) > 0 && read(fds_[0], &byte, 1) == 1;
  }

 private:
  int fds_[2];
};

// In the child: tells the parent it is ready.
inline void SignalReady() {
  const char* fd = std::getenv(kReadyVariable);
  if (fd && write(std::atoi(fd), "r", 1) != 1) _exit(126);
}

inline pid_t StartChildTest(const std::string& test,
                            const std::vector<std::pair<std::string, std::string>>& environment) {
  char program[4096] = {};
  if (readlink("/proc/self/exe", program, sizeof program - 1) <= 0) return -1;
  const std::string filter = "--gtest_filter=" + test;
  const pid_t child = fork();
  if (child != 0) return child;
  prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
  for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
  execl(program, program, filter.c_str(), "--gtest_also_run_disabled_tests", nullptr);
  _exit(127);
}

// The child's exit code, or -1 when it did not end within limitMs (it is
// killed then) or ended by a signal.
inline int WaitChild(pid_t child, int limitMs = 20000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= end) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string ChildSetting(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace net_test
