#include "handheld/graphics/fixed_gl/projection_matrix.h"

#include <algorithm>
#include <cstdint>

#include "handheld/graphics/fixed_gl/fixed_maths.h"
#include "swr/wrap_arithmetic.h"

namespace swr {
namespace {

constexpr int64_t kTwoShifted = int64_t{1} << 33;  // 2.0 shifted left by 16
constexpr int32_t kPiOver180 = 1143;

constexpr FixedMatrix kZero = {};

int32_t Truncate(int64_t value) { return static_cast<int32_t>(value); }

// n / d in 16.16 for the perspective builders, whose sums, doublings and
// near-far products are formed in 64 bits (in 32 they wrapped once 2 near
// far reached 32768, and nothing beyond such a far plane was drawn). As
// FixedQuotient, bit for bit, where that fits 32 bits; held at the largest
// value of its sign where it does not. d != 0, |n| below 2^47.
int32_t WideQuotient(int64_t n, int64_t d) {
  const int64_t q = n * 65536 / d;
  return static_cast<int32_t>(std::clamp<int64_t>(q, INT32_MIN, INT32_MAX));
}

}  // namespace

FixedMatrix MakeOrtho(int32_t left, int32_t right, int32_t bottom, int32_t top, int32_t nearPlane,
                      int32_t farPlane) {
  const int32_t width = WrapSub(right, left);
  const int32_t height = WrapSub(top, bottom);
  const int32_t depth = WrapSub(farPlane, nearPlane);
  if (width == 0 || height == 0 || depth == 0) return IdentityMatrix();
  FixedMatrix m = kZero;
  m.At(0, 0) = Truncate(kTwoShifted / width);
  m.At(0, 3) = FixedQuotient(WrapNeg(WrapAdd(right, left)), width);
  m.At(1, 1) = Truncate(kTwoShifted / height);
  m.At(1, 3) = FixedQuotient(WrapNeg(WrapAdd(top, bottom)), height);
  m.At(2, 2) = Truncate(-kTwoShifted / depth);
  m.At(2, 3) = FixedQuotient(WrapNeg(WrapAdd(farPlane, nearPlane)), depth);
  m.At(3, 3) = kFixedOne;
  return m;
}

FixedMatrix MakeFrustum(int32_t left, int32_t right, int32_t bottom, int32_t top, int32_t nearPlane,
                        int32_t farPlane) {
  const int64_t width = int64_t{right} - left;
  const int64_t height = int64_t{top} - bottom;
  const int64_t depth = int64_t{farPlane} - nearPlane;
  if (width == 0 || height == 0 || depth == 0) return IdentityMatrix();
  const int64_t twoNear = 2 * int64_t{nearPlane};
  FixedMatrix m = kZero;
  m.At(0, 0) = WideQuotient(twoNear, width);
  m.At(0, 2) = WideQuotient(int64_t{right} + left, width);
  m.At(1, 1) = WideQuotient(twoNear, height);
  m.At(1, 2) = WideQuotient(int64_t{top} + bottom, height);
  m.At(2, 2) = WideQuotient(-(int64_t{farPlane} + nearPlane), depth);
  // (2 far near) >> 16, the doubling folded into the shift.
  const int64_t twoFarNear = (int64_t{farPlane} * nearPlane) >> 15;
  m.At(2, 3) = WideQuotient(-twoFarNear, depth);
  m.At(3, 2) = -kFixedOne;
  return m;
}

FixedMatrix MakePerspective(int32_t fovy, int32_t aspect, int32_t nearPlane, int32_t farPlane) {
  const int32_t radians = MulShift(fovy / 2, kPiOver180, 16);
  const int32_t sine = FixedSin(radians);
  const int64_t depth = int64_t{farPlane} - nearPlane;
  if (depth == 0 || sine == 0 || aspect == 0) return IdentityMatrix();
  const int32_t cotangent = FixedQuotient(FixedCos(radians), sine);
  FixedMatrix m = kZero;
  m.At(0, 0) = FixedQuotient(cotangent, aspect);
  m.At(1, 1) = cotangent;
  m.At(2, 2) = WideQuotient(-(int64_t{farPlane} + nearPlane), depth);
  // ((-2 near) far) >> 16, the doubling folded into the shift.
  const int64_t twoNearFar = -(int64_t{nearPlane} * farPlane) >> 15;
  m.At(2, 3) = WideQuotient(twoNearFar, depth);
  m.At(3, 2) = -kFixedOne;
  return m;
}

}  // namespace swr
