#pragma once
// The socket layer's own settings: the waits it bounds and the memory a
// connection may hold. Tests shorten the waits so failures take
// milliseconds; the defaults suit a game on a network.

#include <cstdint>

struct NlLayerSettings {
  // nlConnect gives up after this long.
  int32_t connectTimeoutMs = 10000;
  // A blocking read or write gives up after this long without progress.
  int32_t blockingTimeoutMs = 30000;
  // Bytes of framed messages a socket keeps for the system to take later;
  // a message that does not fit makes nlWrite answer 0. At least one
  // whole frame fits, whatever is set.
  int32_t backlogBytes = 256 * 1024;
  // The system's send buffer of new sockets, 0 for its default.
  int32_t sendBufferBytes = 0;
  // Sockets bind to 127.0.0.1 and nlGetLocalAddr and nlGetAllLocalAddr
  // answer it: for tests, which must not be reached from elsewhere.
  bool loopbackOnly = false;
};

NlLayerSettings GetNlLayerSettings();
void SetNlLayerSettings(const NlLayerSettings& settings);
