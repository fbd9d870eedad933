#pragma once
// JoinPace: how fast the players of one peer address may join: a burst at
// once, then so many a second (HostLimits), on the worker's pass clock. A
// peer that joins and leaves in a loop costs the host that many joins a
// second, whatever it sends.

#include <cstdint>
#include <unordered_map>

#include "net/connection_lag.h"
#include "net/host_limits.h"

class JoinPace {
 public:
  // Takes one join for the address at now; false when it has none left.
  bool Take(uint32_t ip, PassClock::time_point now, const HostLimits& limits);
  void Clear() { buckets_.clear(); }
  size_t Addresses() const { return buckets_.size(); }

 private:
  // What an address may join, in nanoseconds of filling: a join costs
  // cost_ of them, and the bucket holds a burst of joins.
  struct Bucket {
    int64_t credit;
    PassClock::time_point at;
  };
  int64_t Filled(const Bucket& bucket, PassClock::time_point now) const;
  void ForgetFull(PassClock::time_point now);

  int64_t cost_ = 0;
  int64_t full_ = 0;

  std::unordered_map<uint32_t, Bucket> buckets_;
};
