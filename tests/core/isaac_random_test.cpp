#include "core/isaac_random.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Seeding folds the previous results in, and the check values are those of
// a fresh process (results all zero), so each runs in a child.
[[noreturn]] void SeedAndCheck(uint32_t seed, uint32_t first, uint32_t second) {
  IsaacSeed(seed);
  const bool ok = IsaacNext() == first && IsaacNext() == second;
  std::_Exit(ok ? 0 : 1);
}

TEST(IsaacRandom, MatchesCheckValuesFromFreshState) {
  EXPECT_EXIT(SeedAndCheck(1, 0x353A3F30u, 0xBA4D0E64u), ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(SeedAndCheck(0, 0x52F1B2DAu, 0x2BDD209Eu), ::testing::ExitedWithCode(0), "");
}

}  // namespace
