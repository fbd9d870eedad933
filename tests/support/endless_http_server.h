#pragma once
// A loopback server that never stops sending: it answers one request with
// the start of a response, then repeats a filler until the client lets the
// connection go. A download that reads on against it never ends; so that
// such a fault fails the test rather than hanging it, the server gives up
// after far more than any answer here needs, and says whether the client
// left first.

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

class EndlessHttpServer {
 public:
  // What a client that reads on would take before the server gives up.
  static constexpr size_t kGivesUpAfter = size_t{64} << 20;

  EndlessHttpServer(std::string start, std::string filler)
      : start_(std::move(start)), filler_(std::move(filler)) {
    listener_ = OpenLoopbackListener(&port_);
    thread_ = std::thread([this] { Serve(); });
  }
  ~EndlessHttpServer() {
    if (thread_.joinable()) thread_.join();
    close(listener_);
  }
  uint16_t Port() const { return port_; }
  // Once the client's call has ended: whether it let the connection go
  // while the server was still sending. Waits for the server to see it.
  bool ClientLeft() {
    if (thread_.joinable()) thread_.join();
    return clientLeft_;
  }

 private:
  void Serve() {
    const int fd = AcceptOneRequest(listener_);
    if (fd < 0) return;
    // A filler of at least 64 KB a send.
    std::string block;
    while (block.size() < 65536) block += filler_;
    bool sending = SendAll(fd, start_);
    for (size_t sent = 0; sending && sent < kGivesUpAfter; sent += block.size()) {
      sending = SendAll(fd, block);
    }
    clientLeft_ = !sending;
    close(fd);
  }
  static bool SendAll(int fd, const std::string& bytes) {
    for (size_t at = 0; at < bytes.size();) {
      const ssize_t n = send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
      if (n <= 0) return false;
      at += static_cast<size_t>(n);
    }
    return true;
  }

  std::string start_;
  std::string filler_;
  int listener_ = -1;
  uint16_t port_ = 0;
  bool clientLeft_ = false;
  std::thread thread_;
};
