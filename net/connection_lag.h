#pragma once
// ConnectionLag: how far one client connection is behind what the host
// sends it, on the worker's pass clock. A copy waits for the connection
// from the pass it was first refused or appended until its socket takes
// it; and once the connection holds senders back, it is behind since that
// pass until it has caught up. A connection is let go once the older of
// the two is the stall limit old with its socket offered three passes at
// the least, so one long pass of a busy machine lets nobody go.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

using PassClock = std::chrono::steady_clock;

// When something began to wait: on the pass's clock and in passes.
struct WaitingSince {
  PassClock::time_point at;
  uint64_t pass = 0;
};

class ConnectionLag {
 public:
  // Writes the socket must have been offered before the stall limit lets
  // a connection go.
  static constexpr int32_t kStallOffers = 3;

  // A copy appended to the connection's buffer, waiting since since. Copies
  // are appended in the order they began to wait.
  void Appended(WaitingSince since) { waiting_.push_back(since); }
  // A pass offered the buffer to the socket: taken copies went, bytesLeft
  // wait still.
  void Offered(int32_t taken, size_t bytesLeft);
  // A sender was held back for want of room: the connection is behind from
  // now on, unless it already is.
  void HeldSender(WaitingSince now);
  // It holds no sender back at the end of a pass's serving, and half its
  // buffer is free: it is no longer behind. A reader that keeps up gets
  // there soon after a burst; one that reads less than it is sent never
  // does, however its senders' packets happen to fall into passes.
  void CaughtUp() { behindSince_.reset(); }

  // Behind by the stall limit, its socket offered pass after pass.
  bool Behind(WaitingSince now, std::chrono::milliseconds limit) const;
  // Its socket took nothing at its last offers, count of them.
  bool TookNothingAtLast(int32_t offers) const { return offersTakingNothing_ >= offers; }

  void Clear();

 private:
  std::deque<WaitingSince> waiting_;  // one for each copy in the buffer, oldest first
  std::optional<WaitingSince> behindSince_;
  int32_t offersTakingNothing_ = 0;
};
