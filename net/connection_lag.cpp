/*
 * Appended copies wait in fresh_ until an offer; Offered takes what the socket sent from the
 * oldest leftover entries first, judges the offer a refusal or a keeping-up step, then stamps what
 * is still fresh with this offer. Behind reads the earliest of those stamps and the refusal run's
 * start.
 */
#include "net/connection_lag.h"

#include <algorithm>

namespace {

// Whichever has the later pass; on equal passes, a.
const WaitingSince& Later(const WaitingSince& a, const WaitingSince& b) { return a.pass < b.pass ? b : a; }

}  // namespace

void ConnectionLag::Offered(WaitingSince now, int32_t taken, size_t bytesLeft) {
  offersTakingNothing_ = taken > 0 ? 0 : offersTakingNothing_ + 1;
  if (bytesLeft == 0) {
    left_.clear();
    fresh_ = 0;
    refusing_.reset();
    return;
  }
  // The socket takes the oldest first.
  for (int64_t gone = std::max(taken, 0); gone > 0;) {
    // Once left_ is empty, the rest of what was taken comes out of fresh_, and any beyond fresh_
    // is dropped.
    if (left_.empty()) {
      fresh_ -= std::min(gone, fresh_);
      break;
    }
    const int64_t here = std::min(gone, left_.front().copies);
    left_.front().copies -= here;
    gone -= here;
    if (left_.front().copies == 0) left_.pop_front();
  }
  // It refuses when it leaves again what an earlier offer left; copies
  // that came since are the host's to hand over.
  if (left_.empty()) {
    KeptUp();
  } else {
    Refused(now);
  }
  // Unsent fresh copies become the newest entry, so a later offer that leaves them counts as a
  // refusal.
  if (fresh_ > 0) left_.push_back({now, fresh_});
  fresh_ = 0;
}

void ConnectionLag::Refused(WaitingSince now) {
  if (!refusing_) refusing_ = Refusals{now};
  ++refusing_->refused;
  refusing_->keptUp = 0;
}

void ConnectionLag::KeptUp() {
  if (refusing_ && ++refusing_->keptUp >= kStallOffers) refusing_.reset();
}

void ConnectionLag::HeldSender(WaitingSince now) {
  if (!holdingSince_) holdingSince_ = now;
}

bool ConnectionLag::Behind(WaitingSince now, std::chrono::milliseconds limit) const {
  std::optional<WaitingSince> since;
  if (!left_.empty()) since = left_.front().since;
  if (holdingSince_ && refusing_ && refusing_->refused >= kStallOffers) {
    const WaitingSince& both = Later(*holdingSince_, refusing_->since);
    if (!since || both.pass < since->pass) since = both;
  }
  // Both bounds must hold: with since at pass 10, pass 12 counts three offers (12 - 10 + 1) and
  // meets kStallOffers.
  return since && now.at - since->at >= limit && now.pass - since->pass + 1 >= kStallOffers;
}

void ConnectionLag::Clear() {
  left_.clear();
  fresh_ = 0;
  refusing_.reset();
  holdingSince_.reset();
  offersTakingNothing_ = 0;
}
