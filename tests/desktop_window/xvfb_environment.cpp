// Every window test runs against an X server of its own: a fresh Xvfb that
// picks a free display number itself, so tests can run side by side.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

class XvfbEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // A death test's child runs in the display its parent started.
    const char* inherited = std::getenv("QUORRAL_XVFB_DISPLAY");
    if (inherited && *inherited) {
      setenv("DISPLAY", inherited, 1);
      return;
    }
    int fds[2];
    if (pipe(fds) != 0) return;
    server_ = fork();
    if (server_ == 0) {
      // The server keeps nothing of ours open, or readers of our pipes
      // would wait for it.
      for (int fd = 3; fd < 1024; ++fd) {
        if (fd != fds[1]) close(fd);
      }
      const std::string fd = std::to_string(fds[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
             "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&wait, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
      Stop();
      return;  // no Xvfb: the tests use whatever display there is
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    setenv("QUORRAL_XVFB_DISPLAY", (":" + number).c_str(), 1);
  }

  void TearDown() override { Stop(); }

 private:
  void Stop() {
    if (server_ <= 0) return;
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
    server_ = -1;
  }

  pid_t server_ = -1;
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

}  // namespace
