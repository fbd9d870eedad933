#pragma once
// Whether a peer's close has reached this program's end of its connection:
// the event a host's next pass acts on, waited for instead of a pause.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include "net/nl/nl_layer.h"

namespace net_test {

inline uint16_t PortOf(int fd, bool peer) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  const int got = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                       : getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return got == 0 ? ntohs(address.sin_port) : 0;
}

// The open connections of the layer; held, so their descriptors stay theirs.
inline std::vector<NlSocketRef> OpenConnections() {
  std::vector<NlSocketRef> connections;
  NlLayerState& layer = Layer();
  std::lock_guard<std::mutex> hold(layer.lock);
  for (const auto& entry : layer.sockets) {
    const NlSocketRecord& record = *entry.second;
    if (!record.closed && !record.listening && PortOf(record.fd, true) != 0) {
      connections.push_back(entry.second);
    }
  }
  return connections;
}

// The ports of this program's peers that live in other programs.
inline std::vector<uint16_t> ForeignPeerPorts() {
  std::vector<uint16_t> own;
  std::vector<uint16_t> peers;
  for (const NlSocketRef& connection : OpenConnections()) {
    own.push_back(PortOf(connection->fd, false));
    peers.push_back(PortOf(connection->fd, true));
  }
  std::vector<uint16_t> foreign;
  for (uint16_t port : peers) {
    if (std::find(own.begin(), own.end(), port) == own.end()) foreign.push_back(port);
  }
  return foreign;
}

// True once this program's connection to the peer on peerPort has met the
// peer's close, or is closed already.
inline bool PeerEndArrived(uint16_t peerPort) {
  for (const NlSocketRef& connection : OpenConnections()) {
    if (PortOf(connection->fd, true) != peerPort) continue;
    pollfd entry{connection->fd, POLLRDHUP, 0};
    if (poll(&entry, 1, 0) > 0 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR))) continue;
    return false;
  }
  return true;
}

}  // namespace net_test
