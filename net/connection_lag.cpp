#include "net/connection_lag.h"

#include <algorithm>

void ConnectionLag::Offered(int32_t taken, size_t bytesLeft) {
  const size_t gone = std::min(static_cast<size_t>(std::max(taken, 0)), waiting_.size());
  waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(gone));
  if (bytesLeft == 0) waiting_.clear();
  offersTakingNothing_ = taken > 0 ? 0 : offersTakingNothing_ + 1;
}

void ConnectionLag::HeldSender(WaitingSince now) {
  if (!behindSince_) behindSince_ = now;
}

bool ConnectionLag::Behind(WaitingSince now, std::chrono::milliseconds limit) const {
  std::optional<WaitingSince> oldest = behindSince_;
  if (!waiting_.empty() && (!oldest || waiting_.front().at < oldest->at)) oldest = waiting_.front();
  return oldest && now.at - oldest->at >= limit && now.pass - oldest->pass + 1 >= kStallOffers;
}

void ConnectionLag::Clear() {
  waiting_.clear();
  behindSince_.reset();
  offersTakingNothing_ = 0;
}
