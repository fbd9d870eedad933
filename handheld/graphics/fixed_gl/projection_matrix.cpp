#include "handheld/graphics/fixed_gl/projection_matrix.h"

#include "handheld/graphics/fixed_gl/fixed_maths.h"
#include "swr/wrap_arithmetic.h"

namespace swr {
namespace {

constexpr int64_t kTwoShifted = int64_t{1} << 33;  // 2.0 shifted left by 16
constexpr int32_t kPiOver180 = 1143;

constexpr FixedMatrix kZero = {};

int32_t Truncate(int64_t value) { return static_cast<int32_t>(value); }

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
  const int32_t width = WrapSub(right, left);
  const int32_t height = WrapSub(top, bottom);
  const int32_t depth = WrapSub(farPlane, nearPlane);
  if (width == 0 || height == 0 || depth == 0) return IdentityMatrix();
  const int32_t twoNear = WrapAdd(nearPlane, nearPlane);
  FixedMatrix m = kZero;
  m.At(0, 0) = FixedQuotient(twoNear, width);
  m.At(0, 2) = FixedQuotient(WrapAdd(right, left), width);
  m.At(1, 1) = FixedQuotient(twoNear, height);
  m.At(1, 2) = FixedQuotient(WrapAdd(top, bottom), height);
  m.At(2, 2) = FixedQuotient(WrapNeg(WrapAdd(farPlane, nearPlane)), depth);
  const int32_t twoFarNear = MulShift(WrapAdd(farPlane, farPlane), nearPlane, 16);
  m.At(2, 3) = FixedQuotient(WrapNeg(twoFarNear), depth);
  m.At(3, 2) = -kFixedOne;
  return m;
}

FixedMatrix MakePerspective(int32_t fovy, int32_t aspect, int32_t nearPlane, int32_t farPlane) {
  const int32_t radians = MulShift(fovy / 2, kPiOver180, 16);
  const int32_t sine = FixedSin(radians);
  const int32_t depth = WrapSub(farPlane, nearPlane);
  if (depth == 0 || sine == 0 || aspect == 0) return IdentityMatrix();
  const int32_t cotangent = FixedQuotient(FixedCos(radians), sine);
  FixedMatrix m = kZero;
  m.At(0, 0) = FixedQuotient(cotangent, aspect);
  m.At(1, 1) = cotangent;
  m.At(2, 2) = FixedQuotient(WrapNeg(WrapAdd(farPlane, nearPlane)), depth);
  const int32_t twoNearFar = MulShift(WrapMul(-2, nearPlane), farPlane, 16);
  m.At(2, 3) = FixedQuotient(twoNearFar, depth);
  m.At(3, 2) = -kFixedOne;
  return m;
}

}  // namespace swr
