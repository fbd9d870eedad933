#include "net/join_pace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

namespace {

constexpr uint32_t kAddress = 0x0A000001;  // 10.0.0.1

PassClock::time_point At(int64_t ms) { return PassClock::time_point(std::chrono::milliseconds(ms)); }

HostLimits Pace(int32_t burst, int32_t perSecond) {
  HostLimits limits;
  limits.joinBurst = burst;
  limits.joinsPerSecond = perSecond;
  return limits;
}

// Joins the address takes at once at that moment, until it has none left.
int Rush(JoinPace& pace, uint32_t ip, int64_t ms, const HostLimits& limits) {
  int taken = 0;
  while (taken < 100000 && pace.Take(ip, At(ms), limits)) ++taken;
  return taken;
}

TEST(JoinPace, AnAddressThatJoinedSlowlyForAWhileRushesNoMoreThanItsBurst) {
  const HostLimits limits = Pace(8, 4);
  JoinPace pace;
  // One join a second for a minute, far below the pace of 4 a second.
  for (int64_t second = 0; second < 60; ++second) ASSERT_TRUE(pace.Take(kAddress, At(second * 1000), limits));
  EXPECT_EQ(Rush(pace, kAddress, 61000, limits), 8);
  // Then the pace: a second's worth.
  EXPECT_EQ(Rush(pace, kAddress, 62000, limits), 4);
}

TEST(JoinPace, AnAddressKeepsItsPaceHoweverManyOthersJoinAndIsForgottenOnlyOnceItIsFull) {
  const HostLimits limits = Pace(4, 1);
  JoinPace pace;
  EXPECT_EQ(Rush(pace, kAddress, 0, limits), 4);
  // More addresses than the table keeps before it forgets, each joining
  // once in the same moment: none of them, and not the first, is full.
  for (uint32_t other = 1; other <= 1100; ++other) ASSERT_TRUE(pace.Take(kAddress + other, At(0), limits));
  EXPECT_FALSE(pace.Take(kAddress, At(0), limits)) << "its burst came back";
  // A second on, the others are full again, the same as unknown, and
  // forgotten; the first has its second's worth.
  EXPECT_EQ(Rush(pace, kAddress, 1000, limits), 1);
  EXPECT_EQ(pace.Addresses(), 1u);
}

}  // namespace
