#pragma once
// IdleRoom: the room the host gives connections whose socket took nothing
// at its last offer, beyond what a connection's buffer holds while it
// takes data. Such a peer (one that stopped, or a reader the machine
// starves) holds nobody back while that room lasts. The room is shared by
// the whole host, so that ninety peers that stop at once cost it ninety
// buffers and one share, not ninety shares.

#include <cstddef>

class IdleRoom {
 public:
  // What may wait for a connection that holds waiting bytes now: its own
  // bound while its socket takes data; while it took nothing at its last
  // offer, up to kIdleConnectionBufferBytes, as far as the shared room
  // left allows.
  size_t BoundFor(size_t waiting, bool idle) const;
  // Counts afresh: every connection's waiting bytes past its own bound,
  // together.
  void Recount(size_t over) { over_ = over; }
  // A connection's waiting bytes went from before to after.
  void Changed(size_t before, size_t after);
  // A connection's waiting bytes past its own bound.
  static size_t Over(size_t waiting);

 private:
  size_t over_ = 0;
};
