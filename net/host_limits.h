#pragma once
// HostLimits: what the connections from one peer address may hold of a
// host together, so that no peer keeps the others out or slows the session
// for all: players, visible and hidden, as many as one program's
// connection holds (a sixteenth of the session); joins at a pace, a
// program's players at once and then a few a second; connections, and of
// them connections waiting, that had their time to join and did not (a
// crowd of programs joining at once waits for nothing). The host's own
// connection has no address and none of these limits.

#include <cstdint>

struct HostLimits {
  int32_t playersPerAddress = 256;
  int32_t joinBurst = 256;
  int32_t joinsPerSecond = 32;
  // A connection past either is closed as soon as it is accepted.
  int32_t connectionsPerAddress = 16;
  int32_t waitingPerAddress = 4;
};
