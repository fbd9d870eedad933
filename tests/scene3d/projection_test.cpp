/*
 * Tests the point projection helpers against a 320 × 240 viewport, and the triangle subdivision
 * used to draw the debug sphere. ProjectPoint sends object coordinates through modelview and
 * projection to window coordinates, with y counted from the top and depth from 0 to 1.
 * UnprojectPoint takes y counted from the bottom, so the round-trip test flips y between the two
 * calls. Singular matrices make ProjectPoint fail without touching its outputs, while
 * UnprojectPoint falls back to plain device coordinates. DrawSubdividedTriangle reports each final
 * triangle to a LineLoopSink, which LoopRecorder collects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "scene3d/projection.h"

namespace {

const ViewportBox kScreen{0, 0, 320, 240};
// Column-major 4 × 4 identity, laid out like the perspective matrix below.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST(Projection, IdentityMatricesMapTheCubeOntoTheViewport) {
  float x = 0, y = 0, z = 0;
  ASSERT_TRUE(ProjectPoint(kScreen, kIdentity, kIdentity, 0, 0, 0, &x, &y, &z));
  // x = (0 + 1) / 2 × 320 = 160 and depth = (0 + 1) / 2 = 0.5.
  EXPECT_EQ(x, 160);
  EXPECT_EQ(y, 120);
  EXPECT_EQ(z, 0.5f);
  ASSERT_TRUE(ProjectPoint(kScreen, kIdentity, kIdentity, 1, 1, 1, &x, &y, &z));
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 0);  // counted from the top, against the height
  EXPECT_EQ(z, 1);
  ASSERT_TRUE(UnprojectPoint(kScreen, kIdentity, kIdentity, 160, 120, 0.5f, &x, &y, &z));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(z, 0);
  // Unprojecting counts y from the bottom, so 240 maps back to y = 1.
  ASSERT_TRUE(UnprojectPoint(kScreen, kIdentity, kIdentity, 320, 240, 1, &x, &y, &z));
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1);
  EXPECT_EQ(z, 1);
  const ViewportBox offset{10, 20, 100, 50};
  ASSERT_TRUE(ProjectPoint(offset, kIdentity, kIdentity, -1, -1, -1, &x, &y, &z));
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 30);  // 50 - (20 + 0)
}

TEST(Projection, SingularMatricesFailOrStandInTheIdentity) {
  float noW[16];
  std::copy(kIdentity, kIdentity + 16, noW);
  noW[15] = 0;  // the fourth row all zero
  float x = 7, y = 8, z = 9;
  EXPECT_FALSE(ProjectPoint(kScreen, noW, kIdentity, 1, 2, 3, &x, &y, &z));
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 8);
  EXPECT_EQ(z, 9);
  // With no inverse, the window point only becomes device coordinates: 320 / 320 × 2 − 1 = 1, 0
  // gives −1, and depth 1 gives 1.
  ASSERT_TRUE(UnprojectPoint(kScreen, noW, kIdentity, 320, 0, 1, &x, &y, &z));
  EXPECT_EQ(x, 1);  // the normalised device coordinates themselves
  EXPECT_EQ(y, -1);
  EXPECT_EQ(z, 1);
  const float zero[16] = {};
  ASSERT_TRUE(UnprojectPoint(kScreen, kIdentity, zero, 160, 120, 0.5f, &x, &y, &z));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(z, 0);
  // A matrix that sends the point to infinity: out w of 0.
  float flat[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1};
  x = 7;
  // x is reset to 7 to show that a failed unproject leaves its outputs as they were.
  EXPECT_FALSE(UnprojectPoint(kScreen, flat, kIdentity, 160, 120, 1, &x, &y, &z));
  EXPECT_EQ(x, 7);
  // A zero-width viewport cannot be unprojected.
  EXPECT_FALSE(UnprojectPoint({0, 0, 0, 240}, kIdentity, kIdentity, 1, 1, 1, &x, &y, &z));
}

TEST(Projection, UnprojectingAProjectedPointGivesItBack) {
  // A perspective projection (fov 60, 4:3, near 1, far 100) and a camera
  // turned and moved.
  const float f = 1.0f / std::tan(static_cast<float>(M_PI) / 6);
  // Column-major perspective: -101/99 is -(far + near)/(far - near) and -200/99 is
  // -2·far·near/(far - near) for near 1 and far 100.
  const float projection[16] = {f / (4.0f / 3), 0, 0, 0, 0, f, 0, 0, 0, 0, -101.0f / 99, -1, 0, 0, -200.0f / 99, 0};
  const float c = std::cos(0.3f), s = std::sin(0.3f);
  // Turns 0.3 radians about y and moves by (1, -2, -10), so points sampled in [-3, 3] stay in
  // front of the camera and between the clip planes.
  const float modelview[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 1, -2, -10, 1};
  // The fixed seed makes every run try the same 200 points.
  std::mt19937 engine(1);
  std::uniform_real_distribution<float> value(-3, 3);
  for (int i = 0; i < 200; ++i) {
    const float p[3] = {value(engine), value(engine), value(engine)};
    float wx, wy, wz, x, y, z;
    ASSERT_TRUE(ProjectPoint(kScreen, projection, modelview, p[0], p[1], p[2], &wx, &wy, &wz));
    // ProjectPoint counts y from the top, UnprojectPoint from the bottom.
    ASSERT_TRUE(UnprojectPoint(kScreen, projection, modelview, wx, 240 - wy, wz, &x, &y, &z));
    EXPECT_NEAR(x, p[0], 2e-3);
    EXPECT_NEAR(y, p[1], 2e-3);
    EXPECT_NEAR(z, p[2], 2e-3);
  }
}

class LoopRecorder : public LineLoopSink {
 public:
  // Records each triangle's three corners in call order.
  void LineLoop(Vec3 a, Vec3 b, Vec3 c) override { loops.push_back({a, b, c}); }
  std::vector<std::array<Vec3, 3>> loops;
};

TEST(Projection, SubdividedTrianglesDrawFourTimesAsManyLoopsADepth) {
  const Vec3 a{1, 0, 0}, b{0, 1, 0}, c{0, 0, 1}, centre{5, 5, 5};
  // Each depth splits every triangle in four, so depth 2 gives 4² = 16, and a negative depth draws
  // the triangle as given.
  for (const auto& [depth, loops] : std::initializer_list<std::pair<int, int>>{{0, 1}, {1, 4}, {2, 16}, {-3, 1}}) {
    LoopRecorder sink;
    DrawSubdividedTriangle(centre, 2, a, b, c, depth, sink);
    EXPECT_EQ(sink.loops.size(), static_cast<size_t>(loops)) << depth;
  }
  LoopRecorder one;
  DrawSubdividedTriangle(centre, 2, a, b, c, 1, one);
  const float h = 2 / std::sqrt(2.0f);
  // Loop 3 is the middle triangle: (½, ½, 0) normalised is (1/√2, 1/√2, 0), and times radius 2
  // that gives h on x and y.
  const std::array<Vec3, 3>& middle = one.loops[3];
  EXPECT_NEAR(middle[0].x, 5 + h, 1e-5);  // the normalised midpoint of a and b
  EXPECT_NEAR(middle[0].y, 5 + h, 1e-5);
  EXPECT_NEAR(middle[0].z, 5, 1e-5);
  // The first loop keeps corner a, placed at centre + 2 × a = (7, 5, 5).
  EXPECT_EQ(one.loops[0][0], (Vec3{7, 5, 5}));
  // The debug sphere's 20 faces at depth 1: 80 loops on the sphere.
  LoopRecorder sphere;
  for (const auto& face : kIcosahedronFaces) {
    DrawSubdividedTriangle({0, 0, 0}, 3, kIcosahedronVertices[face[0]], kIcosahedronVertices[face[1]],
                           kIcosahedronVertices[face[2]], 1, sphere);
  }
  // 20 faces × 4 = 80, and every corner must lie at radius 3 from the origin.
  ASSERT_EQ(sphere.loops.size(), 80u);
  for (const auto& loop : sphere.loops)
    for (const Vec3& p : loop) EXPECT_NEAR(std::sqrt(LengthSquared(p)), 3, 1e-5);
}

}  // namespace
