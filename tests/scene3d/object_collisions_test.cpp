/*
 * Exercises the object collision queries (box, sphere, ray and cone) against meshes placed in
 * RecordingScene slots. The fixture points the global engine settings at its own scene so that the
 * OBJECT... command functions reach it. Fixed cases check hits, misses, bad slots and frames,
 * scaling and the debug drawings. Randomised cases check two things: a placed object against the
 * same mesh left unplaced, with each shape moved by the inverse placement; and a placed object
 * against WorldReference, which carries the triangles into world space in double and answers each
 * query itself. Randomised cases too near a boundary for either side to decide are skipped rather
 * than compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "core/engine_settings.h"
#include "scene3d/collision_commands.h"
#include "scene3d/placed_sphere.h"
#include "scene3d/transform_commands.h"
#include "tests/scene3d/support/recording_scene.h"
#include "tests/scene3d/support/reference_geometry.h"
#include "tests/scene3d/support/triangle_meshes.h"

namespace {

using reference::ClosestOnTriangle;
using reference::CrossD;
using reference::Dot;
using reference::LeastConeGap;
using reference::Length;
using reference::Of;
using reference::V;

class ObjectCollisions : public ::testing::Test {
 protected:
  // The commands read the scene through engineSettings.scene3d, so it is set before any call.
  // TearDown clears it, because the scene dies with the fixture; it also resets debug mode, which
  // some tests turn on.
  void SetUp() override { engineSettings.scene3d = &scene; }
  void TearDown() override {
    engineSettings.scene3d = nullptr;
    engineSettings.debugMode = 0;
  }
  RecordingScene scene;
};

TEST_F(ObjectCollisions, ABoxOverACubesCornerHits) {
  AddTriangleMesh(scene.slots[3], CubeCorners());
  // The arguments are slot, frame, the box centre and its sizes along x, y and z.
  EXPECT_EQ(OBJECTHITSBOX(3, 0, 1.5, 1.5, 1.5, 2, 2, 2), 1.0);
  EXPECT_EQ(OBJECTHITSBOX(3, 0, 2.1, 2.1, 2.1, 2, 2, 2), 0.0);
  // A box wholly inside the mesh crosses no triangle, so containment alone is not a hit.
  EXPECT_EQ(OBJECTHITSBOX(3, 0, 0, 0, 0, 0.5, 0.5, 0.5), 0.0);  // wholly inside: no face met
  EXPECT_EQ(OBJECTHITSBOX(3, 1, 1.5, 1.5, 1.5, 2, 2, 2), 0.0);  // no frame 1
  EXPECT_EQ(OBJECTHITSBOX(4096, 0, 1.5, 1.5, 1.5, 2, 2, 2), 0.0);
}

TEST_F(ObjectCollisions, SpheresRaysAndFramesOfTheParts) {
  MeshObjectX& cube = AddTriangleMesh(scene.slots[0], CubeCorners(), 2);
  // The arguments are slot, frame, radius, then the centre. A centre at z = 1.4 lies 0.4 from the
  // cube's face at z = 1, inside the radius of 0.5; a centre at z = 1.6 lies 0.6 away and misses.
  EXPECT_EQ(OBJECTHITSSPHERE(0, 0, 0.5, 0, 0, 1.4), 1.0);
  EXPECT_EQ(OBJECTHITSSPHERE(0, 0, 0.5, 0, 0, 1.6), 0.0);
  EXPECT_EQ(OBJECTHITSSPHERE(0, 1, 0.5, 1, 0, 1.4), 1.0);  // frame 1 lies one unit along x
  EXPECT_EQ(OBJECTHITSSPHERE(0, 2, 0.5, 0, 0, 1.4), 0.0);
  EXPECT_EQ(OBJECTHITSSPHERE(0, -1, 0.5, 0, 0, 1.4), 0.0);
  EXPECT_TRUE(scene.MeshHitsSphere(cube, 0, 0.1f, {-1, -1, -1}));  // the first vertex

  // A ray from inside hits in front and behind: the positive distance wins;
  // from outside, pointing away, only behind.
  EXPECT_FLOAT_EQ(OBJECTRAYHIT(0, 0, 0, 0, 0.5, 0, 0, 2), 0.5f);
  // The arguments are slot, frame, start, then direction. A hit behind the start comes back as a
  // negative distance: from z = 3 the face at z = 1 lies 2 back.
  EXPECT_FLOAT_EQ(OBJECTRAYHIT(0, 0, 0, 0, 3, 0, 0, 1), -2.0f);
  EXPECT_FLOAT_EQ(OBJECTRAYHIT(0, 0, 0, 0, 3, 0, 0, -1), 2.0f);
  EXPECT_EQ(OBJECTRAYHIT(0, 0, 5, 5, 3, 0, 0, 1), 0.0);
  EXPECT_EQ(OBJECTRAYHIT(0, 0, 0, 0, 3, 0, 0, 0), 0.0);  // no direction, no hit
  // A second, nearer mesh of the slot.
  AddTriangleMesh(scene.slots[0], {{-5, -5, 2}, {5, -5, 2}, {0, 5, 2}});
  EXPECT_FLOAT_EQ(OBJECTRAYHIT(0, 0, 0, 0, 3, 0, 0, -1), 1.0f);
  EXPECT_EQ(OBJECTHITSSPHERE(0, 1, 0.5, 1, 0, 1.4), 1.0);  // the second mesh has no frame 1
}

TEST_F(ObjectCollisions, DebugModeDrawsWhatWasTested) {
  AddTriangleMesh(scene.slots[0], CubeCorners());
  engineSettings.debugMode = 1;
  OBJECTHITSSPHERE(0, 0, 0.5, 0, 0, 3);
  OBJECTHITSSPHERE(0, 0, 0.5, 0, 0, 1.2);
  OBJECTHITSBOX(0, 0, 5, 0, 0, 2, 4, 6);
  OBJECTRAYHIT(0, 0, 0, 5, 3, 0, 0, 2);   // misses
  OBJECTRAYHIT(0, 0, 0, 0, 3, 0, 0, -2);  // in front
  OBJECTRAYHIT(0, 0, 0, 0, 3, 0, 0, 2);   // behind
  // There is one drawing per query, whether it hits or misses.
  ASSERT_EQ(scene.drawings.size(), 6u);
  const auto& d = scene.drawings;
  EXPECT_EQ(d[0].kind, "sphere");
  EXPECT_EQ(d[0].colour, 0x00FF00);
  EXPECT_EQ(d[0].width, 1);
  EXPECT_EQ(d[0].size, 0.5f);
  EXPECT_EQ(d[0].points[0], (Vec3{0, 0, 3}));
  EXPECT_EQ(d[1].colour, 0x0000FF);
  EXPECT_EQ(d[1].width, 5);
  EXPECT_EQ(d[2].kind, "box");
  // Points 1 to 3 are half of the sizes 2, 4 and 6 that were passed, so the drawing shows the
  // box's half axes.
  EXPECT_EQ(d[2].points[1], (Vec3{1, 0, 0}));
  EXPECT_EQ(d[2].points[2], (Vec3{0, 2, 0}));
  EXPECT_EQ(d[2].points[3], (Vec3{0, 0, 3}));
  EXPECT_EQ(d[3].kind, "line");
  // A ray that misses is drawn with the colour a sphere hit uses, but with width 1.
  EXPECT_EQ(d[3].colour, 0x0000FF);
  EXPECT_EQ(d[3].width, 1);
  EXPECT_EQ(d[3].points[1], (Vec3{0, 5, 1003}));  // the unit direction, 1000 long
  EXPECT_EQ(d[4].colour, 0x00FF00);
  EXPECT_EQ(d[4].width, 5);
  EXPECT_EQ(d[4].points[1], (Vec3{0, 0, 1}));  // to the hit
  EXPECT_EQ(d[5].colour, 0x00FFFF);
  EXPECT_EQ(d[5].points[1], (Vec3{0, 0, 1}));
  engineSettings.debugMode = 0;
  OBJECTHITSSPHERE(0, 0, 0.5, 0, 0, 3);
  EXPECT_EQ(scene.drawings.size(), 6u);
}

// Random numbers, points and triangle soups for the placed-object tables.
class Shapes {
 public:
  // A fixed seed makes every run draw the same shapes.
  explicit Shapes(unsigned seed) : engine_(seed) {}
  float Value(float low, float high) { return std::uniform_real_distribution<float>(low, high)(engine_); }
  Vec3 Point(float range) { return {Value(-range, range), Value(-range, range), Value(-range, range)}; }
  // The corners lie within ±2 on each axis. Callers ask for multiples of three, since
  // WorldReference reads the corners three at a time.
  std::vector<Vec3> Soup(int corners) {
    std::vector<Vec3> soup;
    for (int i = 0; i < corners; ++i) soup.push_back(Point(2));
    return soup;
  }

 private:
  std::mt19937 engine_;
};

// Rigid placement p -> R p + t (R by columns), and its inverse in double
// precision.
struct Placement {
  // r is stored by columns, so r[0..2] is the first column of R.
  double r[9];
  double t[3];
  // Each component is the dot product of a column of R with v, which is R transposed times v. That
  // equals the inverse only while R is a pure rotation, as it is in the test that uses this.
  Vec3 InverseDirection(Vec3 v) const {
    const double d[3] = {v.x, v.y, v.z};
    return {float(r[0] * d[0] + r[1] * d[1] + r[2] * d[2]), float(r[3] * d[0] + r[4] * d[1] + r[5] * d[2]),
            float(r[6] * d[0] + r[7] * d[1] + r[8] * d[2])};
  }
  // The translation is removed before rotating back, which undoes p -> R p + t.
  Vec3 Inverse(Vec3 p) const {
    const double d[3] = {p.x - t[0], p.y - t[1], p.z - t[2]};
    return {float(r[0] * d[0] + r[1] * d[1] + r[2] * d[2]), float(r[3] * d[0] + r[4] * d[1] + r[5] * d[2]),
            float(r[6] * d[0] + r[7] * d[1] + r[8] * d[2])};
  }
};

TEST_F(ObjectCollisions, APlacedObjectAnswersAsTheStillOneAgainstTheMovedShape) {
  Shapes random(99);
  const std::vector<Vec3> soup = random.Soup(60);
  AddTriangleMesh(scene.slots[1], soup);
  RecordingScene still;
  AddTriangleMesh(still.slots[1], soup);
  int hits = 0, mismatches = 0;
  for (int i = 0; i < 400; ++i) {
    scene.PopTransformLevel();
    // Only rotations and a translation are applied, so the transpose in Placement stays the exact
    // inverse.
    scene.AddRotation(random.Value(-180, 180), random.Value(-1, 1), random.Value(-1, 1), random.Value(-1, 1));
    scene.AddRotation(random.Value(-180, 180), 0, 0, 1);
    scene.levels[0].translation[0] = random.Value(-3, 3);
    scene.levels[0].translation[1] = random.Value(-3, 3);
    scene.ComposeObjectMatrix();
    const float* m = scene.levels[0].matrix;
    // The object matrix is read column by column: m[0], m[1] and m[2] form the first column, and
    // m[12..14] is the translation.
    Placement place{{m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]}, {m[12], m[13], m[14]}};
    for (int k = 0; k < 5; ++k) {
      const Vec3 c = random.Point(4), a = random.Point(1), b = random.Point(1), d = random.Point(1);
      const Vec3 dir = random.Point(1);
      const float r = random.Value(0.1f, 1.5f), angle = random.Value(2, 60);
      const bool sphere = scene.ObjectHitsSphere(1, 0, r, c);
      mismatches += sphere != still.ObjectHitsSphere(1, 0, r, place.Inverse(c));
      const bool box = scene.ObjectHitsBox(1, 0, c, a, b, d);
      mismatches += box != still.ObjectHitsBox(1, 0, place.Inverse(c), place.InverseDirection(a),
                                               place.InverseDirection(b), place.InverseDirection(d));
      const float ray = scene.ObjectRayDistance(1, 0, c, dir);
      const float stillRay = still.ObjectRayDistance(1, 0, place.Inverse(c), place.InverseDirection(dir));
      // The tolerance grows with the distance, since both answers are float.
      EXPECT_NEAR(ray, stillRay, 1e-3 * (1 + std::fabs(ray)));
      const float cone = scene.ObjectHitsCone(1, 0, c, dir, angle);
      mismatches += cone != still.ObjectHitsCone(1, 0, place.Inverse(c), place.InverseDirection(dir), angle);
      hits += sphere + box + (cone != 0.0f);
    }
  }
  // Each of the 2000 cases makes three yes-or-no checks, and more than 1000 of those 6000 must
  // hit, so the cases do not all miss.
  EXPECT_GT(hits, 1000);
  EXPECT_LE(mismatches, 2);  // only shapes touching to within float rounding may differ
}

TEST_F(ObjectCollisions, AScaledObjectIsHitWhereItIsDrawn) {
  AddTriangleMesh(scene.slots[0], {{4, -1, -1}, {4, 1, -1}, {4, 0, 1}});
  // The stored triangle at x = 4 is drawn at x = 8, and every query must answer for the drawn
  // place.
  SETSCALE(2, 2, 2);  // drawn at x = 8
  EXPECT_EQ(OBJECTHITSSPHERE(0, 0, 0.5, 8, 0, 0), 1.0);
  EXPECT_EQ(OBJECTHITSSPHERE(0, 0, 0.5, 2, 0, 0), 0.0);
  EXPECT_EQ(OBJECTHITSSPHERE(0, 0, 0.5, 4, 0, 0), 0.0);
  EXPECT_FLOAT_EQ(OBJECTRAYHIT(0, 0, 0, 0, 0, 1, 0, 0), 8.0f);  // in world units
  EXPECT_EQ(OBJECTHITSBOX(0, 0, 8, 0, 0, 1, 1, 1), 1.0);
  EXPECT_EQ(OBJECTHITSBOX(0, 0, 4, 0, 0, 1, 1, 1), 0.0);
  // The first cone looks along +x from the origin; the second starts at x = 6 and faces away,
  // towards -x.
  EXPECT_EQ(scene.ObjectHitsCone(0, 0, {0, 0, 0}, {1, 0, 0}, 5), 1.0f);
  EXPECT_EQ(scene.ObjectHitsCone(0, 0, {6, 0, 0}, {-1, 0, 0}, 30), 0.0f);
  SETSCALE(1, 3, 1);  // stretched along y: the corners at y = -3 and 3
  // At z = -0.9 the stretched triangle spans y from -2.85 to 2.85, so (4, -2.8, -0.9) lies on it.
  EXPECT_EQ(OBJECTHITSSPHERE(0, 0, 0.2, 4, -2.8, -0.9), 1.0);
  EXPECT_EQ(OBJECTHITSSPHERE(0, 0, 0.2, 4, 1.2, 0.9), 0.0);
  // The ray at y = 2.5, z = -0.9 meets the stretched triangle, which reaches 2.85 there, though
  // the unscaled one reaches only 0.95.
  EXPECT_FLOAT_EQ(OBJECTRAYHIT(0, 0, 0, 2.5, -0.9, 1, 0, 0), 4.0f);
}

TEST_F(ObjectCollisions, ATinyMeshScaledUpIsHitWhereItIsDrawn) {
  // Stored 2e-4 across (a bounding radius of 1.5e-4), drawn as (0, 0, 0),
  // (2, 0, 0), (0, 2, 0): its bounds must grow with it.
  AddTriangleMesh(scene.slots[0], {{0, 0, 0}, {2e-4f, 0, 0}, {0, 2e-4f, 0}});
  SETSCALE(10000, 10000, 10000);
  // (1.9, 0.05) lies inside the drawn triangle, since 1.9 + 0.05 < 2.
  EXPECT_EQ(OBJECTHITSSPHERE(0, 0, 0.3, 1.9, 0.05, 0), 1.0);
  EXPECT_EQ(OBJECTHITSBOX(0, 0, 1.9, 0.05, 0, 0.4, 0.4, 0.4), 1.0);
  EXPECT_EQ(scene.ObjectHitsCone(0, 0, {1.9f, 0.05f, 3}, {0, 0, -1}, 5), 1.0f);
  EXPECT_NEAR(OBJECTRAYHIT(0, 0, 1.9, 0.05, 3, 0, 0, -1), 3.0, 1e-5);
  // Beside its long edge (x + y = 2), 0.39 from it.
  EXPECT_EQ(OBJECTHITSSPHERE(0, 0, 0.3, 2.5, 0.05, 0), 0.0);
  EXPECT_EQ(OBJECTHITSBOX(0, 0, 2.5, 0.05, 0, 0.4, 0.4, 0.4), 0.0);
  EXPECT_EQ(scene.ObjectHitsCone(0, 0, {2.5f, 0.05f, 3}, {0, 0, -1}, 5), 0.0f);
}

TEST_F(ObjectCollisions, RaysFarFromTheOriginKeepTheirDirection) {
  struct Case {
    const char* name;
    std::vector<Vec3> triangle;
    Vec3 start, direction;
    double distance;
  };
  // Each start plus its direction lands on the triangle. The first reaches (6000, 2000, 0), so the
  // expected distance is the direction's length.
  const Case cases[] = {
      {"grazing a small triangle 6000 out",
       {{5999.5f, 2000, -0.5f}, {6000.5f, 2000, -0.5f}, {6000, 2000, 0.5f}},
       {4000.3f, 0.7f, 0},
       {1999.7f, 1999.3f, 0},
       std::hypot(1999.7, 1999.3)},
      {"from (4000, 4000, 4000) to the origin",
       {{-10, -10, 0}, {10, -10, 0}, {0, 10, 0}},
       {4000, 4000, 4000},
       {-1, -1, -1},
       4000 * std::sqrt(3.0)},
      {"from (1e5, 1e5, 1e5) to the origin",
       {{-10, -10, 0}, {10, -10, 0}, {0, 10, 0}},
       {1e5f, 1e5f, 1e5f},
       {-1, -1, -1},
       1e5 * std::sqrt(3.0)},
  };
  for (const Case& c : cases) {
    RecordingScene one;
    AddTriangleMesh(one.slots[0], c.triangle);
    // The tolerance is relative, 1e-5 of a distance in the thousands.
    EXPECT_NEAR(one.ObjectRayDistance(0, 0, c.start, c.direction), c.distance, 1e-5 * c.distance) << c.name;
  }
}

TEST_F(ObjectCollisions, EveryNonZeroRayDirectionCountsAsItsUnitDirection) {
  AddTriangleMesh(scene.slots[0], {{-1, -1, 1}, {1, -1, 1}, {0, 1, 1}});  // one unit ahead
  // The lengths run from ordinary values, through very small ones and a float subnormal (1e-40),
  // up to near the float maximum (3e38). Each must act as the unit direction (0, 0, 1).
  for (double length : {1.0, 0.01, 0.0004, 0.0003, 0.0001, 1e-20, 1e-40, 3e9, 3e38}) {
    EXPECT_FLOAT_EQ(OBJECTRAYHIT(0, 0, 0, 0, 0, 0, 0, length), 1.0f) << length;
    EXPECT_FLOAT_EQ(OBJECTRAYHIT(0, 0, 0, 0, 2, 0, 0, length), -1.0f) << length;
    EXPECT_EQ(scene.ObjectHitsCone(0, 0, {0, 0, 0}, {0, 0, static_cast<float>(length)}, 10), 1.0f) << length;
    EXPECT_EQ(scene.ObjectHitsCone(0, 0, {0, 0, 0}, {0, 0, -static_cast<float>(length)}, 10), 0.0f) << length;
  }
  EXPECT_EQ(OBJECTRAYHIT(0, 0, 0, 0, 0, 0, 0, 0), 0.0);  // no direction, no hit
  EXPECT_EQ(scene.ObjectHitsCone(0, 0, {0, 0, 0}, {0, 0, 0}, 10), 0.0f);
  EXPECT_EQ(OBJECTRAYHIT(0, 0, 0, 0, 0, 0, 0, 1e39), 0.0);  // an infinite one neither
  EXPECT_EQ(OBJECTRAYHIT(0, 0, 0, 0, 0, 0, NAN, 1), 0.0);
  engineSettings.debugMode = 1;
  OBJECTRAYHIT(0, 0, 0, 0, 0, 0, 0, 0.0002);
  ASSERT_EQ(scene.drawings.size(), 1u);
  EXPECT_EQ(scene.drawings[0].points[1], (Vec3{0, 0, 1}));  // to the hit
}

// The object placed by a matrix, its triangles carried into world space in
// double precision, and the shapes tested there: the distance of a sphere's
// centre, the separating axes of a box, each triangle's ray crossing and
// the least cone gap.
class WorldReference {
 public:
  // Each corner is widened to double and multiplied by the column-major matrix, translation
  // included.
  WorldReference(const std::vector<Vec3>& corners, const float* m) {
    for (const Vec3& p : corners) {
      const V q = Of(p);
      world_.push_back({m[0] * q.x + m[4] * q.y + m[8] * q.z + m[12], m[1] * q.x + m[5] * q.y + m[9] * q.z + m[13],
                        m[2] * q.x + m[6] * q.y + m[10] * q.z + m[14]});
    }
  }
  // The distance from c to the nearest triangle and that triangle's longest edge.
  double Distance(V c, double* edge) const {
    // Reports the nearest triangle's longest edge as well, which the sphere test uses to widen its
    // band of cases too close to call.
    double best = 1e300;
    for (size_t i = 0; i < world_.size(); i += 3) {
      const V* t = &world_[i];
      const double d = Length(c - ClosestOnTriangle(c, t[0], t[1], t[2]));
      if (d < best) {
        best = d;
        *edge = std::max({Length(t[1] - t[0]), Length(t[2] - t[1]), Length(t[0] - t[2])});
      }
    }
    return best;
  }
  // The widest gap between the box and a triangle along one of the
  // separating axes (normalised): above 0 apart, below 0 overlapping.
  double BoxGap(V c, const V (&a)[3]) const {
    double least = 1e300;
    for (size_t i = 0; i < world_.size(); i += 3) {
      const V* t = &world_[i];
      // These are the separating axis candidates: the box's three axes, the triangle's normal, and
      // the nine cross products of box axes with triangle edges.
      const V e[3] = {t[1] - t[0], t[2] - t[1], t[0] - t[2]};
      std::vector<V> axes = {a[0], a[1], a[2], CrossD(e[0], e[1])};
      for (const V& h : a)
        for (const V& edge : e) axes.push_back(CrossD(h, edge));
      double widest = -1e300;
      for (const V& axis : axes) {
        const double length = Length(axis);
        // An axis of near-zero length comes from parallel vectors and can separate nothing.
        if (length < 1e-9) continue;
        const V n = axis * (1 / length);
        // reach is half the box's extent along n. The two differences below are the space on
        // either side between the box's interval and the triangle's.
        const double reach = std::fabs(Dot(a[0], n)) + std::fabs(Dot(a[1], n)) + std::fabs(Dot(a[2], n));
        const double k = Dot(c, n);
        const double q0 = Dot(t[0], n), q1 = Dot(t[1], n), q2 = Dot(t[2], n);
        widest = std::max({widest, std::min({q0, q1, q2}) - (k + reach), (k - reach) - std::max({q0, q1, q2})});
      }
      // A triangle is apart when any axis shows a positive gap; the box meets the mesh when the
      // least of these is negative.
      least = std::min(least, widest);
    }
    return least;
  }
  // The ray's answer (the nearest positive distance, else the negative
  // nearest 0, else 0); false when a crossing lies too near an edge to say.
  bool Ray(V start, V unit, double* distance) const {
    double front = 0, behind = 0;
    for (size_t i = 0; i < world_.size(); i += 3) {
      const V* t = &world_[i];
      const V e1 = t[1] - t[0], e2 = t[2] - t[0], h = CrossD(unit, e2);
      const double det = Dot(e1, h);
      // A ray parallel to the plane, or nearly so, never crosses this triangle.
      if (std::fabs(det) < 1e-9) continue;
      const V s = start - t[0], q = CrossD(s, e1);
      const double u = Dot(s, h) / det, v = Dot(unit, q) / det, d = Dot(e2, q) / det;
      const double edge = std::min({u, v, 1 - u - v});
      // A crossing within 1e-4 of an edge, measured in barycentric terms, could fall either way in
      // float, so the whole case is declined.
      if (std::fabs(edge) < 1e-4) return false;
      if (edge < 0) continue;
      if (d > 0 && (front == 0 || d < front)) front = d;
      if (d < 0 && (behind == 0 || d > behind)) behind = d;
    }
    *distance = front > 0 ? front : behind;
    return true;
  }
  // cs is a cosine computed by the caller. The least gap over all triangles is negative when the
  // cone meets one of them.
  double ConeGap(V apex, V unit, double cs) const {
    double least = 1e300;
    for (size_t i = 0; i < world_.size(); i += 3) least = std::min(least, LeastConeGap(&world_[i], apex, unit, cs));
    return least;
  }

 private:
  std::vector<V> world_;
};

TEST_F(ObjectCollisions, PlacedObjectsAnswerForTheMeshAsDrawn) {
  Shapes random(31);
  const std::vector<Vec3> soup = random.Soup(30);
  AddTriangleMesh(scene.slots[1], soup);
  // The matrix is column-major and shears y and z into x and y, then translates by (1, 2, 3).
  const float shear[16] = {1, 0, 0, 0, 0.5f, 1, 0, 0, 0, -0.3f, 1, 0, 1, 2, 3, 1};
  const std::pair<const char*, std::function<void()>> placements[] = {
      {"uniform scale", [] { SETSCALE(2, 2, 2); }},
      {"scale and rotation", [] {
         SETPOSITION(1, -2, 0.5);
         ADDROTATION(30, 1, 1, 0);
         SETSCALE(3, 1, 0.5);  // a reset: the scale alone
         ADDROTATION(-50, 0.2, 1, 0.4);
       }},
      {"a stretched parent and a turned child", [] {
         SETSCALE(10, 1, 1);
         PUSHTRANSFORM();
         ADDROTATION(45, 0, 0, 1);
       }},
      {"a mirror", [] { SETSCALE(-2, 1, 1.5); }},
      {"a sheared user matrix", [&] {
         scene.AddUserMatrix(shear);
         ADDROTATION(70, 0, 1, 0);
         scene.levels[scene.currentLevel].scale[0] = 0.5f;
       }},
  };
  for (const auto& [name, place] : placements) {
    // Popping until it fails leaves only the base level before each placement is applied.
    while (scene.PopTransformLevel()) {
    }
    place();
    scene.ComposeObjectMatrix();
    const WorldReference world(soup, scene.levels[scene.currentLevel].matrix);
    const MeshFrame& frame = scene.slots[1].meshes[0].frames[0];
    // The random shapes are centred on the placed bounding sphere, so they fall near the drawn
    // mesh.
    const Vec3 middle = PlaceSphere(frame.centre, frame.radius, scene.levels[scene.currentLevel].matrix).centre;
    int hits[4] = {}, misses[4] = {};
    for (int k = 0; k < 300; ++k) {
      SCOPED_TRACE(::testing::Message() << name << ", case " << k);
      const Vec3 c = middle + random.Point(5), a = random.Point(1), b = random.Point(1), d = random.Point(1);
      const Vec3 dir = random.Point(1);
      const float r = random.Value(0.1f, 2), angle = random.Value(2, 60);
      double edge = 0;
      const double distance = world.Distance(Of(c), &edge);
      // The sphere's inside test takes points within 1% of an edge outside it.
      if (distance < r * (1 - 1e-4) || distance > r + 0.01 * edge + 1e-4) {
        const bool expected = distance < r;
        EXPECT_EQ(scene.ObjectHitsSphere(1, 0, r, c), expected) << "sphere";
        ++(expected ? hits : misses)[0];
      }
      const double gap = world.BoxGap(Of(c), {Of(a), Of(b), Of(d)});
      // A box within 1e-4 of touching is too close to call.
      if (std::fabs(gap) > 1e-4) {
        EXPECT_EQ(scene.ObjectHitsBox(1, 0, c, a, b, d), gap < 0) << "box";
        ++(gap < 0 ? hits : misses)[1];
      }
      // A direction under 0.05 long is skipped, since the reference divides by its length.
      if (Length(Of(dir)) < 0.05) continue;
      const V unit = Of(dir) * (1 / Length(Of(dir)));
      double ray = 0;
      if (world.Ray(Of(c), unit, &ray)) {
        EXPECT_NEAR(scene.ObjectRayDistance(1, 0, c, dir), ray, 1e-4 * (1 + std::fabs(ray))) << "ray";
        ++(ray != 0 ? hits : misses)[2];
      }
      // The angle is in degrees.
      const double cone = world.ConeGap(Of(c), unit, std::cos(angle * M_PI / 180));
      if (std::fabs(cone) > 1e-4) {
        EXPECT_EQ(scene.ObjectHitsCone(1, 0, c, dir, angle), cone < 0 ? 1.0f : 0.0f) << "cone";
        ++(cone < 0 ? hits : misses)[3];
      }
      // The test stops at the first failure rather than repeating it for the remaining cases.
      if (HasFailure()) return;
    }
    // Every placement must show more than 20 of each outcome for all four queries, so none of them
    // passes by always answering the same.
    for (int kind = 0; kind < 4; ++kind) {
      EXPECT_GT(hits[kind], 20) << name << " " << kind;
      EXPECT_GT(misses[kind], 20) << name << " " << kind;
    }
  }
}

TEST_F(ObjectCollisions, ConesMeetTheObjectWhereItIsAndAreRejectedSoundly) {
  AddTriangleMesh(scene.slots[0], {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}});
  scene.levels[0].translation[0] = 10;
  scene.levels[0].composed = 0;
  // The object moved 10 along x; the axis is long.
  EXPECT_EQ(scene.ObjectHitsCone(0, 0, {10, 0, 5}, {0, 0, -3}, 10), 1.0f);
  // An apex above the unmoved place finds nothing, as the object now lies at x = 10.
  EXPECT_EQ(scene.ObjectHitsCone(0, 0, {0, 0, 5}, {0, 0, -3}, 10), 0.0f);
  EXPECT_EQ(scene.ObjectHitsCone(0, 0, {10, 0, 5}, {0, 0, 3}, 10), 0.0f);  // pointing away
  EXPECT_EQ(scene.ObjectHitsCone(0, 0, {10, 0, 5}, {0, 0, 0}, 10), 0.0f);  // no axis

  // A wide cone reaching a triangle whose bounding sphere lies behind the apex.
  scene.PopTransformLevel();
  // The point nearest the +x axis, (2, 10, 0), lies atan(10 / 2) ≈ 78.7 degrees off it, between 75
  // and 80. The angle is therefore measured from the axis.
  AddTriangleMesh(scene.slots[1], {{-8, 10, 0}, {2, 10, 0.5f}, {2, 10, -0.5f}});
  EXPECT_EQ(scene.ObjectHitsCone(1, 0, {0, 0, 0}, {1, 0, 0}, 80), 1.0f);
  EXPECT_EQ(scene.ObjectHitsCone(1, 0, {0, 0, 0}, {1, 0, 0}, 75), 0.0f);
}

}  // namespace
