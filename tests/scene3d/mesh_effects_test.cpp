// The effects' data without GL: shadow edge links (the sorted search
// against the search over every pair), lit faces and silhouettes, the dot-3
// and cel values, the cel texels and steps.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/number_array.h"
#include "scene3d/cel_shades.h"
#include "scene3d/mesh_effects.h"
#include "scene3d/scene3d_commands.h"
#include "tests/scene3d/support/recording_scene.h"
#include "tests/support/scratch_folder.h"

namespace {

struct Point {
  float x, y, z;
};

// Slot 1 of the scene built from triangle lists of the points.
MeshObjectX& BuildList(RecordingScene& scene, const std::vector<Point>& points, uint32_t colour = 0xFFFFFF) {
  scene.normalMode = 0;
  scene.BeginObject(1, 0);
  for (const Point& p : points) scene.AddObjectVertex(p.x, p.y, p.z, 0, 0, colour);
  scene.EndObject();
  return scene.slots[1].meshes[0];
}

std::vector<int32_t> Neighbours(const MeshObjectX& mesh) {
  std::vector<int32_t> out;
  for (const EdgeLink& link : mesh.edgeLinks) out.push_back(link.neighbour);
  return out;
}

// A mesh of random records on a few byte positions (so corners are shared
// by many triangles, edges by one, two or more, some edges degenerate),
// lists, strips and fans mixed, with the frame's offset and scale given.
void FillRandomMesh(MeshObjectX& mesh, uint32_t seed, int32_t records, int byteRange, float offset, float scale) {
  std::mt19937 random(seed);
  mesh.Clear(false);
  mesh.colours.Push(kListMarker);
  mesh.colours.Push(0xFFFFFF);
  mesh.colours.Push(kStripMarker);
  mesh.colours.Push(kFanMarker);
  ReserveFramesExactly(mesh.frames, 1);
  mesh.frames.count = 1;
  MeshFrame& frame = mesh.frames[0];
  for (int a = 0; a < 3; ++a) {
    frame.offset[a] = offset;
    frame.scale[a] = scale;
  }
  std::uniform_int_distribution<int> byte(0, byteRange);
  std::uniform_int_distribution<int> marker(0, 40);
  for (int32_t k = 0; k < records; ++k) {
    PackedVertex r{};
    const int m = marker(random);
    r.colourIndex = k == 0 ? 0 : m == 0 ? 2 : m == 1 ? 3 : m == 2 ? 0 : 1;
    r.x = static_cast<uint8_t>(byte(random));
    r.y = static_cast<uint8_t>(byte(random));
    r.z = static_cast<uint8_t>(byte(random) / 2);
    AppendRecord(frame.packed, r);
  }
  mesh.BuildFrameTriangles();
}

TEST(ShadowEdges, TheSortedSearchLinksAsTheSearchOverEveryPair) {
  struct Shape {
    int32_t records;
    int byteRange;
    float offset, scale;
  } shapes[] = {
      {400, 3, 0, 1},         // crowded: edges shared by many triangles, degenerate ones
      {1200, 12, 5, 0.5f},    // a larger sheet
      {300, 200, 0, 4e-6f},   // bytes closer than the tolerance: near is not the same byte
      {300, 20, 1e9f, 1},     // an offset so large that bytes decode alike
      {300, 5, 0, INFINITY},  // positions that match nothing
  };
  uint32_t seed = 1;
  for (const Shape& shape : shapes) {
    for (int run = 0; run < 3; ++run, ++seed) {
      MeshObjectX fast;
      MeshObjectX pairs;
      FillRandomMesh(fast, seed, shape.records, shape.byteRange, shape.offset, shape.scale);
      FillRandomMesh(pairs, seed, shape.records, shape.byteRange, shape.offset, shape.scale);
      ASSERT_GT(fast.frames[0].triangles.count, 30);
      BuildShadowEdges(fast);
      BuildShadowEdgesByPairs(pairs);
      ASSERT_EQ(Neighbours(fast), Neighbours(pairs)) << "seed " << seed << " range " << shape.byteRange;
    }
  }
}

TEST(ShadowEdges, SharedEdgesLinkBothWaysAndOpenOnesStayOpen) {
  RecordingScene scene;
  // Two triangles sharing the edge (1,0,0)-(0,1,0) in opposite order, and
  // a third alone.
  MeshObjectX& mesh = BuildList(scene, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0},
                                        {0, 1, 0}, {1, 0, 0}, {1, 1, 0},
                                        {5, 5, 5}, {6, 5, 5}, {5, 6, 5}});
  BuildShadowEdges(mesh);
  EXPECT_EQ(Neighbours(mesh), (std::vector<int32_t>{-1, 1, -1, 0, -1, -1, -1, -1, -1}));
  BuildShadowEdges(mesh);  // once per mesh
  EXPECT_EQ(mesh.edgeLinks.count, 9);

  // Light along +z: these triangles run counter-clockwise seen from +z, so
  // the light reaches them from -z.
  const GrowArray<MeshVertex>& t = mesh.frames[0].triangles;
  MarkLitFaces(mesh, t.items, t.count, {0, 0, 1});
  EXPECT_EQ(mesh.litFaces.count, 3);
  EXPECT_EQ(mesh.litFaces[0], 0);
  MarkLitFaces(mesh, t.items, t.count, {0, 0, -1});
  ASSERT_EQ(mesh.litFaces[0], 1);
  ASSERT_EQ(mesh.litFaces[1], 1);
  const uint8_t silhouettes[9] = {1, 0, 1, 0, 1, 1, 1, 1, 1};  // the shared edge is inside the lit part
  for (int d = 0; d < 9; ++d) EXPECT_EQ(mesh.edgeLinks[d].silhouette, silhouettes[d]) << d;
  // A list longer than the links reaches no edge it does not have.
  std::vector<MeshVertex> longer(t.items, t.items + t.count);
  longer.insert(longer.end(), t.items, t.items + 6);
  MarkLitFaces(mesh, longer.data(), static_cast<int32_t>(longer.size()), {0, 0, -1});
  EXPECT_EQ(mesh.litFaces.count, 5);
  EXPECT_EQ(ShadowTriangleCount(mesh, static_cast<int32_t>(longer.size())), 3);
}

TEST(EffectValues, Dot3LightsAndCelCoordinates) {
  RecordingScene scene;
  MeshObjectX& mesh = BuildList(scene, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, 0x0000FF);
  MeshFrame& frame = mesh.frames[0];
  ASSERT_TRUE(mesh.PrepareWorkVertices());
  for (MeshVertex& v : mesh.workVertices) v.nx = 0, v.ny = 0, v.nz = 2;  // not unit: cel normalises it
  for (MeshVertex& v : frame.triangles) {
    v.tangent[0] = 1, v.tangent[1] = 0, v.tangent[2] = 0;
    v.bitangent[0] = 0, v.bitangent[1] = 1, v.bitangent[2] = 0;
  }
  ASSERT_TRUE(mesh.PrepareWorkVertices());
  SetDot3Lights(mesh.workVertices, frame.triangles, {0, 0, 10});
  // Vertex 0 at the origin: the light straight along its normal.
  const MeshVertex& v0 = mesh.workVertices[0];
  EXPECT_FLOAT_EQ(v0.lightR, 0.5f);  // the from frame's tangent across the light
  EXPECT_FLOAT_EQ(v0.lightG, 0.5f);
  EXPECT_FLOAT_EQ(v0.lightB, 1.5f);  // N . L^ with the normal as it is
  SetCelCoordinates(mesh.workVertices, {0, 0, 10}, 0.25f);
  EXPECT_FLOAT_EQ(v0.bitangent[0], 0.95f);                // held below 1
  EXPECT_FLOAT_EQ(v0.bitangent[1], (v0.colourIndex + 0.5f) * 0.25f);
  SetCelCoordinates(mesh.workVertices, {0, 0, -10}, 0.25f);
  EXPECT_FLOAT_EQ(v0.bitangent[0], 0.05f);
}

GrowArray<int32_t>& Colours(GrowArray<int32_t>& colours, std::initializer_list<int32_t> values) {
  for (int32_t c : values) colours.Push(c);
  return colours;
}

TEST(CelShades, TextureSizesOfThePartsCases) {
  EXPECT_EQ(CelTextureRows(0), 1);
  EXPECT_EQ(CelTextureRows(5), 8);
  EXPECT_EQ(CelTextureRows(256), 256);
  EXPECT_EQ(CelTextureRows(100000), 256);  // a colour index is a byte
  EXPECT_EQ(CelTextureColumns(16), 64);
  EXPECT_EQ(CelTextureColumns(17), 128);
  EXPECT_EQ(CelTextureColumns(200), 512);
  EXPECT_EQ(CelTextureColumns(INT32_MAX), 512);
}

TEST(CelShades, TexelsAreColourRowsTimesTheSteps) {
  GrowArray<uint8_t> steps;
  for (uint8_t s : {64, 255}) steps.Push(s);
  GrowArray<int32_t> colours;
  Colours(colours, {kStripMarker, 0x204080, 0x0000FF});
  RgbaImage texels;
  ASSERT_TRUE(BuildCelTexels(colours, steps, texels));
  ASSERT_EQ(texels.width, 64);
  ASSERT_EQ(texels.height, 4);
  auto texel = [&](int x, int y) {
    const uint8_t* p = texels.PixelAt(x, y);
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(texel(0, 0), (std::vector<int>{64, 64, 64, 255}));  // a marker row: the grey ramp
  EXPECT_EQ(texel(63, 0), (std::vector<int>{255, 255, 255, 255}));
  EXPECT_EQ(texel(31, 1), (std::vector<int>{0x80 * 64 / 255, 0x40 * 64 / 255, 0x20 * 64 / 255, 255}));
  EXPECT_EQ(texel(32, 1), (std::vector<int>{0x80, 0x40, 0x20, 255}));
  EXPECT_EQ(texel(40, 3), texel(40, 0));  // past the table: entry 0's row
  GrowArray<int32_t> none;
  ASSERT_TRUE(BuildCelTexels(none, steps, texels));
  EXPECT_EQ(texels.height, 1);
  EXPECT_EQ(texel(63, 0), (std::vector<int>{255, 255, 255, 255}));  // white without colours
}

class CelShadeCommand : public ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    engineSettings.scene3d = &scene;
  }
  void TearDown() override {
    engineSettings.scene3d = nullptr;
    ScratchFolder::TearDown();
  }
  RecordingScene scene;
};

TEST_F(CelShadeCommand, StepsBecomeBytesAndAnEmptyArrayEndsTheProgram) {
  NumberArray steps;
  const double values[] = {0.25, 0.5, 1.0, 1.01, -0.5, 1000.0};
  steps.SetFromList(6, values);
  SETCELSHADES(steps);
  EXPECT_EQ(scene.celShades, (std::vector<uint8_t>{63, 127, 255, 1, 129, 0}));
  NumberArray empty;
  EXPECT_PROGRAM_ENDS_WITH(SETCELSHADES(empty), "9");
}

TEST(CelShades, StoringStepsAndTheDefaults) {
  CelShades.count = 0;
  EnsureCelShades();
  ASSERT_EQ(CelShades.count, 16);
  EXPECT_EQ(CelShades[0], 100);
  EXPECT_EQ(CelShades[7], 207);
  const uint8_t two[] = {10, 20};
  ASSERT_TRUE(StoreCelShades(two, 2));
  EXPECT_EQ(CelShades.count, 2);
  ASSERT_TRUE(StoreCelShades(two, 0));
  ASSERT_EQ(CelShades.count, 1);
  EXPECT_EQ(CelShades[0], 255);
  CelShades.count = 0;
}

}  // namespace
