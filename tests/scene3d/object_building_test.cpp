#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "scene3d/mesh_object_x.h"
#include "tests/scene3d/support/address_space_limit.h"
#include "tests/scene3d/support/recording_scene.h"

namespace {

struct Point {
  float x, y, z;
};

// Builds slot n from a first primitive type and vertices on whole bytes.
void Build(RecordingScene& scene, int32_t n, int32_t type, const std::vector<Point>& points,
           uint32_t colour = 0xFFFFFF) {
  scene.BeginObject(n, type);
  for (const Point& p : points) scene.AddObjectVertex(p.x, p.y, p.z, 0, 0, colour);
  scene.EndObject();
}

std::vector<Point> Corners(const MeshFrame& frame) {
  std::vector<Point> corners;
  for (const MeshVertex& v : frame.triangles) corners.push_back({v.x, v.y, v.z});
  return corners;
}

bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

const std::vector<Point> kFive = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {0, 0, 255}};

TEST(ObjectBuilding, ThreeVerticesMakeALoadedTriangle) {
  RecordingScene scene;
  scene.normalMode = 0;
  Build(scene, 5, 1, {kFive[0], kFive[1], kFive[2]});
  const ObjectSlot& slot = scene.slots[5];
  EXPECT_EQ(slot.loaded, 1);
  EXPECT_EQ(slot.isWorld, 0);
  ASSERT_EQ(slot.meshes.count, 1);
  ASSERT_EQ(slot.meshes[0].frames.count, 1);
  EXPECT_EQ(slot.meshes[0].frames[0].triangles.count, 3);
  // The working vertices are frame 0's triangles, copied when first asked for.
  MeshObjectX& mesh = scene.slots[5].meshes[0];
  EXPECT_EQ(mesh.workVertices.count, 0);
  ASSERT_TRUE(mesh.PrepareWorkVertices());
  ASSERT_EQ(mesh.workVertices.count, 3);
  EXPECT_EQ(mesh.workVertices[1].x, mesh.frames[0].triangles[1].x);
  mesh.workVertices[1].x = 99.0f;  // a draw's change stays until the next rebuild
  ASSERT_TRUE(mesh.PrepareWorkVertices());
  EXPECT_EQ(mesh.workVertices[1].x, 99.0f);
  mesh.BuildFrameTriangles();
  ASSERT_TRUE(mesh.PrepareWorkVertices());
  EXPECT_EQ(mesh.workVertices[1].x, 255.0f);
  EXPECT_EQ(scene.ObjectUnderConstruction, -1);
}

TEST(ObjectBuilding, PrimitivesWindAsTheirKind) {
  RecordingScene scene;
  const Point a = kFive[0], b = kFive[1], c = kFive[2], d = kFive[3], e = kFive[4];
  Build(scene, 1, 1, kFive);  // strip
  EXPECT_EQ(Corners(scene.slots[1].meshes[0].frames[0]),
            (std::vector<Point>{a, b, c, c, b, d, c, d, e}));
  Build(scene, 2, 2, kFive);  // fan
  EXPECT_EQ(Corners(scene.slots[2].meshes[0].frames[0]),
            (std::vector<Point>{a, b, c, a, c, d, a, d, e}));
  Build(scene, 3, 0, kFive);  // list: the last two are dropped
  EXPECT_EQ(Corners(scene.slots[3].meshes[0].frames[0]), (std::vector<Point>{a, b, c}));
  // A new strip starts afresh.
  scene.BeginObject(4, 0);
  for (int i = 0; i < 3; ++i) scene.AddObjectVertex(kFive[i].x, kFive[i].y, kFive[i].z, 0, 0, 0xFFFFFF);
  scene.AddPrimitiveMarker(1);
  for (int i = 2; i < 5; ++i) scene.AddObjectVertex(kFive[i].x, kFive[i].y, kFive[i].z, 0, 0, 0xFFFFFF);
  scene.EndObject();
  EXPECT_EQ(Corners(scene.slots[4].meshes[0].frames[0]), (std::vector<Point>{a, b, c, c, d, e}));
}

TEST(ObjectBuilding, TooFewRecordsOrColoursLeaveALoadedEmptyMesh) {
  RecordingScene scene;
  Build(scene, 7, 1, {kFive[0], kFive[1]});  // packs, yet forms no triangle
  ASSERT_EQ(scene.slots[7].meshes[0].frames.count, 1);
  EXPECT_EQ(scene.slots[7].meshes[0].frames[0].triangles.count, 0);
  Build(scene, 8, 1, {});
  EXPECT_EQ(scene.slots[8].loaded, 1);
  EXPECT_EQ(scene.slots[8].meshes[0].frames.count, 0);
  // 256 colours and the strip marker cannot be indexed by a byte.
  scene.BeginObject(9, 1);
  for (uint32_t i = 0; i < 256; ++i) scene.AddObjectVertex(float(i % 2), float(i / 2), 0, 0, 0, i);
  scene.EndObject();
  EXPECT_EQ(scene.slots[9].loaded, 1);
  EXPECT_EQ(scene.slots[9].meshes[0].frames.count, 0);
}

TEST(ObjectBuilding, CallsWithoutAnObjectDoNothing) {
  RecordingScene scene;
  scene.AddObjectVertex(1, 2, 3, 0, 0, 0);
  scene.AddPrimitiveMarker(0);
  scene.EndObject();
  scene.BeginObject(4096, 1);
  scene.BeginObject(-1, 1);
  EXPECT_EQ(scene.ObjectUnderConstruction, -1);
  for (const ObjectSlot& slot : scene.slots) ASSERT_EQ(slot.loaded, 0);
  // Loading into the slot being built ends the building.
  scene.BeginObject(3, 1);
  EXPECT_FALSE(scene.LoadObject("no such file", 3));
  scene.AddObjectVertex(1, 2, 3, 0, 0, 0);
  scene.EndObject();
  EXPECT_EQ(scene.slots[3].meshes.count, 0);
  EXPECT_EQ(scene.slots[3].loaded, 0);
}

TEST(ObjectBuilding, TexturePairsBelongToRecordNumbers) {
  RecordingScene scene;
  scene.BeginObject(0, 0);
  scene.AddObjectVertex(0, 0, 0, 0.1f, 0.2f, 0xFFFFFF);
  scene.AddObjectVertex(255, 0, 0, 0.3f, 0.4f, 0xFFFFFF);
  scene.AddObjectVertex(0, 255, 0, 0.5f, 0.6f, 0xFFFFFF);
  scene.EndObject();
  const MeshObjectX& mesh = scene.slots[0].meshes[0];
  ASSERT_EQ(mesh.texU.count, 4);  // the marker is record 0
  EXPECT_EQ(mesh.texU[1], 0.1f);
  const MeshVertex& first = mesh.frames[0].triangles[0];
  EXPECT_EQ(first.u, 0.1f);
  EXPECT_EQ(first.v, -0.2f);
}

TEST(ObjectBuilding, VertexColoursAreThoseNeitherWhiteNorMarkers) {
  RecordingScene scene;
  Build(scene, 0, 1, {kFive[0], kFive[1], kFive[2]});
  EXPECT_EQ(scene.slots[0].meshes[0].hasVertexColours, 0);
  Build(scene, 0, 1, {kFive[0], kFive[1], kFive[2]}, 0xFFFFFFFC);  // -4: white, no marker
  EXPECT_EQ(scene.slots[0].meshes[0].hasVertexColours, 0);
  EXPECT_EQ(scene.slots[0].meshes[0].frames[0].triangles.count, 3);
  EXPECT_EQ(scene.slots[0].meshes[0].frames[0].triangles[0].r, 1.0f);
  Build(scene, 0, 1, {kFive[0], kFive[1], kFive[2]}, 0x0000FF);
  const MeshObjectX& red = scene.slots[0].meshes[0];
  EXPECT_EQ(red.hasVertexColours, 1);
  EXPECT_EQ(red.frames[0].triangles[1].r, 1.0f);
  EXPECT_EQ(red.frames[0].triangles[1].g, 0.0f);
}

TEST(ObjectBuilding, BoundsAreTheMeanAndTheFarthestVertex) {
  RecordingScene scene;
  Build(scene, 0, 0, {kFive[0], kFive[1], kFive[2]});
  const MeshFrame& frame = scene.slots[0].meshes[0].frames[0];
  EXPECT_FLOAT_EQ(frame.centre[0], 85.0f);
  EXPECT_FLOAT_EQ(frame.centre[1], 85.0f);
  EXPECT_FLOAT_EQ(frame.radius, std::sqrt(170.0f * 170.0f + 85.0f * 85.0f));
  // The rebuild's bounds are those ComputeFrameBounds finds in its triangles.
  Build(scene, 2, 1, kFive);
  MeshFrame& built = scene.slots[2].meshes[0].frames[0];
  const float centre = built.centre[1], radius = built.radius;
  built.radius = -1;
  ComputeFrameBounds(scene.slots[2].meshes[0]);
  EXPECT_EQ(built.centre[1], centre);
  EXPECT_EQ(built.radius, radius);
  Build(scene, 1, 0, {{3, 4, 5}, {3, 4, 5}, {3, 4, 5}});
  const MeshFrame& point = scene.slots[1].meshes[0].frames[0];
  EXPECT_EQ(point.radius, 0.0f);
  EXPECT_EQ((std::array<float, 3>{point.centre[0], point.centre[1], point.centre[2]}),
            (std::array<float, 3>{3, 4, 5}));
}

// The corners farthest from the stored centre, in double, against the
// stored radius: how many lie outside it.
int32_t CornersOutside(const MeshObject& mesh) {
  int32_t outside = 0;
  for (const MeshFrame& frame : mesh.frames) {
    for (const MeshVertex& v : frame.triangles) {
      const double dx = double{v.x} - frame.centre[0];
      const double dy = double{v.y} - frame.centre[1];
      const double dz = double{v.z} - frame.centre[2];
      outside += std::sqrt(dx * dx + dy * dy + dz * dz) > double{frame.radius} ? 1 : 0;
    }
  }
  return outside;
}

// The bounding sphere is a bound: every corner lies within the stored
// radius of the stored centre, however the centre and the radius round.
// Meshes of random corners, long and thin ones, and ones far from the
// origin, built from packed records and from triangle lists made
// otherwise.
TEST(ObjectBuilding, TheBoundingRadiusHoldsEveryCornerOfAwkwardMeshes) {
  std::mt19937 random(38);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_int_distribution<int32_t> byte(0, 255);
  struct Shape {
    const char* name;
    float scale[3];
    float offset[3];  // in bytes: the packed centre lies at -offset * scale
  };
  const Shape shapes[] = {
      {"random", {0.37f, 1.3f, 0.011f}, {127.5f, 3.0f, 250.0f}},
      {"long and thin", {1000.0f, 1e-4f, 3e-6f}, {0.5f, 0.0f, 128.0f}},
      {"far off", {1e-3f, 2e-3f, 1e-3f}, {-1e8f, 3e7f, -7e7f}},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    int32_t outsidePacked = 0;
    int32_t outsideListed = 0;
    for (int32_t m = 0; m < 400; ++m) {
      // From packed records: one list of random corners in two frames.
      MeshObjectX packed;
      packed.colours.Push(kListMarker);
      packed.colours.Push(0xFFFFFF);
      const int32_t corners = 3 * (1 + m % 7);
      GrowFrameArray(packed.frames, 2);
      for (int32_t f = 0; f < 2; ++f) {
        MeshFrame& frame = packed.frames[packed.frames.count++];
        for (int a = 0; a < 3; ++a) {
          frame.scale[a] = shape.scale[a] * (1.0f + 0.5f * unit(random));
          frame.offset[a] = shape.offset[a] * (1.0f + 0.1f * unit(random));
        }
        AppendRecord(frame.packed, PackedVertex{0, 0, 0, 0, 0, 0, 0});
        for (int32_t k = 0; k < corners; ++k) {
          const PackedVertex v{uint8_t(byte(random)), uint8_t(byte(random)), uint8_t(byte(random)), 0, 0, 0, 1};
          AppendRecord(frame.packed, v);
        }
      }
      ASSERT_TRUE(packed.BuildFrameTriangles());
      ASSERT_EQ(packed.frames[1].triangles.count, corners);
      outsidePacked += CornersOutside(packed);

      // Triangle lists made otherwise, of floats anywhere in the shape.
      MeshObjectX listed;
      GrowFrameArray(listed.frames, 1);
      MeshFrame& frame = listed.frames[listed.frames.count++];
      for (int32_t k = 0; k < corners; ++k) {
        MeshVertex v{};
        v.x = (unit(random) * 128.0f - shape.offset[0]) * shape.scale[0];
        v.y = (unit(random) * 128.0f - shape.offset[1]) * shape.scale[1];
        v.z = (unit(random) * 128.0f - shape.offset[2]) * shape.scale[2];
        AppendRecord(frame.triangles, v);
      }
      ComputeFrameBounds(listed);
      outsideListed += CornersOutside(listed);
    }
    EXPECT_EQ(outsidePacked, 0) << "corners outside of 400 packed meshes";
    EXPECT_EQ(outsideListed, 0) << "corners outside of 400 listed meshes";
  }
}

TEST(ObjectBuilding, NormalModesComputeFlatOrSmoothNormals) {
  RecordingScene scene;
  scene.normalMode = 1;
  Build(scene, 0, 0, {kFive[0], kFive[1], kFive[2]});
  const MeshObjectX& flat = scene.slots[0].meshes[0];
  EXPECT_EQ(flat.normalsFinal, 1);
  EXPECT_EQ(flat.frames[0].packed[1].normalIndex, 84);
  EXPECT_FLOAT_EQ(flat.frames[0].triangles[0].nz, -1.0f);
  scene.normalMode = 0;
  Build(scene, 0, 0, {kFive[0], kFive[1], kFive[2]});
  EXPECT_EQ(scene.slots[0].meshes[0].normalsFinal, 0);
  EXPECT_EQ(scene.slots[0].meshes[0].frames[0].packed[1].normalIndex, 0);
}

TEST(ObjectBuilding, AnObjectWhoseTrianglesCannotBeBuiltIsLoadedEmpty) {
  if (kAddressSanitizer) GTEST_SKIP() << "no address space limit under the address sanitizer";
  // A fan of 200,000 vertices packs into 3 MB, then asks for 53 MB of
  // triangles: with 20 MB to spare it ends as an object of too many colours
  // does, loaded and empty, not as a frame without triangles. A neighbour
  // keeps its triangle, and with the memory back the fan builds.
  constexpr int32_t kFan = 200000;
  const int code = ExitCodeInChild([] {
    RecordingScene scene;
    scene.normalMode = 0;
    Build(scene, 1, 0, {kFive[0], kFive[1], kFive[2]});
    auto beginFan = [&] {
      scene.BeginObject(2, 2);
      for (int32_t i = 0; i < kFan; ++i) {
        scene.AddObjectVertex(float(i % 256), float(i / 256 % 256), float(i % 7), 0, 0, 0xFFFFFF);
      }
    };
    beginFan();
    AddressSpaceCap cap(int64_t{20} << 20);
    if (!cap.Capped()) return 100;
    scene.EndObject();
    const ObjectSlot& fan = scene.slots[2];
    int flags = 0;
    if (fan.loaded != 1 || fan.meshes.count != 1 || fan.meshes[0].frames.count != 0) flags |= 1;
    if (scene.slots[1].meshes[0].frames[0].triangles.count != 3) flags |= 2;
    cap.Lift();
    beginFan();
    scene.EndObject();
    if (fan.meshes[0].frames.count != 1 || fan.meshes[0].frames[0].triangles.count != 3 * (kFan - 2)) {
      flags |= 4;
    }
    return flags;
  });
  ASSERT_GE(code, 0) << "the child did not exit";
  ASSERT_NE(code, 100) << "no address space limit";
  EXPECT_FALSE(code & 1) << "the object kept a frame it could not build";
  EXPECT_FALSE(code & 2) << "the neighbour lost its triangle";
  EXPECT_FALSE(code & 4) << "no build with the memory back";
}

}  // namespace
