#include "handheld/graphics/fixed_gl/view_matrix.h"

#include <algorithm>
#include <bit>

#include "handheld/graphics/fixed_gl/fixed_maths.h"
#include "swr/wrap_arithmetic.h"

namespace swr {
namespace {

struct WideVector {
  int64_t x;
  int64_t y;
  int64_t z;
};

bool FitsInt32(int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

uint64_t SquaredLength(const WideVector& v) {
  return static_cast<uint64_t>(v.x * v.x) + static_cast<uint64_t>(v.y * v.y) +
         static_cast<uint64_t>(v.z * v.z);
}

// v / |v|. A vector whose squared length, shifted by 16, stays below 2^31
// (up to 181 units) is normalised as the 32-bit formula does it. A longer
// one is first shifted right, all components together, to a length of one
// or two units, where the inverse square root keeps the most bits.
FixedVector3 Normalize(const WideVector& v) {
  WideVector scaled = v;
  const bool fits =
      FitsInt32(v.x) && FitsInt32(v.y) && FitsInt32(v.z) && (SquaredLength(v) >> 16) <= INT32_MAX;
  if (!fits) {
    auto magnitude = [](int64_t c) {
      return c < 0 ? 0 - static_cast<uint64_t>(c) : static_cast<uint64_t>(c);
    };
    const uint64_t largest = std::max({magnitude(v.x), magnitude(v.y), magnitude(v.z)});
    const int shift = std::bit_width(largest) - 17;
    scaled = {v.x >> shift, v.y >> shift, v.z >> shift};
  }
  const int32_t inverse = FixedInvSqrt(static_cast<int32_t>(SquaredLength(scaled) >> 16));
  return {MulShift(static_cast<int32_t>(scaled.x), inverse, 16),
          MulShift(static_cast<int32_t>(scaled.y), inverse, 16),
          MulShift(static_cast<int32_t>(scaled.z), inverse, 16)};
}

// (a0 b0 - a1 b1) >> 16 from exact products.
int64_t CrossTerm(int32_t a0, int32_t b0, int32_t a1, int32_t b1) {
  return (int64_t{a0} * b0 - int64_t{a1} * b1) >> 16;
}

WideVector Cross(const FixedVector3& a, const FixedVector3& b) {
  return {CrossTerm(a.y, b.z, a.z, b.y), CrossTerm(a.z, b.x, a.x, b.z),
          CrossTerm(a.x, b.y, a.y, b.x)};
}

}  // namespace

FixedMatrix MakeLookAt(FixedVector3 eye, FixedVector3 centre, FixedVector3 up) {
  const FixedVector3 forward =
      Normalize({int64_t{centre.x} - eye.x, int64_t{centre.y} - eye.y, int64_t{centre.z} - eye.z});
  const FixedVector3 side = Normalize(Cross(forward, up));
  // Both unit vectors: the product fits 32 bits.
  const WideVector upright = Cross(side, forward);
  const FixedMatrix rotation = {{side.x, side.y, side.z, 0, static_cast<int32_t>(upright.x),
                                 static_cast<int32_t>(upright.y), static_cast<int32_t>(upright.z),
                                 0, WrapNeg(forward.x), WrapNeg(forward.y), WrapNeg(forward.z), 0,
                                 0, 0, 0, kFixedOne}};
  FixedMatrix translation = IdentityMatrix();
  translation.At(0, 3) = WrapNeg(eye.x);
  translation.At(1, 3) = WrapNeg(eye.y);
  translation.At(2, 3) = WrapNeg(eye.z);
  return MultiplyMatrices(rotation, translation);
}

}  // namespace swr
