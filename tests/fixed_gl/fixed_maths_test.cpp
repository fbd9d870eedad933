// The fixed-point maths against the values the front end must give bit for
// bit, and against the real functions where only closeness is promised.
#include "handheld/graphics/fixed_gl/fixed_maths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "handheld/graphics/fixed_gl/fixed_from_float.h"

namespace swr {
namespace {

// Entry i is floor(65535 · sin(i·π/2046)) capped at 65534; for i = 1 that is floor(65535 ·
// 0.0015355) = floor(100.6) = 100, matching the second expected value.
TEST(SineTable, HoldsTheFloorOfTheScaledQuarterWave) {
  const uint16_t first[8] = {0, 100, 201, 301, 402, 503, 603, 704};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(SineTable[i], first[i]) << i;
  for (int i = 1020; i < 1024; ++i) EXPECT_EQ(SineTable[i], 65534) << i;
  // Entry 1019 falls below the cap, so the cap begins exactly at entry 1020 and the last four
  // entries share it.
  EXPECT_LT(SineTable[1019], 65534);
  // Every entry as the C library's sine gives it.
  for (int i = 0; i < 1024; ++i) {
    const double scaled = std::floor(65535.0 * std::sin(i * M_PI / 2046.0));
    EXPECT_EQ(SineTable[i], static_cast<uint16_t>(std::min(scaled, 65534.0))) << i;
  }
}

TEST(FixedTrig, GivesTheTableValuesAtTheQuadrants) {
  struct Case {
    int32_t angle;
    bool cosine;
    int32_t expected;
  };
  // At the peaks the result is the table's cap, ±65534, never 65536; the sign follows the
  // quadrant, and a negated angle gives a negated sine.
  const Case cases[] = {
      {0, false, 0},           {0, true, 65534},
      {102943, false, 65534},  {-102943, false, -65534},
      {205887, true, -65534},  {308831, false, -65534},
      {34290, false, 32767},   {34290, true, 56754},
      {-34290, false, -32767},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.cosine ? FixedCos(c.angle) : FixedSin(c.angle), c.expected)
        << (c.cosine ? "cos " : "sin ") << c.angle;
}

TEST(FixedTrig, LiftsNegativeAnglesByWholeTurnsOnly) {
  for (int32_t angle : {1, 1000, 102943, 300000, 411773}) {
    for (int32_t turns : {1, 2, 100, 5000}) {
      // Subtracting whole turns must leave both sine and cosine bit for bit the same as for the
      // original angle.
      const int32_t lowered = angle - turns * kFixedTwoPi;
      EXPECT_EQ(FixedSin(lowered), FixedSin(angle)) << angle << " " << turns;
      EXPECT_EQ(FixedCos(lowered), FixedCos(angle)) << angle << " " << turns;
    }
  }
  // The most negative angle lifts without overflow.
  EXPECT_EQ(FixedSin(INT32_MIN),
            FixedSin(static_cast<int32_t>(INT32_MIN + int64_t{5216} * kFixedTwoPi)));
  // Running the initialiser again leaves the values unchanged.
  InitFixedTrig();
  EXPECT_EQ(FixedCos(0), 65534);
}

TEST(FixedTrig, StaysWithinATableStepOfTheSine) {
  for (int32_t angle = 0; angle < kFixedTwoPi; angle += 97) {
    // The test reads angles as 16.16 radians, so dividing by 65536 gives the argument for the
    // library functions.
    const double radians = angle / 65536.0;
    EXPECT_NEAR(FixedSin(angle) / 65536.0, std::sin(radians), 0.0025) << angle;
    EXPECT_NEAR(FixedCos(angle) / 65536.0, std::cos(radians), 0.0025) << angle;
  }
}

TEST(FixedInvSqrt, GivesTheKnownValues) {
  EXPECT_EQ(FixedInvSqrt(0x10000), 65536);
  EXPECT_EQ(FixedInvSqrt(0x40000), 32767);
  EXPECT_EQ(FixedInvSqrt(0x20000), 46341);
  EXPECT_EQ(FixedInvSqrt(0x4000), 131072);
  // Zero saturates to the largest int32 rather than dividing by zero.
  EXPECT_EQ(FixedInvSqrt(0), 0x7FFFFFFF);
}

TEST(FixedInvSqrt, IsCloseOverTheRange) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int32_t> value(16, INT32_MAX);
  for (int i = 0; i < 20000; ++i) {
    const int32_t a = value(random) >> (i % 20);
    if (a < 16) continue;
    // The expected value is in 16.16: for a = 0x40000 (4.0) it is 65536 / 2 = 32768, one unit
    // above the known 32767.
    const double exact = 65536.0 / std::sqrt(a / 65536.0);
    // A unit of a moves a small argument's result by half a unit in a.
    EXPECT_NEAR(FixedInvSqrt(a), exact, 4.0 + exact * (2e-5 + 0.5 / a)) << a;
  }
}

TEST(FixedReciprocalUnchecked, KeepsItsWrapsAndZero) {
  EXPECT_EQ(FixedReciprocalUnchecked(0), 0);
  EXPECT_EQ(FixedReciprocalUnchecked(0x20000), 0x8000);
  EXPECT_EQ(FixedReciprocalUnchecked(-0x20000), -0x8000);
  // The reciprocal of the smallest step, 2/65536, is 2^31, which does not fit and is kept as its
  // wrapped bits.
  EXPECT_EQ(static_cast<uint32_t>(FixedReciprocalUnchecked(2)), 0x80000000u);
  EXPECT_EQ(FixedReciprocalUnchecked(0x10000), 0x10000);
  // The most negative input is taken as its magnitude, without overflow.
  FixedReciprocalUnchecked(INT32_MIN);
  for (int32_t a = 3 << 16; a < (200 << 16); a += 7919) {
    // 2^32 / a is 1/(a/65536) written in 16.16.
    const double exact = 4294967296.0 / a;
    EXPECT_NEAR(FixedReciprocalUnchecked(a), exact, 2.0 + exact * 1e-3) << a;
  }
}

TEST(FixedSqrt, ConvergesNearOneOnly) {
  // Zero yields 512, not 0, and far from one the result drifts: the root of 10000 comes out near
  // 116.7 instead of 100.
  EXPECT_EQ(FixedSqrt(0), 512);
  EXPECT_EQ(FixedSqrt(0x10000), 0x10000);
  EXPECT_NEAR(FixedSqrt(0x40000), 0x20000, 4);
  EXPECT_NEAR(FixedSqrt(10000 << 16) / 65536.0, 116.7, 0.1);
}

TEST(FixedFromFloat, TruncatesInSinglePrecisionAndSaturates) {
  struct Case {
    float f;
    int32_t expected;
  };
  // 0.1f gives 6553.6, truncated to 6553; tiny values of either sign truncate toward zero; NaN
  // gives 0.
  const Case cases[] = {
      {0.1f, 6553},
      {0.5f, 0x8000},
      {-1.0f, -65536},
      {0.00001f, 0},
      {-0.00001f, 0},
      {32767.99f, 0x7FFFFD80},
      {-32768.0f, INT32_MIN},
      {32768.0f, INT32_MAX},
      {1e30f, INT32_MAX},
      {-1e30f, INT32_MIN},
      {std::numeric_limits<float>::infinity(), INT32_MAX},
      {-std::numeric_limits<float>::infinity(), INT32_MIN},
      {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FixedFromFloat(c.f), c.expected) << c.f;
  // In range, every bit as the single-precision product truncated.
  std::mt19937 random(3);
  // Floats between 2^30 and 2^31 are spaced 128 apart, so 32767.99f · 65536 rounds to 0x7FFFFD80
  // before truncation, not the double-precision product.
  std::uniform_real_distribution<float> value(-32767.0f, 32767.0f);
  for (int i = 0; i < 100000; ++i) {
    // Dividing by powers of two up to 2^15 also covers small magnitudes.
    const float f = value(random) / static_cast<float>(1 << (i % 16));
    EXPECT_EQ(FixedFromFloat(f), static_cast<int32_t>(f * 65536.0f)) << f;
  }
}

}  // namespace
}  // namespace swr
