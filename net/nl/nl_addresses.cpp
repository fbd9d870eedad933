/*
 * Answers the socket layer's address queries: a socket's local and remote ends, name lookup,
 * ports, the machine's addresses and their text form. Calls that answer false set the calling
 * thread's error through SetNlError, or through FindNlSocket when the handle is unknown. Names and
 * machine addresses come from the active back end, so a test's back end changes them. The
 * loopback-only setting narrows local answers to 127.0.0.1.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <vector>

#include "net/nl/nl_back_end.h"
#include "net/nl/nl_layer.h"
#include "net/nl/nl_layer_settings.h"

namespace {

NlAddress MakeAddress(uint32_t ip, uint16_t port) {
  NlAddress address;
  address.ip = ip;
  address.port = port;
  address.valid = true;
  return address;
}

}  // namespace

bool nlGetLocalAddr(NlSocket socket, NlAddress* address) {
  if (!address) {
    SetNlError(kNlBadArgument);
    return false;
  }
  const NlSocketRef record = FindNlSocket(socket);
  if (!record) return false;
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  if (getsockname(record->fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
    SetNlError(kNlSystemError);
    return false;
  }
  uint32_t ip = ntohl(bound.sin_addr.s_addr);
  // Example: when pinned to loopback this stays 127.0.0.1. Otherwise it becomes the first of the
  // back end's addresses, and the empty check keeps loopback if a back end lists none.
  if (ip == INADDR_ANY) {
    // Bound to every address: this machine's own stands for them.
    ip = INADDR_LOOPBACK;
    if (!GetNlLayerSettings().loopbackOnly) {
      const std::vector<uint32_t> own = ActiveNlBackEnd().LocalAddresses();
      if (!own.empty()) ip = own.front();
    }
  }
  *address = MakeAddress(ip, ntohs(bound.sin_port));
  return true;
}

bool nlGetRemoteAddr(NlSocket socket, NlAddress* address) {
  if (!address) {
    SetNlError(kNlBadArgument);
    return false;
  }
  const NlSocketRef record = FindNlSocket(socket);
  if (!record) return false;
  sockaddr_in peer{};
  socklen_t length = sizeof peer;
  if (getpeername(record->fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0) {
    SetNlError(kNlSystemError);
    return false;
  }
  *address = MakeAddress(ntohl(peer.sin_addr.s_addr), ntohs(peer.sin_port));
  return true;
}

bool nlGetAddrFromName(const char* name, NlAddress* address) {
  if (!address) {
    SetNlError(kNlBadArgument);
    return false;
  }
  *address = NlAddress{};
  if (!name || !*name) {
    SetNlError(kNlNameNotFound);
    return false;
  }
  in_addr numeric{};
  uint32_t ip = 0;
  if (inet_pton(AF_INET, name, &numeric) == 1) {
    ip = ntohl(numeric.s_addr);
  } else if (!ActiveNlBackEnd().Resolve(name, &ip)) {
    SetNlError(kNlNameNotFound);
    return false;
  }
  *address = MakeAddress(ip, 0);
  return true;
}

bool nlSetAddrPort(NlAddress* address, uint16_t port) {
  if (!address) {
    SetNlError(kNlBadArgument);
    return false;
  }
  address->port = port;
  return true;
}

uint16_t nlGetPortFromAddr(const NlAddress* address) { return address ? address->port : 0; }

const NlAddress* nlGetAllLocalAddr(int32_t* count) {
  // Being thread_local, the returned pointer stays valid on this thread until its next call, and
  // other threads' calls do not overwrite it.
  thread_local std::vector<NlAddress> addresses;
  addresses.clear();
  if (GetNlLayerSettings().loopbackOnly) {
    addresses.push_back(MakeAddress(INADDR_LOOPBACK, 0));
  } else {
    for (uint32_t ip : ActiveNlBackEnd().LocalAddresses()) addresses.push_back(MakeAddress(ip, 0));
  }
  if (count) *count = static_cast<int32_t>(addresses.size());
  return addresses.data();
}

char* nlAddrToString(const NlAddress* address, char* out) {
  if (!out) return out;
  if (!address) {
    out[0] = '\0';
    return out;
  }
  const uint32_t ip = address->ip;
  if (address->port != 0) {
    std::snprintf(out, kNlAddressTextSize, "%u.%u.%u.%u:%u", ip >> 24, (ip >> 16) & 255,
                  (ip >> 8) & 255, ip & 255, static_cast<unsigned>(address->port));
  } else {
    std::snprintf(out, kNlAddressTextSize, "%u.%u.%u.%u", ip >> 24, (ip >> 16) & 255,
                  (ip >> 8) & 255, ip & 255);
  }
  return out;
}
