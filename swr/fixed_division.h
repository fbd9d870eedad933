#pragma once
// Division without a division instruction in the drawing loops: 16.16
// reciprocals from a seed table and two Newton steps, and floor division
// with a non-negative remainder for the exact edge steppers. Inline: the
// spans take two reciprocals every 16 pixels.

#include <array>
#include <bit>
#include <cstdint>

#include "swr/wrap_arithmetic.h"

namespace swr {

// 2^15 divided by the mantissa 1 + i/8: floor(262144 / (8 + i)).
inline constexpr std::array<uint16_t, 8> ReciprocalSeedTable = {32768, 29127, 26214, 23831,
                                                                21845, 20164, 18724, 17476};

namespace detail {

// The 16.16 estimate of 1/m from the leading four bits of m (m > 0). For the
// smallest m the shift runs past 32 bits and the estimate wraps to 0.
inline int32_t SeedEstimate(uint32_t m) {
  const int zeros = std::countl_zero(m);
  const int below = 28 - zeros;
  const uint32_t index = below < 0 ? 0 : (m >> below) & 7;
  const int32_t seed = ReciprocalSeedTable[index] * 4;
  if (zeros > 16) return static_cast<int32_t>(static_cast<uint32_t>(seed) << (zeros - 16));
  return seed >> (16 - zeros);
}

// What both reciprocals share; `newton` refines the estimate of 1/m (m taken
// as a signed 32-bit word, as the products take it).
template <class Newton>
inline int32_t Reciprocal(int32_t a, Newton newton) {
  if (a == 0) return 0x7FFFFFFF;
  const uint32_t magnitude = a < 0 ? 0u - static_cast<uint32_t>(a) : static_cast<uint32_t>(a);
  const auto m = static_cast<int32_t>(magnitude);
  int32_t x = SeedEstimate(magnitude);
  x = newton(m, x);
  x = newton(m, x);
  return a < 0 ? WrapNeg(x) : x;
}

}  // namespace detail

// About 2^32 / a for a 16.16 value a; 0 gives 0x7FFFFFFF. Meant for |a| of
// 8 and more: below that the seed has no mantissa bits to use.
inline int32_t FixedReciprocal(int32_t a) {
  return detail::Reciprocal(a, [](int32_t m, int32_t x) {
    const int32_t t = MulShift(m, x, 16);
    return MulShift(x, WrapSub(0x20000, t), 16);
  });
}

// The same with the Newton error term kept in 8.24; the triangle set-up takes
// the reciprocal of its doubled area this way.
inline int32_t FixedReciprocalPrecise(int32_t a) {
  return detail::Reciprocal(a, [](int32_t m, int32_t x) {
    const int32_t t = MulShift(m, x, 8);
    return MulShift(x, WrapSub(0x2000000, t), 24);
  });
}

// Floor division for d > 0: quotient = floor(n / d), remainder = n - quotient
// * d, 0 <= remainder < d for every sign of n; returns the quotient. A d of 0
// or below gives quotient and remainder 0 rather than a trap.
inline int32_t DivMod(int32_t n, int32_t d, int32_t* quotient, int32_t* remainder) {
  if (d <= 0) {
    *quotient = 0;
    *remainder = 0;
    return 0;
  }
  // With d > 0 the truncating quotient cannot overflow, even for INT32_MIN.
  int32_t q = n / d;
  int32_t r = n % d;
  if (r < 0) {
    q -= 1;
    r += d;
  }
  *quotient = q;
  *remainder = r;
  return q;
}

}  // namespace swr
