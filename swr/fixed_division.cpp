#include "swr/fixed_division.h"

#include <bit>

#include "swr/wrap_arithmetic.h"

namespace swr {
namespace {

// The 16.16 estimate of 1/m from the leading four bits of m (m > 0). For the
// smallest m the shift runs past 32 bits and the estimate wraps to 0.
int32_t SeedEstimate(uint32_t m) {
  const int zeros = std::countl_zero(m);
  const int below = 28 - zeros;
  const uint32_t index = below < 0 ? 0 : (m >> below) & 7;
  const int32_t seed = ReciprocalSeedTable[index] * 4;
  if (zeros > 16) return static_cast<int32_t>(static_cast<uint32_t>(seed) << (zeros - 16));
  return seed >> (16 - zeros);
}

// Steps 1 to 5 and 7 of both reciprocals; `newton` refines the estimate of
// 1/m (m taken as a signed 32-bit word, as the products take it).
template <class Newton>
int32_t Reciprocal(int32_t a, Newton newton) {
  if (a == 0) return 0x7FFFFFFF;
  const uint32_t magnitude = a < 0 ? 0u - static_cast<uint32_t>(a) : static_cast<uint32_t>(a);
  const auto m = static_cast<int32_t>(magnitude);
  int32_t x = SeedEstimate(magnitude);
  x = newton(m, x);
  x = newton(m, x);
  return a < 0 ? WrapNeg(x) : x;
}

}  // namespace

int32_t FixedReciprocal(int32_t a) {
  return Reciprocal(a, [](int32_t m, int32_t x) {
    const int32_t t = MulShift(m, x, 16);
    return MulShift(x, WrapSub(0x20000, t), 16);
  });
}

int32_t FixedReciprocalPrecise(int32_t a) {
  return Reciprocal(a, [](int32_t m, int32_t x) {
    const int32_t t = MulShift(m, x, 8);
    return MulShift(x, WrapSub(0x2000000, t), 24);
  });
}

int32_t DivMod(int32_t n, int32_t d, int32_t* quotient, int32_t* remainder) {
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
