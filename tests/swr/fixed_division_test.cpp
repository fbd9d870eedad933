/*
 * Checks the fixed-point division helpers against exact arithmetic: the reciprocal seed table
 * entry by entry, both reciprocals against 2^32 / a over random positive inputs, DivMod at the
 * int32 extremes and against a 64-bit floor division on random pairs, and DivMod's zero result for
 * a divisor of zero or less. Each randomized test seeds its own std::mt19937, so its inputs are
 * the same on every run.
 */
#include "swr/fixed_division.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

TEST(FixedDivision, SeedTableIsTwoToTheEighteenOverEightToFifteen) {
  // Integer division: i = 0 gives 32768 and i = 7 gives 17476.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(swr::ReciprocalSeedTable[i], 262144 / (8 + i)) << i;
}

TEST(FixedDivision, ReciprocalsStayCloseOverTheUsableRange) {
  std::mt19937 random(17);
  for (int i = 0; i < 20000; ++i) {
    const auto a = static_cast<int32_t>(random() % 0x7FFFFFF0u) + 8;
    const double exact = 4294967296.0 / a;
    // The absolute 2 covers large a, where the exact value falls to about 2.
    EXPECT_NEAR(swr::FixedReciprocal(a), exact, exact * 1e-3 + 2) << a;
    EXPECT_NEAR(swr::FixedReciprocalPrecise(a), exact, exact * 1e-3 + 2) << a;
    EXPECT_EQ(swr::FixedReciprocal(-a), -swr::FixedReciprocal(a)) << a;
  }
}

TEST(FixedDivision, DivModAtTheEndsOfTheRange) {
  struct Case {
    int32_t n, d, q, r;
  };
  const Case cases[] = {
      {INT32_MIN, 1, INT32_MIN, 0},
      {INT32_MIN, 3, -715827883, 1},
      {INT32_MAX, INT32_MAX, 1, 0},
      {-1, INT32_MAX, -1, INT32_MAX - 1},
  };
  for (const Case& c : cases) {
    // Preset to 99 so the checks see both outputs overwritten.
    int32_t q = 99;
    int32_t r = 99;
    EXPECT_EQ(swr::DivMod(c.n, c.d, &q, &r), c.q) << c.n << " / " << c.d;
    EXPECT_EQ(q, c.q) << c.n << " / " << c.d;
    EXPECT_EQ(r, c.r) << c.n << " / " << c.d;
  }
}

TEST(FixedDivision, DivModIsFloorDivisionOverTheWholeRange) {
  std::mt19937 random(8);
  for (int i = 0; i < 100000; ++i) {
    const auto n = static_cast<int32_t>(random());
    // Divisors of every magnitude, not only the large ones a uniform pick gives.
    auto d = static_cast<int32_t>(random() >> (random() % 31 + 1));
    if (d <= 0) d = 1;
    int64_t q = static_cast<int64_t>(n) / d;
    // Truncation adjusted to floor: -7 / 2 truncates to -3, the remainder -1 is negative, so q
    // becomes -4.
    if (static_cast<int64_t>(n) % d < 0) --q;
    int32_t quotient;
    int32_t remainder;
    swr::DivMod(n, d, &quotient, &remainder);
    ASSERT_EQ(quotient, q) << n << " / " << d;
    ASSERT_EQ(remainder, static_cast<int64_t>(n) - q * d) << n << " / " << d;
  }
}

TEST(FixedDivision, DivModByZeroOrLessGivesZeroInsteadOfATrap) {
  int32_t q = 5;
  int32_t r = 5;
  EXPECT_EQ(swr::DivMod(10, 0, &q, &r), 0);
  EXPECT_EQ(q, 0);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(swr::DivMod(10, -3, &q, &r), 0);
}

}  // namespace
