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

// A descriptor's own end, or its peer's; port 0 when it has none.
inline sockaddr_in EndOf(int fd, bool peer) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  const int got = peer ? getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                       : getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  if (got != 0) address.sin_port = 0;
  return address;
}

inline uint16_t PortOf(int fd, bool peer) { return ntohs(EndOf(fd, peer).sin_port); }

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

// What this program's end of a plain descriptor's connection has received,
// -1 while it has none (not accepted yet, or closed): the bytes a host's
// worker has read of it.
inline int64_t LayerEndReceived(int fd) {
  const sockaddr_in own = EndOf(fd, false);
  for (const NlSocketRef& connection : OpenConnections()) {
    const sockaddr_in peer = EndOf(connection->fd, true);
    if (peer.sin_addr.s_addr == own.sin_addr.s_addr && peer.sin_port == own.sin_port) {
      return connection->BytesReceived();
    }
  }
  return -1;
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
