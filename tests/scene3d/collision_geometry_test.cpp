/*
 * Checks the collision primitives with hand-built cases, then against double-precision references
 * over thousands of random triangles from fixed seeds. A reference either computes the exact
 * answer (closest point, a double ray solve, the reference cone gap) or samples the triangle on a
 * barycentric grid. Around each boundary a band is left where neither answer is asserted, since
 * float rounding and the primitives' own tolerances may decide either way. Each random loop stops
 * at its first failure and counts hits, so a band cannot make the check vacuous.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "scene3d/collision_geometry.h"
#include "tests/scene3d/support/reference_geometry.h"

namespace {

using reference::ClosestOnTriangle;
using reference::CrossD;
using reference::Dot;
using reference::Length;
using reference::Of;
using reference::V;

// Calls visit for points of the triangle on a barycentric grid until it
// answers false.
template <typename Visit>
void ForEachSample(const Vec3* t, int steps, Visit visit) {
  // Samples a + ab * i/steps + ac * j/steps with i + j <= steps, which covers corners and edges:
  // (steps + 1)(steps + 2) / 2 points, or 861 for 40 steps.
  const V a = Of(t[0]), ab = Of(t[1]) - a, ac = Of(t[2]) - a;
  for (int i = 0; i <= steps; ++i)
    for (int j = 0; i + j <= steps; ++j) {
      if (!visit(a + ab * (double(i) / steps) + ac * (double(j) / steps))) return;
    }
}

// A seeded std::mt19937, so every run draws the same cases; points lie in a cube of half-width
// range.
class Random {
 public:
  explicit Random(unsigned seed) : engine_(seed) {}
  float Value(float low, float high) { return std::uniform_real_distribution<float>(low, high)(engine_); }
  Vec3 Point(float range) { return {Value(-range, range), Value(-range, range), Value(-range, range)}; }
  void Triangle(Vec3* t, float range) {
    for (int k = 0; k < 3; ++k) t[k] = Point(range);
  }

 private:
  std::mt19937 engine_;
};

// The longest edge scales the sampling and edge tolerances below.
double MaxEdge(const Vec3* t) {
  return std::max({Length(Of(t[1]) - Of(t[0])), Length(Of(t[2]) - Of(t[1])), Length(Of(t[0]) - Of(t[2]))});
}

TEST(CollisionGeometry, PolygonAndPlaneTestsOfThePartsCases) {
  const Vec3 square[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
  EXPECT_TRUE(PointInPolygonByAngles({1, 1, 0}, square, 4));
  EXPECT_FALSE(PointInPolygonByAngles({3, 1, 0}, square, 4));
  EXPECT_FALSE(PointInPolygonByAngles({1, 1, 0}, square, 0));
  // A vertex of the polygon is not counted as inside.
  EXPECT_FALSE(PointInPolygonByAngles({2, 2, 0}, square, 4));  // on a vertex

  float distance = 0;
  struct Case {
    float z;
    int32_t side;
  };
  for (const Case c : {Case{0.4f, kOnPlane}, Case{0.6f, kInFrontOfPlane}, Case{0.5f, kBehindPlane},
                       Case{-0.6f, kBehindPlane}}) {
    // The plane has normal (0, 0, 1) through (5, 5, 1) and an on-plane tolerance of 0.5, so a
    // point at height z + 1 lies z from it. The cases expect 0.4 on the plane, 0.6 in front, -0.6
    // behind, and exactly 0.5 behind.
    EXPECT_EQ(ClassifyPointAgainstPlane({0, 0, c.z + 1}, {0, 0, 1}, {5, 5, 1}, 0.5f, &distance), c.side);
    EXPECT_FLOAT_EQ(distance, c.z);
  }

  const Vec3 through[2] = {{1, 1, -1}, {1, 1, 1}};
  const Vec3 endsInPlane[2] = {{1, 1, -1}, {1, 1, 0}};
  const Vec3 beside[2] = {{3, 1, -1}, {3, 1, 1}};
  EXPECT_TRUE(SegmentHitsPolygon(square, through, 4));
  // A segment that only reaches the plane does not hit.
  EXPECT_FALSE(SegmentHitsPolygon(square, endsInPlane, 4));
  EXPECT_FALSE(SegmentHitsPolygon(square, beside, 4));

  Vec3 crossing;
  const Vec3 slanted[2] = {{0, 0, 3}, {1, 0, 2}};
  // The line drops one in z per one in x, so from z = 3 it meets z = 0 at x = 3.
  LinePlaneIntersection(&crossing, {0, 0, 1}, slanted, 0);
  EXPECT_NEAR(crossing.x, 3, 1e-5);
  EXPECT_NEAR(crossing.z, 0, 1e-5);
  const Vec3 parallel[2] = {{0, 0, 3}, {1, 0, 3}};
  LinePlaneIntersection(&crossing, {0, 0, 1}, parallel, 0);
  // A parallel line leaves the first point of the segment as the crossing.
  EXPECT_EQ(crossing, parallel[0]);
}

TEST(CollisionGeometry, SphereAgainstTriangleMatchesTheTrueDistance) {
  const Vec3 triangle[3] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};
  // The centre lies about 0.54 from the edge y = 0, inside radius 1.
  EXPECT_TRUE(SphereHitsTriangle(triangle, {2, -0.5f, 0.2f}, 3, 1));  // near an edge's middle
  // A centre exactly r from the plane is a miss.
  EXPECT_FALSE(SphereHitsTriangle(triangle, {1, 1, 1}, 3, 1));       // as far from the plane as r
  EXPECT_TRUE(SphereHitsPolygonEdge({2, -0.5f, 0}, triangle, 3, 1));
  // A polygon of 0 edges is never hit.
  EXPECT_FALSE(SphereHitsPolygonEdge({2, -0.5f, 0}, triangle, 0, 1));

  Random random(7);
  int hits = 0;
  for (int i = 0; i < 20000; ++i) {
    Vec3 t[3];
    random.Triangle(t, 3);
    const Vec3 c = random.Point(4);
    const float r = random.Value(0.05f, 2.5f);
    // The exact distance from the centre to the triangle, computed in double.
    const double distance = Length(Of(c) - ClosestOnTriangle(Of(c), Of(t[0]), Of(t[1]), Of(t[2])));
    const bool hit = SphereHitsTriangle(t, c, 3, r);
    hits += hit;
    // The inside test by angles counts points within 1% of an edge's length
    // outside it as inside.
    if (distance < r * (1 - 1e-4)) {
      // A clearly overlapping sphere must hit; between this bound and the one below, nothing is
      // asserted.
      EXPECT_TRUE(hit) << i;
    }
    if (distance > r + 0.01 * MaxEdge(t) + 1e-4) {
      EXPECT_FALSE(hit) << i;
    }
    // Stops at the first failure so one fault does not flood the output.
    if (HasFailure()) return;
  }
  EXPECT_GT(hits, 2000);
}

// Distance of p outside the box of orthogonal half-axes (0 inside), and
// how deep inside it lies (the least room to a face; negative outside).
double OutsideBox(V p, V c, const V (&a)[3], double* depth) {
  double squared = 0;
  *depth = 1e9;
  for (const V& axis : a) {
    const double half = Length(axis);
    const double along = std::fabs(Dot(p - c, axis * (1 / half)));
    if (along > half) squared += (along - half) * (along - half);
    *depth = std::min(*depth, half - along);
  }
  return std::sqrt(squared);
}

TEST(CollisionGeometry, TriangleAgainstBoxMatchesDenseSampling) {
  const Vec3 o{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  // The unit box spans -1 to 1 on each axis, and this triangle lies in its face plane x = 1.
  EXPECT_TRUE(TriangleHitsBox(o, x, y, z, {1, 0, 0}, {1, 2, 0}, {1, 0, 2}));  // on a face
  // The plane x + y + z = 3.2 passes beyond the corner (1, 1, 1), whose sum is 3; at 3 the
  // triangle touches that corner.
  EXPECT_FALSE(TriangleHitsBox(o, x, y, z, {3.2f, 0, 0}, {0, 3.2f, 0}, {0, 0, 3.2f}));
  EXPECT_TRUE(TriangleHitsBox(o, x, y, z, {3, 0, 0}, {0, 3, 0}, {0, 0, 3}));  // touches a corner

  Random random(11);
  int hits = 0;
  for (int i = 0; i < 1000; ++i) {
    Vec3 t[3];
    random.Triangle(t, 3);
    // A turned box: three orthogonal half-axes of random lengths.
    const V u = Of(random.Point(1));
    // w is perpendicular to u, and v to both, which gives three orthogonal axes; nearly degenerate
    // ones are skipped.
    const V w = CrossD(u, Of(random.Point(1)));
    const V v = CrossD(w, u);
    if (Length(u) < 0.1 || Length(w) < 0.1 || Length(v) < 0.1) continue;
    V a[3] = {u * (random.Value(0.2f, 1.5f) / Length(u)), v * (random.Value(0.2f, 1.5f) / Length(v)),
              w * (random.Value(0.2f, 1.5f) / Length(w))};
    Vec3 af[3];
    // Rounding the axes to float and back makes the reference use exactly the box passed to
    // TriangleHitsBox.
    for (int k = 0; k < 3; ++k) af[k] = {float(a[k].x), float(a[k].y), float(a[k].z)};
    for (int k = 0; k < 3; ++k) a[k] = Of(af[k]);
    const Vec3 c = random.Point(2);
    double nearest = 1e9;
    double deepest = -1e9;
    ForEachSample(t, 40, [&](V p) {
      double depth = 0;
      nearest = std::min(nearest, OutsideBox(p, Of(c), a, &depth));
      deepest = std::max(deepest, depth);
      // Sampling stops once one point lies deeper than 1e-5 inside the box.
      return deepest <= 1e-5;  // one point well inside settles it
    });
    const bool hit = TriangleHitsBox(c, af[0], af[1], af[2], t[0], t[1], t[2]);
    hits += hit;
    // A sample strictly inside means the triangle must hit.
    if (deepest > 1e-5) {
      EXPECT_TRUE(hit) << i;
    }
    // Samples lie within an edge / 40 of every point of the triangle.
    if (nearest > MaxEdge(t) / 40 + 1e-4) {
      EXPECT_FALSE(hit) << i;
    }
    if (HasFailure()) return;
  }
  EXPECT_GT(hits, 100);
}

TEST(CollisionGeometry, RayAgainstTriangleMatchesADoubleSolver) {
  const Vec3 triangle[3] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};
  // The ray from (1, 1, 2) through (1, 1, 1) reaches z = 0 after two segment lengths, so the
  // answer is 2.
  EXPECT_FLOAT_EQ(RayHitsTriangle(triangle, {1, 1, 2}, {1, 1, 1}), 2.0f);
  // Pointing away gives the negative parameter -2 rather than 0.
  EXPECT_FLOAT_EQ(RayHitsTriangle(triangle, {1, 1, 2}, {1, 1, 3}), -2.0f);  // behind the start
  EXPECT_EQ(RayHitsTriangle(triangle, {1, 1, 2}, {2, 1, 2}), 0.0f);         // parallel
  const Vec3 line[3] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
  // A collinear triangle has no plane and gives 0.
  EXPECT_EQ(RayHitsTriangle(line, {1, 0, 0}, {1, 0, 1}), 0.0f);
  EXPECT_FLOAT_EQ(RayHitsTriangle(triangle, {4, 0, 1}, {4, 0, 0}), 1.0f);  // a corner counts

  Random random(3);
  for (int i = 0; i < 20000; ++i) {
    Vec3 t[3];
    random.Triangle(t, 3);
    const Vec3 p0 = random.Point(4), p1 = random.Point(4);
    // Moller-Trumbore in double precision.
    const V e1 = Of(t[1]) - Of(t[0]), e2 = Of(t[2]) - Of(t[0]), d = Of(p1) - Of(p0);
    const V h = CrossD(d, e2);
    const double det = Dot(e1, h);
    // Nearly parallel cases are skipped.
    if (std::fabs(det) < 1e-6) continue;
    const V s = Of(p0) - Of(t[0]);
    const double u = Dot(s, h) / det;
    const V q = CrossD(s, e1);
    const double v = Dot(d, q) / det;
    const double tt = Dot(e2, q) / det;
    const float got = RayHitsTriangle(t, p0, p1);
    const double margin = 1e-4;
    // Clearly inside the triangle, the parameter must match; clearly outside, the answer must be
    // 0. A 1e-4 band along the edges is not checked.
    if (u > margin && v > margin && u + v < 1 - margin) {
      EXPECT_NEAR(got, tt, 1e-3 * (1 + std::fabs(tt))) << i;
    } else if (u < -margin || v < -margin || u + v > 1 + margin) {
      EXPECT_EQ(got, 0.0f) << i;
    }
    if (HasFailure()) return;
  }
}

// The smallest angle (radians) between the axis and a point of the
// triangle, or one below `enough`.
double NearestAngle(const Vec3* t, V apex, V axis, double enough) {
  // Samples on a 60-step grid and stops as soon as an angle falls below enough; a sample at the
  // apex counts as angle 0.
  double best = M_PI;
  ForEachSample(t, 60, [&](V p) {
    const V d = p - apex;
    const double length = Length(d);
    best = std::min(best, length < 1e-9 ? 0.0 : std::acos(std::clamp(Dot(d, axis) / length, -1.0, 1.0)));
    return best >= enough;
  });
  return best;
}

TEST(CollisionGeometry, ConeAgainstTriangleMatchesDenseSampling) {
  const Vec3 big[3] = {{-5, -5, 3}, {5, -5, 3}, {0, 5, 3}};
  EXPECT_TRUE(ConeHitsTriangle({0, 0, 1}, {0, 0, 0}, std::cos(0.1f), big));  // the axis pierces it
  const Vec3 inside[3] = {{0, 0.1f, 5}, {9, 9, 9}, {-9, 9, 9}};
  // The vertex (0, 0.1, 5) is about 0.02 radians off the axis, inside the 0.1 cone.
  EXPECT_TRUE(ConeHitsTriangle({0, 0, 1}, {0, 0, 0}, std::cos(0.1f), inside));
  const Vec3 behind[3] = {{-5, -5, -3}, {5, -5, -3}, {0, 5, -3}};
  EXPECT_FALSE(ConeHitsTriangle({0, 0, 1}, {0, 0, 0}, std::cos(0.5f), behind));
  // The axis is normalised: a long one is the same cone.
  const Vec3 off[3] = {{2, -1, 10}, {2, 1, 10}, {3, 0, 10}};
  // The edge x = 2 at z = 10 comes nearest at (2, 0, 10), atan(0.2) or about 0.197 radians off the
  // axis, which falls between the two half-angles.
  EXPECT_FALSE(ConeHitsTriangle({0, 0, 7}, {0, 0, 0}, std::cos(0.15f), off));
  EXPECT_TRUE(ConeHitsTriangle({0, 0, 7}, {0, 0, 0}, std::cos(0.25f), off));

  Random random(5);
  int hits = 0;
  for (int i = 0; i < 1200; ++i) {
    Vec3 t[3];
    random.Triangle(t, 1);
    const Vec3 shift = random.Point(8);
    if (Length(Of(shift)) < 6) continue;  // the apex well away: samples lie 0.014 radians apart
    for (Vec3& p : t) p = p + shift;
    const Vec3 axis = random.Point(1);
    if (Length(Of(axis)) < 0.1) continue;
    const double half = random.Value(0.05f, 1.4f);
    const V unit = Of(axis) * (1 / Length(Of(axis)));
    // Sampling can stop once an angle below half - 0.01 is found, since that settles a hit.
    const double nearest = NearestAngle(t, {0, 0, 0}, unit, half - 0.01);
    const bool hit = ConeHitsTriangle(axis, {0, 0, 0}, static_cast<float>(std::cos(half)), t);
    hits += hit;
    // Angles between half - 0.01 and half + 0.03 are left unchecked, which covers the sampling
    // spacing and float rounding of the cosine.
    if (nearest < half - 0.01) {
      EXPECT_TRUE(hit) << i;
    }
    if (nearest > half + 0.03) {
      EXPECT_FALSE(hit) << i;
    }
    if (HasFailure()) return;
  }
  EXPECT_GT(hits, 30);
}

TEST(CollisionGeometry, ConeAgainstTriangleWithTheApexAmongThem) {
  // The axis line crosses this triangle behind the apex; the triangle's
  // nearest point is 79.7 degrees off the axis.
  const Vec3 below[3] = {{-1, -1, 0}, {1, -1, 0}, {0, 2, 0}};
  const float cs10 = static_cast<float>(std::cos(10 * M_PI / 180));
  // The apex is 1 above the triangle, and the axis tips up, away from it.
  EXPECT_FALSE(ConeHitsTriangle({0, 0.6f, 0.8f}, {0, 0, 1}, cs10, below));
  // The reversed axis points down into the triangle.
  EXPECT_TRUE(ConeHitsTriangle({0, -0.6f, -0.8f}, {0, 0, 1}, cs10, below));
  EXPECT_TRUE(ConeHitsTriangle({0, 0.6f, 0.8f}, {0, 0, 0}, cs10, below));  // the apex on the triangle

  Random random(17);
  int hits = 0, misses = 0;
  for (int i = 0; i < 20000; ++i) {
    Vec3 t[3];
    random.Triangle(t, 1);
    const Vec3 apex = random.Point(1);
    const Vec3 axis = random.Point(1);
    if (Length(Of(axis)) < 0.1) continue;
    const double half = random.Value(0.03f, 1.4f);
    const float cs = static_cast<float>(std::cos(half));
    const V corners[3] = {Of(t[0]), Of(t[1]), Of(t[2])};
    // The gap is negative for a hit and positive for a miss, as the check below reads it.
    const double gap = reference::LeastConeGap(corners, Of(apex), Of(axis) * (1 / Length(Of(axis))), cs);
    if (std::fabs(gap) < 1e-5) continue;  // touching to within float rounding
    const bool hit = ConeHitsTriangle(axis, apex, cs, t);
    EXPECT_EQ(hit, gap < 0) << i << " gap " << gap;
    hits += gap < 0;
    misses += gap > 0;
    if (HasFailure()) return;
  }
  // Both outcomes must occur often.
  EXPECT_GT(hits, 4000);
  EXPECT_GT(misses, 4000);
}

}  // namespace
