/*
 * Checks the maths commands against exact values: RANDOMINT against the first two words the
 * generator gives after seeding with 1, the degree forms of the trigonometric functions, powers
 * and roots, and both remainder commands with zero, NaN and out-of-range operands. Each RANDOMINT
 * predicate seeds and draws on its own inside EXPECT_IN_FRESH_CHILD, so it starts from an unused
 * generator state that no other check's draws have shifted.
 */
#include "core/maths_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/isaac_random.h"

namespace {

// The generator's check values hold for a state never used before, so
// each check runs in a freshly started child; the test process itself
// never draws.
#define EXPECT_IN_FRESH_CHILD(condition)                                               \
  do {                                                                                 \
    GTEST_FLAG_SET(death_test_style, "threadsafe");                                    \
    EXPECT_EXIT(std::_Exit((condition) ? 0 : 1), ::testing::ExitedWithCode(0), "")     \
        << #condition;                                                                 \
  } while (0)

// The first and second words IsaacNext returns after IsaacSeed(1) from a fresh state.
constexpr uint32_t kSeedOneFirst = 0x353A3F30u;
constexpr uint32_t kSeedOneSecond = 0xBA4D0E64u;

// A range of 0 or below returns 0 without drawing, so after these three calls the next word is
// still seed 1's first.
bool NonPositiveRangesDoNotDraw() {
  IsaacSeed(1);
  return RANDOMINT(0) == 0 && RANDOMINT(-3) == 0 && RANDOMINT(-1e300) == 0 &&
         IsaacNext() == kSeedOneFirst;
}

// 0.5 truncates to 0 and NaN gives 0, yet both calls draw; had only one of them drawn, the next
// word would be seed 1's second.
bool SmallAndNotANumberRangesDrawAndGiveZero() {
  IsaacSeed(1);
  return RANDOMINT(0.5) == 0 && RANDOMINT(std::nan("")) == 0 && IsaacNext() != kSeedOneSecond;
}

// The result is the drawn word modulo the truncated range plus one: 30 and 30.9 both reduce by 31.
bool RangesReduceTheDrawnWord() {
  IsaacSeed(1);
  return RANDOMINT(30) == kSeedOneFirst % 31 && RANDOMINT(30.9) == kSeedOneSecond % 31;
}

// k + 1 is 2^32 for these: every word is in range, nothing to reduce.
bool FullRangesReturnTheWordItself() {
  IsaacSeed(1);
  // 8589934591 is 2^33 − 1, whose low 32 bits are all ones, so it acts as 4294967295.
  return RANDOMINT(4294967295.0) == kSeedOneFirst && RANDOMINT(8589934591.0) == kSeedOneSecond;
}

// Beyond 64 bits (and for 2^32 exactly) the low word of k is 0: range 1.
bool HugeRangesGiveZero() {
  IsaacSeed(1);
  return RANDOMINT(1e30) == 0 && RANDOMINT(std::numeric_limits<double>::infinity()) == 0 &&
         RANDOMINT(4294967296.0) == 0 && RANDOMINT(9.3e18) == 0;
}

// RANDOMINT(6) gives whole numbers 0 through 6, seven values in all, and 1000 draws from seed 7
// must reach each slot of seen.
bool SixSidedDrawsCoverTheRange() {
  IsaacSeed(7);
  bool seen[7] = {};
  for (int n = 0; n < 1000; ++n) {
    const double value = RANDOMINT(6);
    if (value < 0 || value > 6 || value != std::trunc(value)) return false;
    seen[static_cast<int>(value)] = true;
  }
  for (bool s : seen) {
    if (!s) return false;
  }
  return true;
}

TEST(RandomInt, DrawsFromTheGenerator) {
  EXPECT_IN_FRESH_CHILD(NonPositiveRangesDoNotDraw());
  EXPECT_IN_FRESH_CHILD(SmallAndNotANumberRangesDrawAndGiveZero());
  EXPECT_IN_FRESH_CHILD(RangesReduceTheDrawnWord());
  EXPECT_IN_FRESH_CHILD(FullRangesReturnTheWordItself());
  EXPECT_IN_FRESH_CHILD(HugeRangesGiveZero());
  EXPECT_IN_FRESH_CHILD(SixSidedDrawsCoverTheRange());
}

TEST(DegreeMaths, TrigonometryWorksInDegrees) {
  EXPECT_DOUBLE_EQ(SINDEG(30), 0.5);
  EXPECT_DOUBLE_EQ(SINDEG(90), 1.0);
  EXPECT_DOUBLE_EQ(COSDEG(60), 0.5);
  EXPECT_DOUBLE_EQ(COSDEG(180), -1.0);
  EXPECT_DOUBLE_EQ(TANDEG(45), 1.0);
  EXPECT_EQ(SINDEG(0), 0.0);
  // ATANDEG takes y before x, as atan2 does: (1, 0) points up at 90 and (0, -1) along negative x
  // at 180, and these answers compare exactly.
  EXPECT_EQ(ATANDEG(1, 0), 90.0);
  EXPECT_EQ(ATANDEG(0, -1), 180.0);
  EXPECT_EQ(ATANDEG(-1, 0), -90.0);
  EXPECT_DOUBLE_EQ(ATANDEG(1, 1), 45.0);
  EXPECT_DOUBLE_EQ(ASINDEG(0.5), 30.0);
  EXPECT_DOUBLE_EQ(ACOSDEG(0.5), 60.0);
}

// Arguments past ±1 are held at the end of the domain rather than giving NaN: 1.5 and 1e300 act as
// 1, and -2 acts as -1.
TEST(DegreeMaths, InverseFunctionsClampOutsideTheirDomain) {
  struct {
    double v;
    double asinDeg;
    double acosDeg;
  } cases[] = {{1.5, 90, 0}, {1, 90, 0}, {-1, -90, 180}, {-2, -90, 180}, {1e300, 90, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(ASINDEG(c.v), c.asinDeg) << c.v;
    EXPECT_EQ(ACOSDEG(c.v), c.acosDeg) << c.v;
  }
}

TEST(DegreeMaths, PowersRootsAndAbsolutes) {
  EXPECT_EQ(POWER(2, 10), 1024.0);
  EXPECT_EQ(POWER(9, 0.5), 3.0);
  EXPECT_EQ(SQUAREROOT(16), 4.0);
  // Unlike the inverse trigonometric functions, a negative square root is not clamped.
  EXPECT_TRUE(std::isnan(SQUAREROOT(-1)));
  EXPECT_EQ(ABSOLUTE(-2.5), 2.5);
  EXPECT_EQ(ABSOLUTE(3), 3.0);
}

// Divisors that truncate to 0 and INT_MIN % -1 answer 0 instead of
// trapping; operands out of range or NaN are taken as -2147483648.
TEST(Remainders, IntegerRemainderOfTruncatedOperands) {
  struct {
    double a;
    double b;
    double remainder;
  } cases[] = {{7.9, 2.9, 1},          {-7, 2, -1},          {7, -2, 1},
               {5, 0, 0},              {5, 0.5, 0},          {5, -0.9, 0},
               {-2147483648.0, -1, 0}, {12345, -1, 0},       {3e10, 7, -2},
               {std::nan(""), 3, -2},  {10, std::nan(""), 10}, {-9, 4, -1}};
  // Worked through: 7.9 % 2.9 truncates to 7 % 2 = 1; the sign follows the dividend, so -7 % 2 =
  // -1; 3e10 and NaN become -2147483648, which leaves -2 by 7; a NaN divisor also becomes
  // -2147483648, so 10 comes back as 10.
  for (const auto& c : cases) {
    EXPECT_EQ(INTREMAINDER(c.a, c.b), c.remainder) << c.a << " % " << c.b;
  }
}

TEST(Remainders, RealRemainder) {
  // The fractional part and the dividend's sign are kept, and a divisor of 0 gives 0 rather than
  // NaN.
  EXPECT_EQ(REALREMAINDER(5.5, 2), 1.5);
  EXPECT_EQ(REALREMAINDER(5.5, 0), 0.0);
  EXPECT_EQ(REALREMAINDER(-5.5, 2), -1.5);
  EXPECT_EQ(REALREMAINDER(5.5, -2), 1.5);
}

}  // namespace
