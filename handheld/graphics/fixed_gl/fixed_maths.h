#pragma once
// Fixed-point maths of the front end: sine and cosine by table, inverse
// square root, square root and reciprocal by seed tables and Newton steps.
// Every number is a signed 16.16 value; angles are in radians.

#include <array>
#include <cstdint>

namespace swr {

// A quarter wave: entry i = min(65534, floor(65535 sin(i pi / 2046))), so no
// lookup yields 1.0. The table spreads 0 to pi/2 over 1023 steps while the
// lookup splits a quarter turn into 1024 indices.
extern const std::array<uint16_t, 1024> SineTable;

// floor(2^17 / sqrt(8 + i)): 1/sqrt(2 + i/4) in 16.16.
inline constexpr std::array<uint16_t, 8> InvSqrtSeedTable = {46340, 43690, 41448, 39519,
                                                             37837, 36352, 35030, 33842};

// 2 pi and 1 / (2 pi) in 16.16, both truncated.
inline constexpr int32_t kFixedTwoPi = 411774;
inline constexpr int32_t kFixedInvTwoPi = 10430;

// Stores the two angle constants the lookups use. They hold their values
// from the start already; the front end's start-up calls this first.
void InitFixedTrig();

// -65534 to 65534, from the table without interpolation: FixedSin(0) is 0,
// FixedCos(0) 65534. A negative angle is lifted by whole turns; a larger
// one is only reduced by the wrap of its 32-bit turn fraction.
int32_t FixedSin(int32_t angle);
int32_t FixedCos(int32_t angle);

// 1 / sqrt(a) for a >= 0, within a few units of the last place: 1.0 gives
// 1.0 exactly, 0 gives 0x7FFFFFFF.
int32_t FixedInvSqrt(int32_t a);

// sqrt(a) for a >= 0 by six Newton steps from (a + 1) / 2: near 1.0 it is
// exact, far from it unconverged (10000.0 gives about 116.7).
int32_t FixedSqrt(int32_t a);

// 1 / a by two Newton steps, without a zero guard: 0 gives 0, and a result
// beyond the 16.16 range keeps its low 32 bits (2 gives 0x80000000).
int32_t FixedReciprocalUnchecked(int32_t a);

// n / d in 16.16: n widened and shifted left by 16, divided by d truncating
// toward zero, the low 32 bits. d must not be 0.
constexpr int32_t FixedQuotient(int32_t n, int32_t d) {
  return static_cast<int32_t>((int64_t{n} * 65536) / d);
}

}  // namespace swr
