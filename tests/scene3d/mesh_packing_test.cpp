/*
 * Tests for packing a frame's raw float records into bytes and for the normal and tangent indices
 * computed from them. RawFrame appends a frame of raw records, and PackMeshVertices turns them
 * into per-axis bytes with a scale and offset, plus a colour table and one texture entry per
 * record. ComputeMeshNormals then fills normalIndex, tangentIndex and bitangentIndex from the
 * packed positions, with flags choosing normals, smoothing and tangents. Expected directions are
 * checked as indices into the table that NearestNormalIndex searches.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "scene3d/mesh_object_x.h"
#include "scene3d/mesh_packing.h"

namespace {

// A raw record with only position and colour set; u, v and everything else start at zero.
MeshVertex Vertex(float x, float y, float z, int32_t colour = 0xFFFFFF) {
  MeshVertex v{};
  v.x = x;
  v.y = y;
  v.z = z;
  v.colour = colour;
  return v;
}

// A record that carries only a colour; the tests pass -1, -2 and -3 ahead of list, strip and fan
// records.
MeshVertex Marker(int32_t colour) { return Vertex(0, 0, 0, colour); }

// A mesh of one frame of these raw records.
void RawFrame(MeshObject& mesh, const std::vector<MeshVertex>& records) {
  // Adds one frame after any already there. A failing ASSERT here returns from this helper only,
  // not from the calling test.
  ASSERT_TRUE(GrowFrameArray(mesh.frames, mesh.frames.count + 1));
  MeshFrame& frame = mesh.frames[mesh.frames.count++];
  for (const MeshVertex& r : records) ASSERT_TRUE(AppendRecord(frame.raw, r));
}

TEST(MeshPacking, EachAxisIsQuantisedOverItsRange) {
  MeshObjectX mesh;
  RawFrame(mesh, {Marker(-1), Vertex(-255, 10, 4), Vertex(0, 137.9f, 4), Vertex(1, 265, 4),
                  Vertex(255, 10, 4)});
  ASSERT_TRUE(PackMeshVertices(mesh));
  const MeshFrame& frame = mesh.frames[0];
  // Each byte is value / scale + offset, truncated. x runs from -255 to 255, a span of 510, so the
  // scale is 2 and the offset 127.5. Then -255 gives 0, 0 gives 127.5 and so 127, 1 gives 128, and
  // 255 gives 255. For y, 137.9 - 10 gives 127.
  EXPECT_EQ(frame.scale[0], 2.0f);
  EXPECT_EQ(frame.offset[0], 127.5f);
  EXPECT_EQ(frame.scale[1], 1.0f);
  EXPECT_EQ(frame.offset[1], -10.0f);
  EXPECT_EQ(frame.scale[2], 1.0f);  // one value: scale 1
  EXPECT_EQ(frame.offset[2], -4.0f);
  const uint8_t xs[] = {0, 127, 128, 255};
  const uint8_t ys[] = {0, 127, 255, 0};
  for (int k = 1; k <= 4; ++k) {
    EXPECT_EQ(frame.packed[k].x, xs[k - 1]) << k;
    EXPECT_EQ(frame.packed[k].y, ys[k - 1]) << k;
    EXPECT_EQ(frame.packed[k].z, 0) << k;
  }
  // The raw records are moved out of the frame, while the next line checks that their buffer stays
  // allocated.
  EXPECT_EQ(frame.raw.count, 0);
  EXPECT_NE(frame.raw.items, nullptr);  // storage kept for the builder
  EXPECT_EQ(mesh.texU.count, 5);
  EXPECT_EQ(mesh.normalsFinal, 0);
  ASSERT_EQ(mesh.colours.count, 2);
  EXPECT_EQ(mesh.colours[0], -1);
}

TEST(MeshPacking, NonFiniteCoordinatesPackToZeroAndLeaveTheRangeAlone) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  MeshObjectX mesh;
  RawFrame(mesh, {Vertex(nan, 0, 0), Vertex(0, inf, 0), Vertex(-inf, 0, 0), Vertex(510, 0, 0)});
  ASSERT_TRUE(PackMeshVertices(mesh));
  const MeshFrame& frame = mesh.frames[0];
  // Only the finite values 0 and 510 set the range, so the scale is 2 and 510 packs to 255.
  EXPECT_EQ(frame.scale[0], 2.0f);
  EXPECT_EQ(frame.packed[0].x, 0);
  EXPECT_EQ(frame.packed[1].y, 0);
  EXPECT_EQ(frame.packed[2].x, 0);
  EXPECT_EQ(frame.packed[3].x, 255);
}

TEST(MeshPacking, MoreThan256ColourEntriesFail) {
  MeshObjectX mesh;
  std::vector<MeshVertex> records{Marker(-1)};
  for (int i = 0; i < 255; ++i) records.push_back(Vertex(0, 0, 0, i));
  RawFrame(mesh, records);
  EXPECT_TRUE(PackMeshVertices(mesh));  // 256 entries with the marker
  MeshObjectX more;
  // A 257th distinct entry cannot fit in a byte-wide colour index.
  records.push_back(Vertex(0, 0, 0, 255));
  RawFrame(more, records);
  EXPECT_FALSE(PackMeshVertices(more));
}

TEST(MeshPacking, NearestNormalIndexFindsTheClosestDirection) {
  struct Case {
    Vec3 v;
    int32_t index;
  };
  // Axis directions map to fixed table entries. Length does not matter, so (0,0,7) gives 5 like
  // (0,0,1), and the zero vector gives entry 0.
  for (const Case& c : {Case{{0, 0, 1}, 5}, Case{{0, 0, -1}, 84}, Case{{1, 0, 0}, 52}, Case{{0, 1, 0}, 32},
                        Case{{-1, 0, 0}, 143}, Case{{0, -1, 0}, 104}, Case{{0, 0, 0}, 0},
                        Case{{0, 0, 7}, 5}}) {
    EXPECT_EQ(NearestNormalIndex(c.v), c.index) << c.v.x << " " << c.v.y << " " << c.v.z;
  }
}

// Packs the records with coordinates on whole bytes (0..255 spans).
void Packed(MeshObjectX& mesh, const std::vector<MeshVertex>& records) {
  RawFrame(mesh, records);
  ASSERT_TRUE(PackMeshVertices(mesh));
}

TEST(MeshPacking, FlatNormalsKeepTheirSignAndStripsFlip) {
  MeshObjectX triangle;
  Packed(triangle, {Marker(-1), Vertex(0, 0, 0), Vertex(255, 0, 0), Vertex(0, 255, 0)});
  ComputeMeshNormals(triangle, true, false, false);
  // The triangle winds counter-clockwise seen from +z, yet every corner gets 84, the entry found
  // above for (0,0,-1).
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(triangle.frames[0].packed[k].normalIndex, 84);
  // Marks the normals as done, which the last test relies on.
  EXPECT_EQ(triangle.normalsFinal, 1);

  MeshObjectX strip;
  Packed(strip, {Marker(-2), Vertex(0, 0, 0), Vertex(255, 0, 0), Vertex(0, 255, 0), Vertex(255, 255, 0)});
  ComputeMeshNormals(strip, true, false, false);
  // The strip's second triangle (B, C, D) winds the other way; it is flipped, so D also gets 84.
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(strip.frames[0].packed[k].normalIndex, 84) << k;

  // Fans are taken like strips: the last record's triangle is (B, C, D).
  MeshObjectX fan;
  const Vec3 b{255, 0, 0}, c{255, 255, 0}, d{0, 255, 255};
  Packed(fan, {Marker(-3), Vertex(0, 0, 0), Vertex(b.x, b.y, b.z), Vertex(c.x, c.y, c.z), Vertex(d.x, d.y, d.z)});
  ComputeMeshNormals(fan, true, false, false);
  const MeshFrame& frame = fan.frames[0];
  EXPECT_EQ(frame.packed[4].normalIndex, NearestNormalIndex(Cross(d - b, c - b)));
  // With A at the origin, Cross(d, c) is the normal of (A, C, D), the triangle a fan would form
  // with its first record.
  EXPECT_NE(frame.packed[4].normalIndex, NearestNormalIndex(Cross(d, c)));
}

TEST(MeshPacking, SmoothNormalsAreSharedByEqualPositions) {
  // Two triangles folded along the shared edge (0,0,0)-(255,0,0).
  const std::vector<MeshVertex> records = {Marker(-1),          Vertex(0, 0, 0),   Vertex(255, 0, 0),
                                           Vertex(0, 255, 0),   Vertex(255, 0, 0), Vertex(0, 0, 0),
                                           Vertex(0, 0, 255)};
  MeshObjectX smooth;
  Packed(smooth, records);
  ComputeMeshNormals(smooth, true, true, false);
  const MeshFrame& s = smooth.frames[0];
  // Corners at the same position share one averaged normal across the fold.
  EXPECT_EQ(s.packed[1].normalIndex, s.packed[5].normalIndex);
  EXPECT_EQ(s.packed[2].normalIndex, s.packed[4].normalIndex);
  MeshObjectX flat;
  Packed(flat, records);
  ComputeMeshNormals(flat, true, false, false);
  EXPECT_NE(flat.frames[0].packed[1].normalIndex, flat.frames[0].packed[5].normalIndex);
}

TEST(MeshPacking, TangentsFollowTheTextureMapping) {
  std::vector<MeshVertex> records = {Marker(-1), Vertex(0, 0, 0), Vertex(255, 0, 0), Vertex(0, 255, 0)};
  // u, v as drawn (0, 0), (1, 0), (0, 1): the file's v is the negation.
  records[2].u = 1;
  // 52 and 32 are the entries for +x and +y, so the tangent follows u along x and the bitangent
  // follows v along y.
  records[3].v = -1;
  MeshObjectX mesh;
  Packed(mesh, records);
  ComputeMeshNormals(mesh, false, false, true);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(mesh.frames[0].packed[k].tangentIndex, 52);
    EXPECT_EQ(mesh.frames[0].packed[k].bitangentIndex, 32);
  }
}

TEST(MeshPacking, ADegenerateMappingAddsNoTangent) {
  // Strip A B C D: (A, B, C) maps well; (B, C, D) has D halfway between B
  // and C in u, v, so it spans no area there.
  std::vector<MeshVertex> records = {Marker(-2), Vertex(0, 0, 0), Vertex(255, 0, 0), Vertex(0, 255, 0),
                                     Vertex(255, 255, 0)};
  records[2].u = 1;
  records[3].v = -1;
  // In drawn u, v, D sits at (0.5, 0.5), halfway between B at (1, 0) and C at (0, 1).
  records[4].u = 0.5f;
  records[4].v = -0.5f;
  MeshObjectX mesh;
  Packed(mesh, records);
  ComputeMeshNormals(mesh, false, false, true);
  const MeshFrame& frame = mesh.frames[0];
  EXPECT_EQ(frame.packed[1].tangentIndex, 52);
  // D belongs to the degenerate triangle alone: no direction, entry 0 (not
  // the first triangle's directions over again).
  EXPECT_EQ(frame.packed[4].tangentIndex, 0);
  EXPECT_EQ(frame.packed[4].bitangentIndex, 0);
}

TEST(MeshPacking, FinalNormalsAreNotComputedAgain) {
  MeshObjectX mesh;
  Packed(mesh, {Marker(-1), Vertex(0, 0, 0), Vertex(255, 0, 0), Vertex(0, 255, 0)});
  ComputeMeshNormals(mesh, true, false, false);
  const uint32_t builds = mesh.buildCount;
  mesh.frames[0].packed[1].normalIndex = 7;
  ComputeMeshNormals(mesh, true, false, false);
  EXPECT_EQ(mesh.frames[0].packed[1].normalIndex, 7);
  // Once normalsFinal is set, a call asking only for normals returns without recomputing or
  // rebuilding.
  EXPECT_EQ(mesh.buildCount, builds);  // nothing computed, nothing rebuilt
  ComputeMeshNormals(mesh, true, true, true);  // tangents still to do
  // Asking for tangents still runs one build, but the stored normal index 7 is left as it is.
  EXPECT_EQ(mesh.buildCount, builds + 1);
  EXPECT_EQ(mesh.frames[0].packed[1].normalIndex, 7);
}

}  // namespace
