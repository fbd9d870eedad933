#pragma once
// A listening socket on the loopback address at a port the system picks:
// the start of the tests' one-connection HTTP servers, and their wait for
// the one request they answer.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstdint>
#include <string>

// The listener's descriptor; its port goes to *port.
inline int OpenLoopbackListener(uint16_t* port) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  bind(listener, reinterpret_cast<sockaddr*>(&address), size);
  listen(listener, 1);
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  *port = ntohs(address.sin_port);
  return listener;
}

// The connection that brought a whole request's header, or -1 when nobody
// connected. Every test connects: the bound is only against a hang, never a
// window a slow machine misses.
inline int AcceptOneRequest(int listener) {
  pollfd waiting{listener, POLLIN, 0};
  if (poll(&waiting, 1, 60000) <= 0) return -1;
  const int fd = accept(listener, nullptr, nullptr);
  std::string request;
  char chunk[1024];
  while (request.find("\r\n\r\n") == std::string::npos) {
    const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) break;
    request.append(chunk, static_cast<size_t>(n));
  }
  return fd;
}
