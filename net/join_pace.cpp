#include "net/join_pace.h"

#include <algorithm>
#include <chrono>

namespace {

// Addresses kept before the full buckets are forgotten: a full bucket is
// the same as none.
constexpr size_t kKeptAddresses = 1024;

}  // namespace

int64_t JoinPace::Filled(const Bucket& bucket, PassClock::time_point now) const {
  const int64_t elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - bucket.at).count();
  // A clock that went back fills nothing; a long pause fills it up.
  return std::min(full_, bucket.credit + std::clamp<int64_t>(elapsed, 0, full_));
}

bool JoinPace::Take(uint32_t ip, PassClock::time_point now, const HostLimits& limits) {
  const int64_t cost = 1000000000LL / std::clamp(limits.joinsPerSecond, 1, 1000000000);
  const int64_t full = cost * std::clamp(limits.joinBurst, 1, 1 << 20);
  if (cost != cost_ || full != full_) buckets_.clear();  // limits changed: every bucket full
  cost_ = cost;
  full_ = full;
  if (buckets_.size() >= kKeptAddresses) ForgetFull(now);
  const auto [found, added] = buckets_.try_emplace(ip, Bucket{full_, now});
  Bucket& bucket = found->second;
  bucket.credit = Filled(bucket, now);
  bucket.at = now;
  if (bucket.credit < cost_) return false;
  bucket.credit -= cost_;
  return true;
}

void JoinPace::ForgetFull(PassClock::time_point now) {
  std::erase_if(buckets_, [&](const auto& entry) { return Filled(entry.second, now) >= full_; });
}
