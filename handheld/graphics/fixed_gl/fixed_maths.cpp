#include "handheld/graphics/fixed_gl/fixed_maths.h"

#include <bit>
#include <cstddef>

#include "handheld/graphics/fixed_gl/fixed_matrix.h"
#include "swr/fixed_division.h"
#include "swr/wrap_arithmetic.h"

namespace swr {
namespace {

// sin x for 0 <= x <= pi/2 by its Taylor series, for the table the compiler
// builds; no floating point reaches the program.
consteval double CompileTimeSine(double x) {
  double term = x;
  double sum = x;
  for (int k = 1; k < 16; ++k) {
    term *= -x * x / ((2 * k) * (2 * k + 1));
    sum += term;
  }
  return sum;
}

consteval std::array<uint16_t, 1024> MakeSineTable() {
  constexpr double kPi = 3.14159265358979323846;
  std::array<uint16_t, 1024> table{};
  for (int i = 0; i < 1024; ++i) {
    const double scaled = 65535.0 * CompileTimeSine(i * kPi / 2046.0);
    const auto floored = static_cast<int32_t>(scaled);  // positive: truncation is floor
    table[static_cast<std::size_t>(i)] = static_cast<uint16_t>(floored < 65534 ? floored : 65534);
  }
  return table;
}

constinit int32_t twoPi = kFixedTwoPi;
constinit int32_t invTwoPi = kFixedInvTwoPi;

// The angle as a 32-bit fraction of a turn, a quarter turn ahead for the
// cosine, looked up by quadrant (bits 31 and 30) and index (bits 29..20).
int32_t TableLookup(int32_t angle, uint32_t quarterTurns) {
  if (angle < 0) {
    const int64_t turns = (-int64_t{angle} + twoPi - 1) / twoPi;
    angle = static_cast<int32_t>(angle + turns * twoPi);
  }
  const uint32_t turn =
      static_cast<uint32_t>(angle) * static_cast<uint32_t>(invTwoPi) + (quarterTurns << 30);
  const uint32_t index = (turn >> 20) & 1023;
  const int32_t value = SineTable[(turn & 0x40000000u) != 0 ? 1023 - index : index];
  return (turn & 0x80000000u) != 0 ? -value : value;
}

// The three bits under the highest set bit of m (0 when m is below 8).
uint32_t MantissaIndex(uint32_t m, int leadingZeros) {
  const int highest = 31 - leadingZeros;
  return highest >= 3 ? (m >> (highest - 3)) & 7 : 0;
}

}  // namespace

constinit const std::array<uint16_t, 1024> SineTable = MakeSineTable();

void InitFixedTrig() {
  twoPi = kFixedTwoPi;
  invTwoPi = kFixedInvTwoPi;
}

int32_t FixedSin(int32_t angle) { return TableLookup(angle, 0); }

int32_t FixedCos(int32_t angle) { return TableLookup(angle, 1); }

int32_t FixedInvSqrt(int32_t a) {
  if (a == 0) return 0x7FFFFFFF;
  if (a == kFixedOne) return kFixedOne;
  const auto m = static_cast<uint32_t>(a);
  const int zeros = std::countl_zero(m);
  const int exponent = zeros - 16;
  uint32_t seed = 2u * InvSqrtSeedTable[MantissaIndex(m, zeros)];
  seed = exponent <= 0 ? seed >> (-exponent / 2) : seed << ((exponent + 1) / 2);
  auto y = static_cast<int32_t>(seed);
  if (exponent % 2 != 0) y = MulShift(y, 46340, 16);  // 1 / sqrt(2)
  for (int step = 0; step < 3; ++step) {
    int32_t t = MulShift(y, a, 16);
    t = MulShift(y, t, 16);
    y = MulShift(y >> 1, WrapSub(3 * kFixedOne, t), 16);
  }
  return y;
}

int32_t FixedReciprocalUnchecked(int32_t a) {
  const uint32_t m = a < 0 ? 0u - static_cast<uint32_t>(a) : static_cast<uint32_t>(a);
  const int zeros = std::countl_zero(m);
  const int exponent = zeros - 16;
  // For 0 the seed leaves the word entirely: 1/0 gives 0.
  uint32_t seed = 4u * ReciprocalSeedTable[MantissaIndex(m, zeros)];
  seed = exponent <= 0 ? seed >> -exponent : seed << exponent;
  auto y = static_cast<int32_t>(seed);
  const auto magnitude = static_cast<int32_t>(m);
  for (int step = 0; step < 2; ++step) {
    const int32_t t = MulShift(magnitude, y, 16);
    y = MulShift(y, WrapSub(2 * kFixedOne, t), 16);
  }
  return a < 0 ? WrapNeg(y) : y;
}

int32_t FixedSqrt(int32_t a) {
  int32_t x = WrapAdd(a, kFixedOne) >> 1;
  for (int step = 0; step < 6; ++step) {
    const int32_t high = x >> 24;
    const int32_t q = high != 0 && high != -1
                          ? MulShift(a >> 8, FixedReciprocalUnchecked(x >> 8), 16)
                          : MulShift(a, FixedReciprocalUnchecked(x), 16);
    x = WrapAdd(q, x) >> 1;
  }
  return x;
}

}  // namespace swr
