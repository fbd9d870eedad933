#pragma once
// ConnectionLag: how far one client connection is behind what the host
// sends it, on the worker's pass clock. A copy waits for the connection
// from the pass it was first refused or appended until its socket takes
// it; and while the connection holds senders back, pass after pass, it is
// behind since the pass that began it. A connection is let go once the
// older of the two is the stall limit old with its socket offered three
// passes at the least, so one long pass of a busy machine lets nobody go.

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
  // At the end of a pass's serving: no sender waits for it any more.
  void HoldsNobody() { behindSince_.reset(); }
  bool HoldsSenders() const { return behindSince_.has_value(); }

  // Behind by the stall limit, its socket offered pass after pass.
  bool Behind(WaitingSince now, std::chrono::milliseconds limit) const;
  // Its socket took nothing in the last offers while half its buffer's
  // bound or more came to wait: a peer that stopped reading, not one a
  // burst found busy.
  bool FilledTakingNothing(size_t bound) const;

  void Clear();

 private:
  std::deque<WaitingSince> waiting_;  // one for each copy in the buffer, oldest first
  std::optional<WaitingSince> behindSince_;
  int32_t offersTakingNothing_ = 0;
  size_t bytesAtLastOffer_ = 0;
};
