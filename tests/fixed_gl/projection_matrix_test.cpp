// The projection builders: the exact values the 2D and 3D modes rely on, the
// identity for degenerate bounds, and closeness to the real matrices.
#include "handheld/graphics/fixed_gl/projection_matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "handheld/graphics/fixed_gl/fixed_maths.h"

namespace swr {
namespace {

// 1.0 in 16.16 fixed point.
constexpr int32_t kOne = 0x10000;

TEST(MakePerspective, GivesTheKnownMatrix) {
  // 87381 is 4/3 in 16.16, truncated; the cotangent of 30 degrees gives At(1, 1) = 1.732, At(0, 0)
  // is that over 4/3, and near 1 with far 100 gives depth terms of -101/99 and -200/99.
  const FixedMatrix m = MakePerspective(60 * kOne, 87381, kOne, 100 * kOne);
  EXPECT_EQ(m.At(0, 0), 85133);
  EXPECT_EQ(m.At(1, 1), 113511);
  EXPECT_EQ(m.At(2, 2), -66859);
  EXPECT_EQ(m.At(2, 3), -132395);
  EXPECT_EQ(m.At(3, 2), -kOne);
  EXPECT_EQ(m.At(3, 3), 0);
  // Every element outside the two scales and the depth terms stays zero.
  for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13}) EXPECT_EQ(m.m[i], 0) << i;
}

TEST(MakePerspective, FallsBackToTheIdentityInsteadOfDividingByZero) {
  // A zero field of view, a zero aspect and a near plane equal to the far one would each divide by
  // zero, so the identity is returned.
  EXPECT_EQ(MakePerspective(0, 87381, kOne, 100 * kOne), IdentityMatrix());
  EXPECT_EQ(MakePerspective(60 * kOne, 0, kOne, 100 * kOne), IdentityMatrix());
  EXPECT_EQ(MakePerspective(60 * kOne, 87381, 5 * kOne, 5 * kOne), IdentityMatrix());
  // 180 degrees: the cotangent is 0, which is no reason for the identity.
  const FixedMatrix flat = MakePerspective(180 * kOne, kOne, kOne, 100 * kOne);
  // A half angle of 90 degrees makes both scales 0, yet the perspective row is still written.
  EXPECT_EQ(flat.At(0, 0), 0);
  EXPECT_EQ(flat.At(1, 1), 0);
  EXPECT_EQ(flat.At(3, 2), -kOne);
}

TEST(MakeOrtho, GivesTheScreenProjection) {
  // 2/320 in 16.16 is 409.6, truncated to 409; 2/(0 - 240) is -546.13, truncated to -546; the
  // translations are -(320 + 0)/320 = -1 and -(0 + 240)/(0 - 240) = 1.
  const FixedMatrix m = MakeOrtho(0, 320 * kOne, 240 * kOne, 0, -kOne, kOne);
  EXPECT_EQ(m.At(0, 0), 409);
  EXPECT_EQ(m.At(0, 3), -kOne);
  EXPECT_EQ(m.At(1, 1), -546);
  EXPECT_EQ(m.At(1, 3), kOne);
  EXPECT_EQ(m.At(2, 2), -kOne);
  EXPECT_EQ(m.At(2, 3), 0);
  EXPECT_EQ(m.At(3, 3), kOne);
}

TEST(MakeOrthoAndFrustum, GiveTheIdentityForCoincidingBounds) {
  struct Bounds {
    int32_t l, r, b, t, n, f;
  };
  // Each case makes one of right minus left, top minus bottom and far minus near zero.
  const Bounds cases[] = {
      {0, 0, 0, 240 * kOne, -kOne, kOne},          // no width
      {0, 320 * kOne, 7, 7, -kOne, kOne},          // no height
      {0, 320 * kOne, 0, 240 * kOne, kOne, kOne},  // no depth
      // The 2D mode's integer width 65536 shifted to 16.16 wraps to 0.
      {0, static_cast<int32_t>(65536u << 16), kOne, 0, -kOne, kOne},
  };
  for (const Bounds& c : cases) {
    EXPECT_EQ(MakeOrtho(c.l, c.r, c.b, c.t, c.n, c.f), IdentityMatrix());
    EXPECT_EQ(MakeFrustum(c.l, c.r, c.b, c.t, c.n, c.f), IdentityMatrix());
  }
}

// The matrices of real arithmetic for the same 16.16 bounds.
struct Reference {
  // Stored in FixedMatrix order, index 4 * row + column, so m[3] is the x translation.
  double m[16] = {};
};

Reference RealOrtho(double l, double r, double b, double t, double n, double f) {
  Reference o;
  o.m[0] = 2 / (r - l);
  o.m[3] = -(r + l) / (r - l);
  o.m[5] = 2 / (t - b);
  o.m[7] = -(t + b) / (t - b);
  o.m[10] = -2 / (f - n);
  o.m[11] = -(f + n) / (f - n);
  o.m[15] = 1;
  return o;
}

Reference RealFrustum(double l, double r, double b, double t, double n, double f) {
  Reference o;
  o.m[0] = 2 * n / (r - l);
  o.m[2] = (r + l) / (r - l);
  o.m[5] = 2 * n / (t - b);
  o.m[6] = (t + b) / (t - b);
  o.m[10] = -(f + n) / (f - n);
  o.m[11] = -2 * f * n / (f - n);
  o.m[14] = -1;
  return o;
}

void ExpectClose(const FixedMatrix& fixed, const Reference& real, double relative,
                 const char* what) {
  for (int i = 0; i < 16; ++i) {
    // Three units in the last 16.16 place, plus an error relative to the size of the real element.
    const double tolerance = 3.0 / kOne + std::fabs(real.m[i]) * relative;
    EXPECT_NEAR(fixed.m[i] / double{kOne}, real.m[i], tolerance) << what << " element " << i;
  }
}

TEST(ProjectionBuilders, FollowRealArithmeticOverRandomBounds) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> coordinate(-200.0, 200.0);
  std::uniform_real_distribution<double> extent(1.0, 300.0);
  for (int i = 0; i < 2000; ++i) {
    const double l = coordinate(random), b = coordinate(random);
    const double r = l + extent(random), t = b + extent(random);
    const double n = extent(random) / 100.0, f = n + extent(random);
    auto fixed = [](double v) { return static_cast<int32_t>(v * kOne); };
    // The bounds are cut to 16.16 first and turned back into doubles for the reference, so the
    // comparison measures only the builders' arithmetic, not the quantising of the inputs.
    const int32_t fl = fixed(l), fr = fixed(r), fb = fixed(b), ft = fixed(t), fn = fixed(n),
                  ff = fixed(f);
    auto real = [](int32_t v) { return v / double{kOne}; };
    ExpectClose(MakeOrtho(fl, fr, fb, ft, fn, ff),
                RealOrtho(real(fl), real(fr), real(fb), real(ft), real(fn), real(ff)), 1e-3,
                "ortho");
    ExpectClose(MakeFrustum(fl, fr, fb, ft, fn, ff),
                RealFrustum(real(fl), real(fr), real(fb), real(ft), real(fn), real(ff)), 1e-3,
                "frustum");
  }
}

TEST(ProjectionBuilders, PerspectiveFollowsTheTabledAngle) {
  std::mt19937 random(5);
  std::uniform_int_distribution<int32_t> degrees(10, 150);
  std::uniform_real_distribution<double> aspect(0.5, 2.5);
  std::uniform_real_distribution<double> plane(0.1, 50.0);
  for (int i = 0; i < 2000; ++i) {
    const int32_t fovy = degrees(random) * kOne;
    const auto fixedAspect = static_cast<int32_t>(aspect(random) * kOne);
    const auto n = static_cast<int32_t>(plane(random) * kOne);
    const int32_t f = n + static_cast<int32_t>(plane(random) * kOne);
    const FixedMatrix m = MakePerspective(fovy, fixedAspect, n, f);
    // The half angle is taken by halving the 16.16 angle in integers, as the builder is given it.
    const double half = (fovy / 2) / double{kOne} * M_PI / 180.0;
    const double cot = 1.0 / std::tan(half);
    Reference real;
    real.m[0] = cot / (fixedAspect / double{kOne});
    real.m[5] = cot;
    const double dn = n / double{kOne}, df = f / double{kOne};
    real.m[10] = -(df + dn) / (df - dn);
    real.m[11] = -2 * df * dn / (df - dn);
    real.m[14] = -1;
    // The lookups land up to two table steps of about 0.0015 radians
    // short, which moves the cotangent by that over sin * cos.
    const double cotangentError = 0.0035 / (std::sin(half) * std::cos(half));
    for (int k : {0, 5})
      EXPECT_NEAR(m.m[k] / double{kOne}, real.m[k], 3.0 / kOne + real.m[k] * cotangentError)
          << "element " << k;
    for (int k : {10, 11, 14})
      EXPECT_NEAR(m.m[k] / double{kOne}, real.m[k], 3.0 / kOne + std::fabs(real.m[k]) * 1e-3)
          << "element " << k;
  }
}

// The depth terms as 32-bit arithmetic forms them, for inputs where no sum,
// doubling, product or quotient leaves 32 bits: there the builders must give
// these very bits.
struct NarrowDepth {
  // The 16.16 values expected at perspective (2, 2) and (2, 3) and frustum (2, 3); the frustum's
  // (2, 2) matches the perspective one.
  int32_t perspective22, perspective23, frustum23;
};

// Returns false as soon as any difference, sum, doubling, shifted product or quotient leaves the
// int32 range, or when far equals near; otherwise fills out with the terms.
bool NarrowDepthTerms(int32_t n, int32_t f, NarrowDepth& out) {
  auto fits = [](int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
  const int64_t depth = int64_t{f} - n, sum = int64_t{f} + n;
  const int64_t perspectiveProduct = (-2 * int64_t{n} * f) >> 16;
  const int64_t frustumProduct = (2 * int64_t{f} * n) >> 16;
  if (depth == 0 || !fits(depth) || !fits(sum) || !fits(2 * int64_t{n}) || !fits(2 * int64_t{f}) ||
      !fits(perspectiveProduct) || !fits(frustumProduct))
    return false;
  // Multiplying by 65536 before dividing is a 16.16 division; integer division truncates toward
  // zero.
  const int64_t q22 = -sum * 65536 / depth, q23 = perspectiveProduct * 65536 / depth;
  const int64_t f23 = -frustumProduct * 65536 / depth;
  if (!fits(q22) || !fits(q23) || !fits(f23)) return false;
  out = {static_cast<int32_t>(q22), static_cast<int32_t>(q23), static_cast<int32_t>(f23)};
  return true;
}

TEST(ProjectionBuilders, SeeFarPlanesOfEvery16Point16Size) {
  // 2 near far at or past 32768 passed the 32-bit product: near 1 with far
  // 16,500 drew nothing at any distance.
  struct Planes {
    double n, f;
  };
  // Pairs where the depth terms leave 32 bits: near 30000 with far 30000.5 gives -(60000.5)/0.5 =
  // -120001, beyond the roughly 32768 that 16.16 holds, and far 1.0000153 is one unit past near,
  // so both terms hit the limit.
  const Planes cases[] = {{1, 16500},      {1, 20000},     {0.1, 32767.5}, {100, 32000},
                          {16384, 32767},  {200, 300},     {-5, 30000},    {0.5, 16384},
                          {30000, 30000.5}, {1, 1.0000153}};
  for (const Planes& c : cases) {
    SCOPED_TRACE(::testing::Message() << "near " << c.n << " far " << c.f);
    // The reference uses the truncated 16.16 planes, not the doubles.
    const auto n = static_cast<int32_t>(c.n * kOne), f = static_cast<int32_t>(c.f * kOne);
    const double dn = n / double{kOne}, df = f / double{kOne};
    // Past 32 bits the terms stay at the largest value of their sign.
    auto held = [](double v) { return std::clamp(v, double{INT32_MIN}, double{INT32_MAX}) / kOne; };
    const double m22 = held(-(df + dn) / (df - dn) * kOne);
    const double m23 = held(-2 * df * dn / (df - dn) * kOne);
    const double tolerance = 2.0 / kOne;
    const FixedMatrix perspective = MakePerspective(60 * kOne, kOne, n, f);
    EXPECT_NEAR(perspective.At(2, 2) / double{kOne}, m22, tolerance + std::fabs(m22) * 1e-6);
    EXPECT_NEAR(perspective.At(2, 3) / double{kOne}, m23, tolerance + std::fabs(m23) * 1e-6);
    const FixedMatrix frustum = MakeFrustum(-n, n, -n, n, n, f);
    EXPECT_NEAR(frustum.At(2, 2) / double{kOne}, m22, tolerance + std::fabs(m22) * 1e-6);
    EXPECT_NEAR(frustum.At(2, 3) / double{kOne}, m23, tolerance + std::fabs(m23) * 1e-6);
    // A frustum from -near to near gives 2 near over a width of 2 near, exactly 1.0.
    EXPECT_EQ(frustum.At(0, 0), kOne);  // 2 near over a width of 2 near
  }
  // Where 32 bits held every step the bits are theirs, random planes over
  // the whole range.
  std::mt19937 random(23);
  std::uniform_int_distribution<int32_t> plane(-kOne, INT32_MAX);
  int32_t compared = 0;
  for (int i = 0; i < 20000; ++i) {
    // Random right shifts of up to 23 and 15 bits spread the planes from nearly INT32_MAX down to
    // a few units, so both small and large depths are sampled.
    int32_t n = plane(random) >> (random() % 24), f = plane(random) >> (random() % 16);
    NarrowDepth narrow;
    if (!NarrowDepthTerms(n, f, narrow)) continue;
    ++compared;
    const FixedMatrix perspective = MakePerspective(60 * kOne, kOne, n, f);
    ASSERT_EQ(perspective.At(2, 2), narrow.perspective22) << n << " " << f;
    ASSERT_EQ(perspective.At(2, 3), narrow.perspective23) << n << " " << f;
    const FixedMatrix frustum = MakeFrustum(-kOne, kOne, -kOne, kOne, n, f);
    ASSERT_EQ(frustum.At(2, 2), narrow.perspective22) << n << " " << f;
    ASSERT_EQ(frustum.At(2, 3), narrow.frustum23) << n << " " << f;
  }
  // Enough pairs have to pass the 32-bit filter for the bit-for-bit comparison to mean something.
  EXPECT_GT(compared, 5000);
}

}  // namespace
}  // namespace swr
