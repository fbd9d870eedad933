#include "tests/support/xvfb_server.h"

#include <errno.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kNotStarted = 127;

// What a server that ended without giving its display ended with.
std::string EndOf(int status) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == kNotStarted) {
    return "Xvfb could not be started (is it installed, and on PATH?)";
  }
  if (WIFEXITED(status)) {
    return "Xvfb ended with code " + std::to_string(WEXITSTATUS(status)) +
           " before it gave its display";
  }
  if (WIFSIGNALED(status)) {
    return std::string("Xvfb was ended by ") + strsignal(WTERMSIG(status)) +
           " before it gave its display";
  }
  return "Xvfb ended before it gave its display";
}

}  // namespace

// The server writes its display number and a new line to the pipe once it
// takes clients; the pipe closes when it ends. It is waited for as long as
// it runs: a loaded machine makes it slow, not broken.
bool XvfbServer::Start() {
  Stop();
  why_.clear();
  int fds[2];
  if (pipe(fds) != 0) {
    why_ = std::string("no pipe for Xvfb: ") + strerror(errno);
    return false;
  }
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
    _exit(kNotStarted);
  }
  close(fds[1]);
  if (server_ < 0) {
    close(fds[0]);
    why_ = std::string("Xvfb could not be started: ") + strerror(errno);
    return false;
  }
  std::string number;
  char c = 0;
  for (;;) {
    const ssize_t got = read(fds[0], &c, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (c == '\n' && !number.empty()) {
    display_ = ":" + number;
    return true;
  }
  // Its end closed the pipe.
  int status = 0;
  while (waitpid(server_, &status, 0) < 0 && errno == EINTR) {
  }
  server_ = -1;
  why_ = EndOf(status);
  return false;
}

void XvfbServer::Stop() {
  if (server_ <= 0) return;
  kill(server_, SIGTERM);
  waitpid(server_, nullptr, 0);
  server_ = -1;
  display_.clear();
}
