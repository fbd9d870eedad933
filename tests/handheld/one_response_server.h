#pragma once
// A loopback listener that answers one request with a response, then
// closes the connection, or resets it (kReset: the client's next read
// fails as a broken connection does).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <thread>
#include <utility>

#include "tests/support/loopback_listener.h"

class OneResponseServer {
 public:
  enum Ending { kClose, kReset };

  explicit OneResponseServer(std::string response, Ending ending = kClose)
      : response_(std::move(response)), ending_(ending) {
    listener_ = OpenLoopbackListener(&port_);
    thread_ = std::thread([this] { Serve(); });
  }
  ~OneResponseServer() {
    if (thread_.joinable()) thread_.join();
    close(listener_);
  }
  uint16_t Port() const { return port_; }

 private:
  void Serve() {
    const int fd = AcceptOneRequest(listener_);
    if (fd < 0) return;
    send(fd, response_.data(), response_.size(), MSG_NOSIGNAL);
    if (ending_ == kReset) {
      const linger abort{1, 0};
      setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
    close(fd);
  }

  std::string response_;
  Ending ending_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
};
