// The matrix operations on the context: product order, the view matrix
// (exactly as the 32-bit formula gives it up to 181 units, normalised far
// beyond), and the products bit for bit against exact sums.
#include "handheld/graphics/fixed_gl/matrix_operations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "handheld/graphics/fixed_gl/fixed_maths.h"
#include "handheld/graphics/fixed_gl/projection_matrix.h"
#include "handheld/graphics/fixed_gl/view_matrix.h"
#include "swr/wrap_arithmetic.h"
#include "tests/fixed_gl/exact_sum.h"
#include "tests/fixed_gl/front_end_rig.h"

namespace fixed_gl_test {
namespace {

using swr::Context;
using swr::FixedMatrix;
using swr::FixedVector3;

FixedMatrix Translation(int32_t x, int32_t y, int32_t z) {
  FixedMatrix m = swr::IdentityMatrix();
  m.At(0, 3) = x;
  m.At(1, 3) = y;
  m.At(2, 3) = z;
  return m;
}

TEST(MatrixOperations, LoadIdentityActsOnTheCurrentLevelOnly) {
  FrontEndRig rig;
  Context().matrixStack[0] = Translation(kOne, 0, 0);
  swr::PushMatrix();
  Context().Current() = Translation(0, kOne, 0);
  swr::LoadIdentity();
  EXPECT_EQ(Context().Current(), swr::IdentityMatrix());
  EXPECT_EQ(Context().matrixStack[0], Translation(kOne, 0, 0));
}

TEST(MatrixOperations, MultMatrixTakesColumnMajorFloatsAndActsFirst) {
  FrontEndRig rig;
  const float translate[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2.5f, -3.0f, 0.25f, 1};
  swr::MultMatrix(translate);
  EXPECT_EQ(Context().Current(), Translation(2 * kOne + kOne / 2, -3 * kOne, kOne / 4));

  // Current = T, then M = S: the vertex is scaled first, then translated.
  const float scale[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
  swr::MultMatrix(scale);
  const FixedMatrix& m = Context().Current();
  // (1, 1, 1) -> scaled (2, 2, 2) -> translated (4.5, -1, 2.25).
  EXPECT_EQ(m.At(0, 0) + m.At(0, 3), 4 * kOne + kOne / 2);
  EXPECT_EQ(m.At(1, 1) + m.At(1, 3), -kOne);
  EXPECT_EQ(m.At(2, 2) + m.At(2, 3), 2 * kOne + kOne / 4);
}

TEST(MatrixOperations, ProductsMatchExactSumsBitForBit) {
  std::mt19937 random(17);
  std::uniform_int_distribution<int32_t> full(INT32_MIN, INT32_MAX);
  std::uniform_int_distribution<int32_t> modest(-(64 << 16), 64 << 16);
  int fitting = 0;
  for (int round = 0; round < 4000; ++round) {
    FixedMatrix a, b;
    for (int i = 0; i < 16; ++i) {
      a.m[i] = round % 2 ? full(random) : modest(random);
      b.m[i] = round % 3 ? full(random) : modest(random);
    }
    const FixedMatrix product = swr::MultiplyMatrices(a, b);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) {
        ExactSum sum;
        for (int k = 0; k < 4; ++k) sum.Add(a.At(r, k), b.At(k, c));
        if (!sum.FitsInt64()) continue;
        ++fitting;
        ASSERT_EQ(product.At(r, c), sum.Shifted16()) << round << " " << r << c;
      }
  }
  EXPECT_GT(fitting, 4000 * 8);
}

TEST(MatrixOperations, OrthoShiftsItsIntegerBounds) {
  FrontEndRig rig;
  swr::Ortho(0, 320, 240, 0, -1.0f, 1.0f);
  const FixedMatrix& p = Context().projection;
  EXPECT_EQ(p.At(0, 0), 409);
  EXPECT_EQ(p.At(0, 3), -kOne);
  EXPECT_EQ(p.At(1, 1), -546);
  EXPECT_EQ(p.At(1, 3), kOne);
  EXPECT_EQ(p.At(2, 2), -kOne);
  // A width of 65536 wraps to 0 in 16.16: the identity, not a division by 0.
  swr::Ortho(0, 65536, 1, 0, -1.0f, 1.0f);
  EXPECT_EQ(Context().projection, swr::IdentityMatrix());
}

TEST(MatrixOperations, PerspectiveAndFrustumConvertTheirFloats) {
  FrontEndRig rig;
  swr::Perspective(60.0f, 4.0f / 3.0f, 1.0f, 100.0f);
  EXPECT_EQ(Context().projection, swr::MakePerspective(60 * kOne, 87381, kOne, 100 * kOne));
  swr::Frustum(-0.1f, 0.1f, -0.075f, 0.075f, 0.1f, 50.0f);
  EXPECT_EQ(Context().projection, swr::MakeFrustum(-6553, 6553, -4915, 4915, 6553, 50 * kOne));
}

TEST(LookAt, GivesTheKnownViews) {
  FrontEndRig rig;
  Context().Current() = Translation(kOne, kOne, kOne);  // replaced, not multiplied
  swr::LookAt(0, 0, 0, 0, 0, -1, 0, 1, 0);
  EXPECT_EQ(Context().Current(), swr::IdentityMatrix());
  swr::LookAt(1, 2, 3, 1, 2, 2, 0, 1, 0);
  EXPECT_EQ(Context().Current(), Translation(-kOne, -2 * kOne, -3 * kOne));
  // Eye on the centre: zero rows, not a crash.
  swr::LookAt(1, 1, 1, 1, 1, 1, 0, 1, 0);
  EXPECT_EQ(Context().Current().At(0, 0), 0);
  EXPECT_EQ(Context().Current().At(3, 3), kOne);
}

// The view matrix as the plain 32-bit formula builds it: differences, squared
// lengths and cross products cut to 32 bits.
FixedMatrix PlainLookAt(FixedVector3 eye, FixedVector3 centre, FixedVector3 up) {
  using swr::MulShift;
  using swr::WrapSub;
  auto normalize = [](int32_t v[3]) {
    const uint64_t sum = static_cast<uint64_t>(int64_t{v[0]} * v[0]) +
                         static_cast<uint64_t>(int64_t{v[1]} * v[1]) +
                         static_cast<uint64_t>(int64_t{v[2]} * v[2]);
    const int32_t k = swr::FixedInvSqrt(static_cast<int32_t>(sum >> 16));
    for (int i = 0; i < 3; ++i) v[i] = MulShift(v[i], k, 16);
  };
  auto cross = [](const int32_t a[3], const int32_t b[3], int32_t out[3]) {
    out[0] = static_cast<int32_t>((int64_t{a[1]} * b[2] - int64_t{a[2]} * b[1]) >> 16);
    out[1] = static_cast<int32_t>((int64_t{a[2]} * b[0] - int64_t{a[0]} * b[2]) >> 16);
    out[2] = static_cast<int32_t>((int64_t{a[0]} * b[1] - int64_t{a[1]} * b[0]) >> 16);
  };
  int32_t f[3] = {WrapSub(centre.x, eye.x), WrapSub(centre.y, eye.y), WrapSub(centre.z, eye.z)};
  normalize(f);
  const int32_t u0[3] = {up.x, up.y, up.z};
  int32_t s[3], u[3];
  cross(f, u0, s);
  normalize(s);
  cross(s, f, u);
  const FixedMatrix r = {
      {s[0], s[1], s[2], 0, u[0], u[1], u[2], 0, -f[0], -f[1], -f[2], 0, 0, 0, 0, kOne}};
  return swr::MultiplyMatrices(r, Translation(-eye.x, -eye.y, -eye.z));
}

TEST(LookAt, IsThePlainFormulaBitForBitBelow181Units) {
  std::mt19937 random(23);
  std::uniform_int_distribution<int32_t> position(-1000 * kOne, 1000 * kOne);
  std::uniform_int_distribution<int32_t> offset(-104 * kOne, 104 * kOne);
  std::uniform_int_distribution<int32_t> upComponent(-kOne, kOne);
  for (int i = 0; i < 20000; ++i) {
    const FixedVector3 eye = {position(random), position(random), position(random)};
    const FixedVector3 centre = {eye.x + offset(random), eye.y + offset(random),
                                 eye.z + offset(random)};
    const FixedVector3 up = {upComponent(random), upComponent(random), upComponent(random)};
    ASSERT_EQ(swr::MakeLookAt(eye, centre, up), PlainLookAt(eye, centre, up)) << i;
  }
}

// The view matrix in real arithmetic.
void RealLookAt(const double eye[3], const double centre[3], const double up[3], double m[16]) {
  double f[3] = {centre[0] - eye[0], centre[1] - eye[1], centre[2] - eye[2]};
  const double fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
  for (double& v : f) v /= fl;
  double s[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2],
                 f[0] * up[1] - f[1] * up[0]};
  const double sl = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
  for (double& v : s) v /= sl;
  const double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2],
                       s[0] * f[1] - s[1] * f[0]};
  const double* rows[3] = {s, u, f};
  const double sign[3] = {1, 1, -1};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m[4 * r + c] = sign[r] * rows[r][c];
    m[4 * r + 3] = -sign[r] * (rows[r][0] * eye[0] + rows[r][1] * eye[1] + rows[r][2] * eye[2]);
  }
  m[12] = m[13] = m[14] = 0;
  m[15] = 1;
}

TEST(LookAt, NormalisesAnyDistanceTheRangeHolds) {
  std::mt19937 random(29);
  std::uniform_real_distribution<double> coordinate(-30000.0, 30000.0);
  std::uniform_real_distribution<double> upComponent(-500.0, 500.0);
  for (int i = 0; i < 5000; ++i) {
    double eye[3], centre[3], up[3];
    for (int k = 0; k < 3; ++k) {
      // The translation, up to |eye| long, must fit 16.16; the centre may
      // lie further from the eye than 16.16 reaches.
      eye[k] = std::round(coordinate(random) * 0.6);
      centre[k] = std::round(coordinate(random) / (1 << (i % 8)));
      up[k] = std::round(upComponent(random)) / 4;
    }
    // Below a unit, the 32-bit formula's squared lengths keep too few bits
    // (for the view direction and for the side, |up| sin(angle) long).
    double f[3] = {centre[0] - eye[0], centre[1] - eye[1], centre[2] - eye[2]};
    const double fl = std::hypot(f[0], f[1], f[2]), ul = std::hypot(up[0], up[1], up[2]);
    if (fl < 1 || ul < 1) continue;
    const double dot = (f[0] * up[0] + f[1] * up[1] + f[2] * up[2]) / (fl * ul);
    const double sl = ul * std::sqrt(std::max(0.0, 1 - dot * dot));
    if (sl < 1) continue;
    auto fixed = [](const double v[3]) {
      return FixedVector3{static_cast<int32_t>(v[0] * kOne), static_cast<int32_t>(v[1] * kOne),
                          static_cast<int32_t>(v[2] * kOne)};
    };
    const FixedMatrix m = swr::MakeLookAt(fixed(eye), fixed(centre), fixed(up));
    double real[16];
    RealLookAt(eye, centre, up, real);
    const double eyeLength = std::hypot(eye[0], eye[1], eye[2]);
    for (int k = 0; k < 16; ++k) {
      // Up to 181 units the inverse length may keep as few as 9 bits (twice
      // over in the up row); beyond, the vector is normalised at one or two
      // units with all 16.
      const double rotation = fl < 181 || sl < 181 ? 8e-3 : 4e-4;
      const double tolerance = k % 4 == 3 ? rotation * eyeLength + 0.01 : rotation;
      ASSERT_NEAR(m.m[k] / double{kOne}, real[k], tolerance) << i << " element " << k;
    }
  }
}

TEST(LookAt, SeesATargetTwoHundredUnitsAway) {
  // The 32-bit formula wraps the squared length here.
  const FixedMatrix m = swr::MakeLookAt({0, 0, 0}, {200 * kOne, 0, 0}, {0, kOne, 0});
  // The target lands straight ahead, 200 units down -z.
  const int32_t x =
      swr::FixedDot4(m.At(0, 0), 200 * kOne, m.At(0, 1), 0, m.At(0, 2), 0, m.At(0, 3), kOne);
  const int32_t z =
      swr::FixedDot4(m.At(2, 0), 200 * kOne, m.At(2, 1), 0, m.At(2, 2), 0, m.At(2, 3), kOne);
  EXPECT_NEAR(x, 0, 64);
  EXPECT_NEAR(z, -200 * kOne, 200 * 4);
  EXPECT_NE(PlainLookAt({0, 0, 0}, {200 * kOne, 0, 0}, {0, kOne, 0}), m);
}

}  // namespace
}  // namespace fixed_gl_test
