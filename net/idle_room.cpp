/*
 * Keeps the host's total of bytes held past connections' own bounds; idle connections get bounds
 * from the room that total leaves.
 */
#include "net/idle_room.h"

#include <algorithm>

#include "net/session_server.h"

size_t IdleRoom::Over(size_t waiting) {
  return waiting > kConnectionBufferBytes ? waiting - kConnectionBufferBytes : 0;
}

size_t IdleRoom::BoundFor(size_t waiting, bool idle) const {
  if (!idle) return kConnectionBufferBytes;
  const size_t left = kIdleRoomBytes > over_ ? kIdleRoomBytes - over_ : 0;
  // An idle connection keeps what it already holds past its bound, plus the room left, capped at
  // the idle bound.
  return kConnectionBufferBytes + std::min(kIdleConnectionBufferBytes - kConnectionBufferBytes, Over(waiting) + left);
}

void IdleRoom::Changed(size_t before, size_t after) {
  const size_t grown = over_ + Over(after);
  const size_t gone = Over(before);
  over_ = grown > gone ? grown - gone : 0;
}
