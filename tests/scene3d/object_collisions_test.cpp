#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/engine_settings.h"
#include "scene3d/collision_commands.h"
#include "tests/scene3d/support/recording_scene.h"
#include "tests/scene3d/support/triangle_meshes.h"

namespace {

class ObjectCollisions : public ::testing::Test {
 protected:
  void SetUp() override { engineSettings.scene3d = &scene; }
  void TearDown() override {
    engineSettings.scene3d = nullptr;
    engineSettings.debugMode = 0;
  }
  RecordingScene scene;
};

TEST_F(ObjectCollisions, ABoxOverACubesCornerHits) {
  AddTriangleMesh(scene.slots[3], CubeCorners());
  EXPECT_EQ(OBJECTHITSBOX(3, 0, 1.5, 1.5, 1.5, 2, 2, 2), 1.0);
  EXPECT_EQ(OBJECTHITSBOX(3, 0, 2.1, 2.1, 2.1, 2, 2, 2), 0.0);
  EXPECT_EQ(OBJECTHITSBOX(3, 0, 0, 0, 0, 0.5, 0.5, 0.5), 0.0);  // wholly inside: no face met
  EXPECT_EQ(OBJECTHITSBOX(3, 1, 1.5, 1.5, 1.5, 2, 2, 2), 0.0);  // no frame 1
  EXPECT_EQ(OBJECTHITSBOX(4096, 0, 1.5, 1.5, 1.5, 2, 2, 2), 0.0);
}

TEST_F(ObjectCollisions, SpheresRaysAndFramesOfTheParts) {
  MeshObjectX& cube = AddTriangleMesh(scene.slots[0], CubeCorners(), 2);
  EXPECT_EQ(OBJECTHITSSPHERE(0, 0, 0.5, 0, 0, 1.4), 1.0);
  EXPECT_EQ(OBJECTHITSSPHERE(0, 0, 0.5, 0, 0, 1.6), 0.0);
  EXPECT_EQ(OBJECTHITSSPHERE(0, 1, 0.5, 1, 0, 1.4), 1.0);  // frame 1 lies one unit along x
  EXPECT_EQ(OBJECTHITSSPHERE(0, 2, 0.5, 0, 0, 1.4), 0.0);
  EXPECT_EQ(OBJECTHITSSPHERE(0, -1, 0.5, 0, 0, 1.4), 0.0);
  EXPECT_TRUE(scene.MeshHitsSphere(cube, 0, 0.1f, {-1, -1, -1}));  // the first vertex

  // A ray from inside hits in front and behind: the positive distance wins;
  // from outside, pointing away, only behind.
  EXPECT_FLOAT_EQ(OBJECTRAYHIT(0, 0, 0, 0, 0.5, 0, 0, 2), 0.5f);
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
  EXPECT_EQ(d[2].points[1], (Vec3{1, 0, 0}));
  EXPECT_EQ(d[2].points[2], (Vec3{0, 2, 0}));
  EXPECT_EQ(d[2].points[3], (Vec3{0, 0, 3}));
  EXPECT_EQ(d[3].kind, "line");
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

// Rigid placement p -> R p + t (R by columns), and its inverse in double
// precision.
struct Placement {
  double r[9];
  double t[3];
  Vec3 InverseDirection(Vec3 v) const {
    const double d[3] = {v.x, v.y, v.z};
    return {float(r[0] * d[0] + r[1] * d[1] + r[2] * d[2]), float(r[3] * d[0] + r[4] * d[1] + r[5] * d[2]),
            float(r[6] * d[0] + r[7] * d[1] + r[8] * d[2])};
  }
  Vec3 Inverse(Vec3 p) const {
    const double d[3] = {p.x - t[0], p.y - t[1], p.z - t[2]};
    return {float(r[0] * d[0] + r[1] * d[1] + r[2] * d[2]), float(r[3] * d[0] + r[4] * d[1] + r[5] * d[2]),
            float(r[6] * d[0] + r[7] * d[1] + r[8] * d[2])};
  }
};

TEST_F(ObjectCollisions, APlacedObjectAnswersAsTheStillOneAgainstTheMovedShape) {
  std::mt19937 engine(99);
  auto value = [&](float low, float high) { return std::uniform_real_distribution<float>(low, high)(engine); };
  auto point = [&](float range) { return Vec3{value(-range, range), value(-range, range), value(-range, range)}; };
  std::vector<Vec3> soup;
  for (int i = 0; i < 60; ++i) soup.push_back(point(2));
  AddTriangleMesh(scene.slots[1], soup);
  RecordingScene still;
  AddTriangleMesh(still.slots[1], soup);
  int hits = 0, mismatches = 0;
  for (int i = 0; i < 400; ++i) {
    scene.PopTransformLevel();
    scene.AddRotation(value(-180, 180), value(-1, 1), value(-1, 1), value(-1, 1));
    scene.AddRotation(value(-180, 180), 0, 0, 1);
    scene.levels[0].translation[0] = value(-3, 3);
    scene.levels[0].translation[1] = value(-3, 3);
    scene.ComposeObjectMatrix();
    const float* m = scene.levels[0].matrix;
    Placement place{{m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]}, {m[12], m[13], m[14]}};
    for (int k = 0; k < 5; ++k) {
      const Vec3 c = point(4), a = point(1), b = point(1), d = point(1), dir = point(1);
      const float r = value(0.1f, 1.5f), angle = value(2, 60);
      const bool sphere = scene.ObjectHitsSphere(1, 0, r, c);
      mismatches += sphere != still.ObjectHitsSphere(1, 0, r, place.Inverse(c));
      const bool box = scene.ObjectHitsBox(1, 0, c, a, b, d);
      mismatches += box != still.ObjectHitsBox(1, 0, place.Inverse(c), place.InverseDirection(a),
                                               place.InverseDirection(b), place.InverseDirection(d));
      const float ray = scene.ObjectRayDistance(1, 0, c, dir);
      const float stillRay = still.ObjectRayDistance(1, 0, place.Inverse(c), place.InverseDirection(dir));
      EXPECT_NEAR(ray, stillRay, 1e-3 * (1 + std::fabs(ray)));
      const float cone = scene.ObjectHitsCone(1, 0, c, dir, angle);
      mismatches += cone != still.ObjectHitsCone(1, 0, place.Inverse(c), place.InverseDirection(dir), angle);
      hits += sphere + box + (cone != 0.0f);
    }
  }
  EXPECT_GT(hits, 1000);
  EXPECT_LE(mismatches, 2);  // only shapes touching to within float rounding may differ
}

TEST_F(ObjectCollisions, AScaleInThePlacementIsAppliedAgain) {
  AddTriangleMesh(scene.slots[0], {{4, -1, -1}, {4, 1, -1}, {4, 0, 1}});
  scene.levels[0].scale[0] = scene.levels[0].scale[1] = scene.levels[0].scale[2] = 2;
  scene.levels[0].composed = 0;
  // World (2, 0, 0) is carried to 2 * (2, 0, 0), on the triangle; the radius keeps its length.
  EXPECT_EQ(OBJECTHITSSPHERE(0, 0, 0.5, 2, 0, 0), 1.0);
  EXPECT_EQ(OBJECTHITSSPHERE(0, 0, 0.5, 4, 0, 0), 0.0);
}

TEST_F(ObjectCollisions, ConesAreCarriedIntoTheMeshAndRejectedSoundly) {
  AddTriangleMesh(scene.slots[0], {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}});
  scene.levels[0].translation[0] = 10;
  scene.levels[0].composed = 0;
  // The apex and the (long) axis are carried with the object.
  EXPECT_EQ(scene.ObjectHitsCone(0, 0, {10, 0, 5}, {0, 0, -3}, 10), 1.0f);
  EXPECT_EQ(scene.ObjectHitsCone(0, 0, {0, 0, 5}, {0, 0, -3}, 10), 0.0f);
  EXPECT_EQ(scene.ObjectHitsCone(0, 0, {10, 0, 5}, {0, 0, 3}, 10), 0.0f);  // pointing away
  EXPECT_EQ(scene.ObjectHitsCone(0, 0, {10, 0, 5}, {0, 0, 0}, 10), 0.0f);  // no axis

  // A wide cone reaching a triangle whose bounding sphere lies behind the apex.
  scene.PopTransformLevel();
  AddTriangleMesh(scene.slots[1], {{-8, 10, 0}, {2, 10, 0.5f}, {2, 10, -0.5f}});
  EXPECT_EQ(scene.ObjectHitsCone(1, 0, {0, 0, 0}, {1, 0, 0}, 80), 1.0f);
  EXPECT_EQ(scene.ObjectHitsCone(1, 0, {0, 0, 0}, {1, 0, 0}, 75), 0.0f);
}

}  // namespace
