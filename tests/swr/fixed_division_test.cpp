#include "swr/fixed_division.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

TEST(FixedDivision, SeedTableIsTwoToTheEighteenOverEightToFifteen) {
  for (int i = 0; i < 8; ++i) EXPECT_EQ(swr::ReciprocalSeedTable[i], 262144 / (8 + i)) << i;
}

TEST(FixedDivision, ReciprocalGoldens) {
  struct Case {
    int32_t a;
    int32_t reciprocal;
    int32_t precise;
  };
  const Case cases[] = {
      {0, 0x7FFFFFFF, 0x7FFFFFFF},
      {0x10000, 0x10000, 0x10000},  // 1.0
      {0x20000, 0x8000, 0x8000},  // 2.0
      {-0x10000, -0x10000, -0x10000},
      {0x18000, 43690, 43690},  // 1.5
      {0x30000, 21845, 21845},  // 3.0
      {0xA0000, 6553, 6553},  // 10.0
      {0xFF0000, 257, 257},  // 255.0
      {0xFFFF, 0xFFFF, 0xFFFF},  // just below 1.0
      {0x7FFFFFFF, 2, 2},
      {100000, 42950, 42949},  // the one place the two differ
      {1, 0, 0},  // no mantissa bits: not a usable reciprocal, but defined
  };
  for (const Case& c : cases) {
    EXPECT_EQ(swr::FixedReciprocal(c.a), c.reciprocal) << c.a;
    EXPECT_EQ(swr::FixedReciprocalPrecise(c.a), c.precise) << c.a;
  }
  // The area reciprocal of the smallest drawn triangle is exact.
  EXPECT_EQ(swr::FixedReciprocalPrecise(16), 1 << 28);
}

TEST(FixedDivision, ReciprocalsStayCloseOverTheUsableRange) {
  std::mt19937 random(17);
  for (int i = 0; i < 20000; ++i) {
    const auto a = static_cast<int32_t>(random() % 0x7FFFFFF0u) + 8;
    const double exact = 4294967296.0 / a;
    EXPECT_NEAR(swr::FixedReciprocal(a), exact, exact * 1e-3 + 2) << a;
    EXPECT_NEAR(swr::FixedReciprocalPrecise(a), exact, exact * 1e-3 + 2) << a;
    EXPECT_EQ(swr::FixedReciprocal(-a), -swr::FixedReciprocal(a)) << a;
  }
}

TEST(FixedDivision, DivModGoldens) {
  struct Case {
    int32_t n, d, q, r;
  };
  const Case cases[] = {
      {7, 2, 3, 1},
      {-7, 2, -4, 1},
      {-8, 2, -4, 0},
      {-1, 3, -1, 2},
      {-100, 7, -15, 5},
      {0, 5, 0, 0},
      {INT32_MIN, 1, INT32_MIN, 0},
      {INT32_MIN, 3, -715827883, 1},
      {INT32_MAX, INT32_MAX, 1, 0},
      {-1, INT32_MAX, -1, INT32_MAX - 1},
  };
  for (const Case& c : cases) {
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
