/*
 * Thin wrappers over descriptor send and close. MSG_NOSIGNAL makes a write to a closed peer answer
 * -1 instead of raising a signal.
 */
#include "net/net_socket.h"

#include <sys/socket.h>
#include <unistd.h>

int32_t NetSocketWrite(int32_t socket, const void* bytes, int32_t count) {
  if (socket < 0 || count < 0) return -1;
  const ssize_t n = send(socket, bytes, static_cast<size_t>(count), MSG_NOSIGNAL);
  return n < 0 ? -1 : static_cast<int32_t>(n);
}

void NetSocketClose(int32_t socket) {
  if (socket >= 0) close(socket);
}

void NetShutdown() {}
