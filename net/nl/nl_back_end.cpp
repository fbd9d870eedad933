/*
 * Gives the real back end: name lookup through getaddrinfo and interface listing through
 * getifaddrs. It also holds the switch that puts a test's back end in place. ActiveNlBackEnd reads
 * the installed pointer atomically on each call, so UseNlBackEnd takes effect on the next layer
 * call on any thread.
 */
#include "net/nl/nl_back_end.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>

#include <atomic>

namespace {

std::atomic<NlBackEnd*> installed{nullptr};

}  // namespace

bool NlBackEnd::Resolve(const char* name, uint32_t* ip) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // Only the first IPv4 result is taken.
  if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return false;
  const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
  *ip = ntohl(address->sin_addr.s_addr);
  freeaddrinfo(found);
  return true;
}

std::vector<uint32_t> NlBackEnd::LocalAddresses() {
  std::vector<uint32_t> addresses;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) == 0) {
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
      if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
      // Interfaces that are down and loopback interfaces are skipped. The loopback address is
      // therefore added only below, when nothing else was found, or when getifaddrs fails.
      if (!(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK)) continue;
      const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
      addresses.push_back(ntohl(address->sin_addr.s_addr));
    }
    freeifaddrs(list);
  }
  if (addresses.empty()) addresses.push_back(INADDR_LOOPBACK);
  return addresses;
}

NlBackEnd& ActiveNlBackEnd() {
  // Never destroyed: a thread may still ask while the process ends.
  static NlBackEnd* const real = new NlBackEnd;
  NlBackEnd* backEnd = installed.load();
  return backEnd ? *backEnd : *real;
}

void UseNlBackEnd(NlBackEnd* backEnd) { installed.store(backEnd); }
