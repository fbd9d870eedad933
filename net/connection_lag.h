#pragma once
// ConnectionLag: whether one client connection is behind what the host
// sends it, judged by its own socket alone, on the worker's pass clock.
// Its socket refuses when an offer of the buffer leaves there again what
// an earlier offer left. A copy counts as waiting from the first offer
// that left it; while the connection holds senders back, the run of
// refusals since it began to counts too, the held copies waiting with
// them. A run ends when the socket takes all it is offered, or takes what
// earlier offers left at three offers in a row: one offer that takes it
// all after a long pass (a busy machine's, in which a slow reader drains
// more) does not end it. Copies that wait because a pass could not hand
// more over, or because the buffer filled again between offers its socket
// took whole, are the host's limit, not the reader's, and never count;
// held senders alone never start the clock. A connection is let go once it
// is behind by the stall limit, its socket refusing at three offers at the
// least, so one long pass of a busy machine lets nobody go.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>

using PassClock = std::chrono::steady_clock;

// When something began: on the pass's clock and in passes.
struct WaitingSince {
  PassClock::time_point at;
  uint64_t pass = 0;
};

class ConnectionLag {
 public:
  // Offers the socket must have refused before the stall limit lets a
  // connection go.
  static constexpr int32_t kStallOffers = 3;

  // A copy appended to the connection's buffer.
  void Appended() { ++fresh_; }
  // A pass offered the buffer to the socket: it took taken packets, and
  // bytesLeft wait still.
  void Offered(WaitingSince now, int32_t taken, size_t bytesLeft);
  // A sender was held back for want of room: the connection holds senders
  // from now on, unless it already does.
  void HeldSender(WaitingSince now);
  // It holds no sender back at the end of a pass's serving, and half its
  // buffer is free: it holds nobody. A reader that keeps up gets there
  // soon after a burst; one that reads less than it is sent never does,
  // however its senders' packets happen to fall into passes.
  void CaughtUp() { holdingSince_.reset(); }

  // Behind by the stall limit: the oldest copy in its buffer has waited
  // that long since an offer first left it there; or, while it holds
  // senders back, a run of refusals has lasted that long since it began to
  // hold them.
  bool Behind(WaitingSince now, std::chrono::milliseconds limit) const;
  // Its socket took nothing at its last offers, count of them.
  bool TookNothingAtLast(int32_t offers) const { return offersTakingNothing_ >= offers; }

  void Clear();

 private:
  // Copies an offer left in the buffer, oldest first: the offer, and how
  // many of them wait still.
  struct Left {
    WaitingSince since;
    int64_t copies;
  };
  // A run of refusals: its first refusing offer, the offers that refused
  // in it, and the offers in a row since the last of them that took what
  // earlier offers left.
  struct Refusals {
    WaitingSince since;
    int32_t refused = 0;
    int32_t keptUp = 0;
  };
  void Refused(WaitingSince now);
  void KeptUp();

  std::deque<Left> left_;
  int64_t fresh_ = 0;  // copies appended since the last offer
  std::optional<Refusals> refusing_;
  std::optional<WaitingSince> holdingSince_;  // since it holds senders back
  int32_t offersTakingNothing_ = 0;
};
