#pragma once
// What the socket layer asks of the machine besides its sockets: names,
// the machine's addresses, and the faults a test makes happen. The real
// back end is this class itself; a test installs one of its own.

#include <cstdint>
#include <vector>

#include "net/nl/nl.h"

class NlBackEnd {
 public:
  virtual ~NlBackEnd() = default;

  // The IPv4 address (host order) of a host name; false when it has none.
  virtual bool Resolve(const char* name, uint32_t* ip);
  // The machine's IPv4 addresses (host order) that are up, the loopback
  // address only when there is no other.
  virtual std::vector<uint32_t> LocalAddresses();

  // Faults and scripted traffic. Each answers false (nothing scripted) in
  // the real back end.
  // nlWrite answers *answer at once, without touching the socket.
  virtual bool ScriptedWrite(NlSocket, const void* /*bytes*/, int32_t /*size*/,
                             int32_t* /*answer*/) {
    return false;
  }
  // nlRead answers *answer at once, without touching the socket: that many
  // bytes put in buffer, or -1 failing with *error.
  virtual bool ScriptedRead(NlSocket, void* /*buffer*/, int32_t /*size*/, int32_t* /*answer*/,
                            int32_t* /*error*/) {
    return false;
  }
  // nlConnect answers *connected at once, without the network.
  virtual bool ScriptedConnect(NlSocket, bool* /*connected*/) { return false; }
  // nlOpen binds its socket to *ip (host order) instead: a test's peers
  // on addresses of their own.
  virtual bool ScriptedBindAddress(uint32_t* /*ip*/) { return false; }
  // nlAcceptConnection fails with *error.
  virtual bool ScriptedAcceptFailure(int32_t* /*error*/) { return false; }
  // nlThreadCreate fails.
  virtual bool ThreadStartFails() { return false; }
};

// The back end in use: the real one, or the one a test installed.
NlBackEnd& ActiveNlBackEnd();
// Installs a back end (null: the real one again). The layer does not own it.
void UseNlBackEnd(NlBackEnd* backEnd);
