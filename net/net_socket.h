#pragma once
// The socket calls the session object makes of the network library. Sockets
// are plain descriptors here; the network library's stand-in replaces this.

#include <cstdint>

// Bytes written (possibly fewer than count), or -1 on failure.
int32_t NetSocketWrite(int32_t socket, const void* bytes, int32_t count);
void NetSocketClose(int32_t socket);
// Releases what the network library holds for the process.
void NetShutdown();
