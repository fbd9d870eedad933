// The camera's and the mesh drawing's arithmetic without GL: tangents,
// look-at, frustum planes, the frames a draw blends, culling and the
// working vertices.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

#include "scene3d/camera_maths.h"
#include "scene3d/drawn_frames.h"
#include "scene3d/placed_sphere.h"
#include "tests/scene3d/support/triangle_meshes.h"

namespace {

float Identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST(CameraMaths, TheProjectionTangentIsThePolynomial) {
  EXPECT_NEAR(HalfAngleTangent(45.0f), 0.41421f, 2e-5f);
  EXPECT_NEAR(HalfAngleTangent(-60.0f), 0.57735f, 2e-5f);  // orthographic scenes take |fov|
  EXPECT_LT(HalfAngleTangent(170.0f), std::tan(85.0 * M_PI / 180.0) * 0.7);  // well below past 60 degrees
  EXPECT_NEAR(OutlineTangentOf(45.0f), 1.19175f, 1e-5f);
  EXPECT_NEAR(OutlineTangentOf(88.0f), 57.29f, 0.01f);
  EXPECT_EQ(OutlineTangentOf(84.0f), OutlineTangentOf(1000.0f));
}

TEST(CameraMaths, LookAtRotatesTheTargetOntoMinusZ) {
  float m[16];
  LookAtRotation({0, 0, 10}, {0, 0, 0}, {0, 1, 0}, m);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], Identity[i]) << i;
  LookAtRotation({0, 0, 0}, {10, 0, 0}, {0, 1, 0}, m);
  // Looking along +x: x maps to -z.
  EXPECT_NEAR(m[2], -1.0f, 1e-6f);
  EXPECT_NEAR(m[4 * 1 + 1], 1.0f, 1e-6f);
  // Looking along the up vector: no side vector, zero rows, nothing fails.
  LookAtRotation({0, 0, 0}, {0, 5, 0}, {0, 1, 0}, m);
  for (int i = 0; i < 16; ++i) EXPECT_TRUE(std::isfinite(m[i])) << i;
  EXPECT_EQ(m[0], 0.0f);
  EXPECT_EQ(m[4], 0.0f);
}

TEST(CameraMaths, PlanesOfAnOrthographicBoxAndSpheresAgainstThem) {
  // glOrtho(-2, 2, -1, 1, 1, 9): x within 2, y within 1, z from -1 to -9.
  float p[16] = {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -0.25f, 0, 0, 0, -1.25f, 1};
  float planes[kFrustumPlaneCount][4];
  FrustumPlanesOf(p, Identity, planes);
  const float expected[kFrustumPlaneCount][4] = {{-1, 0, 0, 2}, {1, 0, 0, 2}, {0, 1, 0, 1},
                                                 {0, -1, 0, 1}, {0, 0, 1, 9}, {0, 0, -1, -1}};
  for (int i = 0; i < kFrustumPlaneCount; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(planes[i][j], expected[i][j], 1e-6f) << i << "," << j;
  }
  EXPECT_TRUE(SphereInPlanes(planes, {0, 0, -5}, 0.1f));
  EXPECT_TRUE(SphereInPlanes(planes, {2.5f, 0, -5}, 0.6f));
  EXPECT_FALSE(SphereInPlanes(planes, {2.5f, 0, -5}, 0.5f));  // exactly -r outside: out
  EXPECT_FALSE(SphereInPlanes(planes, {0, 0, 1}, 1.0f));
}

TEST(DrawnFrames, FramesAndWeightsOfTheDrawCommands) {
  struct Case {
    int32_t a, b;
    float weight;
    bool interpolate;
    int32_t from, to;
    float w;
  } cases[] = {
      {0, 4, 0.5f, true, 3, 2, 1.0f},    // exactly frame 2
      {0, 4, 0.6f, true, 3, 2, 0.6f},    // 0.4 x frame 3 + 0.6 x frame 2: position 2.4
      {5, 2, 0.0f, true, 5, 6, 0.0f},    // frame 5 (the to frame held to the last)
      {5, 2, 1.25f, true, 4, 5, 0.25f},  // as weight 0.25: position 4.25
      {3, 3, 0.7f, true, 3, 3, 0.0f},
      {1, 4, 0.0f, false, 1, 4, 0.0f},
      {1, 4, 1.0f, false, 1, 4, 1.0f},
      {1, 4, 1.5f, false, 1, 4, 1.5f},  // extrapolates
      {-3, -3, 0.0f, false, 0, 0, 0.0f},
      {99, 99, 0.0f, false, 6, 6, 0.0f},
      {INT32_MIN, INT32_MAX, 0.5f, true, 1, 0, 1.5f},  // at -0.5: no wrap on the way
  };
  for (const Case& c : cases) {
    const DrawnFrames f = ChooseDrawnFrames(7, c.a, c.b, c.weight, c.interpolate);
    EXPECT_EQ(f.from, c.from) << c.a << " " << c.b << " " << c.weight;
    EXPECT_EQ(f.to, c.to) << c.a << " " << c.b << " " << c.weight;
    EXPECT_NEAR(f.weight, c.w, 1e-6f) << c.a << " " << c.b << " " << c.weight;
  }
  EXPECT_EQ(ChooseDrawnFrames(7, 0, 4, NAN, true).weight, 1.0f);  // NaN as 0: position 0
}

// Planes of the box x, y in -1..1, z in -1..-9 (see above).
struct Box {
  float planes[kFrustumPlaneCount][4];
  Box() {
    float p[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -0.25f, 0, 0, 0, -1.25f, 1};
    FrustumPlanesOf(p, Identity, planes);
  }
};

TEST(DrawnFrames, CullingStretchesTheRadiusAndTestsTheFramesDrawn) {
  const Box box;
  ObjectSlot slot;
  // Frame f: a unit cube moved f along x.
  MeshObjectX& mesh = AddTriangleMesh(slot, CubeCorners(), 5);
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, -5, 1};  // 3 to the right
  const float r = mesh.frames[0].radius;  // sqrt 3
  EXPECT_TRUE(DrawIsCulled(mesh, {0, 0, 0.0f}, m, box.planes)) << r;
  // Scaled (10, 1, 1): the stretched sphere reaches back into view; scaled
  // (1, 1, 10), it is stretched along the plane and stays out.
  float stretched[16] = {10, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, -5, 1};
  EXPECT_FALSE(DrawIsCulled(mesh, {0, 0, 0.0f}, stretched, box.planes));
  float along[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 10, 0, 3, 0, -5, 1};
  EXPECT_TRUE(DrawIsCulled(mesh, {0, 0, 0.0f}, along, box.planes));
  // Shown at -4: frame 0 lies 1 - 4 + sqrt 3 short of the right plane...
  float left[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -4, 0, -5, 1};
  EXPECT_TRUE(DrawIsCulled(mesh, {0, 4, 0.0f}, left, box.planes));   // one frame: from
  EXPECT_FALSE(DrawIsCulled(mesh, {4, 0, 0.0f}, left, box.planes));  // frame 4 is in view
  // ...a blend is culled only when both frames are out on one side.
  EXPECT_FALSE(DrawIsCulled(mesh, {0, 4, 0.5f}, left, box.planes));
  EXPECT_TRUE(DrawIsCulled(mesh, {0, 1, 0.5f}, m, box.planes));
  // An extrapolated blend may land anywhere: never culled.
  EXPECT_FALSE(DrawIsCulled(mesh, {0, 1, 1.5f}, m, box.planes));
  EXPECT_FALSE(DrawIsCulled(mesh, {0, 1, -0.5f}, m, box.planes));
}

// Culling holds back only what drawing would clip whole: for any object
// matrix, w and a projective bottom row included, a culled frame has every
// corner on the outer side of one plane, taken as drawing takes it (the
// homogeneous point m (p, 1) against the plane, before the divide). Object
// matrices with w 4 place an object at a quarter of the distance their
// other columns say: culling must see it there.
TEST(DrawnFrames, CullingHoldsBackOnlyWhatEveryPlaneWouldClip) {
  const Box box;
  ObjectSlot slot;
  MeshObjectX& mesh = AddTriangleMesh(slot, CubeCorners());
  const GrowArray<MeshVertex>& corners = mesh.frames[0].triangles;
  // The cube (-1..1) at x 3.6 with w 4 is drawn at x 0.65..1.15, partly in
  // view; at x 6, at 1.25..1.75: out.
  const float quarter[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3.6f, 0, -20, 4};
  EXPECT_FALSE(DrawIsCulled(mesh, {0, 0, 0.0f}, quarter, box.planes));
  const float farther[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 6, 0, -20, 4};
  EXPECT_TRUE(DrawIsCulled(mesh, {0, 0, 0.0f}, farther, box.planes));

  std::mt19937 engine(38);
  std::uniform_real_distribution<float> block(-2, 2), shift(-12, 12), w(0.1f, 8), tilt(-0.3f, 0.3f);
  int32_t culled = 0;
  int32_t unsound = 0;
  for (int i = 0; i < 4000; ++i) {
    float m[16] = {};
    for (int k : {0, 1, 2, 4, 5, 6, 8, 9, 10}) m[k] = block(engine);
    for (int k : {12, 13, 14}) m[k] = shift(engine);
    m[15] = (i % 4 == 3 ? -1.0f : 1.0f) * w(engine);
    if (i % 2 == 1) {
      for (int k : {3, 7, 11}) m[k] = tilt(engine);
    }
    if (!DrawIsCulled(mesh, {0, 0, 0.0f}, m, box.planes)) continue;
    ++culled;
    bool clipped = false;
    for (int p = 0; p < kFrustumPlaneCount && !clipped; ++p) {
      const float* q = box.planes[p];
      clipped = true;
      for (int32_t c = 0; c < corners.count; ++c) {
        const MeshVertex& v = corners.items[c];
        double h[4];
        for (int r = 0; r < 4; ++r) h[r] = double{m[r]} * v.x + double{m[4 + r]} * v.y + double{m[8 + r]} * v.z + m[12 + r];
        const double side = q[0] * h[0] + q[1] * h[1] + q[2] * h[2] + q[3] * h[3];
        clipped = clipped && side <= 1e-4 * (std::fabs(h[0]) + std::fabs(h[1]) + std::fabs(h[2]) + std::fabs(h[3]));
      }
    }
    unsound += !clipped;
  }
  EXPECT_EQ(unsound, 0) << "of " << culled << " culled";
  EXPECT_GT(culled, 1000);
}

// The 3x3 block of m times v.
Vec3 Stretched(const float* m, Vec3 v) {
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
          m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

TEST(PlacedSphere, TheStretchBoundHoldsInEveryDirection) {
  EXPECT_EQ(StretchBound(Identity), 1.0f);
  const float axes[16] = {3, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0.5f, 0, 7, 8, 9, 1};
  EXPECT_FLOAT_EQ(StretchBound(axes), 3.0f);
  const float c = std::cos(0.3f), s = std::sin(0.3f);
  const float turn[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_NEAR(StretchBound(turn), 1.0f, 1e-6f);
  // Stretched (10, 1, 1) after a turn of 45 degrees about z: the longest
  // column is only 7.1 long, but (1, 1, 0) / sqrt 2 comes out 10 long.
  const float h = std::sqrt(0.5f);
  const float needle[16] = {10 * h, h, 0, 0, -10 * h, h, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  EXPECT_NEAR(StretchBound(needle), 10.0f, 1e-5f);
  const PlacedSphere placed = PlaceSphere(std::array<float, 3>{1, 1, 0}.data(), 2, needle);
  EXPECT_NEAR(placed.radius, 20.0f, 1e-4f);
  EXPECT_NEAR(placed.centre.x, 0.0f, 1e-6f);
  EXPECT_NEAR(placed.centre.y, 2 * h, 1e-6f);

  std::mt19937 engine(5);
  std::uniform_real_distribution<float> value(-3, 3);
  for (int i = 0; i < 2000; ++i) {
    float m[16] = {};
    for (int k : {0, 1, 2, 4, 5, 6, 8, 9, 10}) m[k] = value(engine);
    const float bound = StretchBound(m);
    for (int k = 0; k < 20; ++k) {
      const Vec3 v = Normalised({value(engine), value(engine), value(engine)});
      EXPECT_LE(std::sqrt(LengthSquared(Stretched(m, v))), bound * (1 + 1e-6f)) << i;
    }
    if (HasFailure()) return;
  }
}

TEST(DrawnFrames, WorkingVerticesBlendAndTakeTheOffsetOnce) {
  ObjectSlot slot;
  MeshObjectX& mesh = AddTriangleMesh(slot, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 3);
  for (int32_t f = 0; f < 3; ++f) {
    for (MeshVertex& v : mesh.frames[f].triangles) {
      v.u = 0.25f;
      v.v = -0.5f;
      v.nx = static_cast<float>(f);
    }
  }
  ASSERT_TRUE(mesh.PrepareWorkVertices());
  RefreshWorkVertices(mesh, {2, 1, 0.0f}, 0.0f, 0.0f);
  EXPECT_EQ(mesh.workVertices[1].x, 3.0f);
  mesh.workVertices[1].colour = 7;
  for (int i = 0; i < 3; ++i) RefreshWorkVertices(mesh, {1, 2, 0.25f}, 0.5f, 0.125f);
  const MeshVertex& v = mesh.workVertices[1];
  EXPECT_EQ(v.x, 2.25f);
  EXPECT_EQ(v.nx, 1.25f);
  EXPECT_EQ(v.u, 0.75f);  // a fixed shift, however often it is drawn
  EXPECT_EQ(v.v, -0.375f);
  EXPECT_EQ(v.colour, 7);  // a blend keeps the other fields
  RefreshWorkVertices(mesh, {0, 0, 0.0f}, 0.5f, 0.0f);
  EXPECT_EQ(mesh.workVertices[1].u, 0.75f);
  EXPECT_EQ(mesh.workVertices[1].colour, 0xFFFFFF);
}

}  // namespace
