/*
 * Checks the growable record arrays and mesh objects: how far they grow, when their storage moves,
 * how frames survive their array growing, clearing with and without releasing storage, deep copies
 * of frames and meshes, and when draw data is destroyed. AddFrame appends a frame holding a given
 * number of packed, raw and triangle records so that each test can fill meshes quickly.
 * CountedDrawData counts its own destructions through an int the test owns, so the test can see
 * which operations release draw data and which hand it over.
 */
#include <gtest/gtest.h>

#include "scene3d/mesh_object_x.h"

namespace {

// Draw data that counts how often it was released.
class CountedDrawData : public MeshDrawData {
 public:
  // released must outlive the object, because the destructor increments it. The test then reads
  // how many draw data objects have been destroyed.
  explicit CountedDrawData(int* released) : released_(released) {}
  ~CountedDrawData() override { ++*released_; }

 private:
  int* released_;
};

// Every other field is value-initialised; only x and the colour 0xFFFFFF are set.
MeshVertex VertexAt(float x) {
  MeshVertex v{};
  v.x = x;
  v.colour = 0xFFFFFF;
  return v;
}

// The array is grown to hold one more frame before count is raised, so the reference taken next
// lies inside storage. Record k carries k in its first packed byte and as x in both vertex arrays,
// so AddFrame(mesh, 3) leaves raw[1].x == 1. Because this is a void helper, an ASSERT here returns
// only from the helper; the calling test goes on.
void AddFrame(MeshObject& mesh, int32_t records) {
  ASSERT_TRUE(GrowFrameArray(mesh.frames, mesh.frames.count + 1));
  MeshFrame& frame = mesh.frames[mesh.frames.count++];
  for (int32_t k = 0; k < records; ++k) {
    ASSERT_TRUE(AppendRecord(frame.packed, PackedVertex{uint8_t(k), 0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(AppendRecord(frame.raw, VertexAt(static_cast<float>(k))));
    ASSERT_TRUE(AppendRecord(frame.triangles, VertexAt(static_cast<float>(k))));
  }
}

TEST(MeshRecords, ANewMeshIsEmptyWithTheEnginesGrowthRule) {
  MeshObjectX mesh;
  EXPECT_EQ(mesh.frames.count, 0);
  EXPECT_EQ(mesh.normalsFinal, 0);
  EXPECT_EQ(mesh.drawData, nullptr);
  // Every per-mesh array of a new MeshObjectX grows in steps of 128, and colours also starts at
  // 512.
  for (int32_t step : {mesh.frames.step, mesh.workVertices.step, mesh.texU.step, mesh.texV.step,
                       mesh.colours.step, mesh.edgeLinks.step, mesh.litFaces.step}) {
    EXPECT_EQ(step, 128);
  }
  EXPECT_EQ(mesh.colours.initial, 512);
}

TEST(MeshRecords, GrowthFollowsTheStepAndMinimum) {
  struct Case {
    int32_t step, minimum, need, capacity;
  };
  // The expected capacities fit this rule: the minimum when need is at most the minimum, otherwise
  // (need / step + 1) * step. For need 513, 513 / 128 = 4, so 5 * 128 = 640; with step 1, need 5
  // gives 6.
  for (const Case c : {Case{128, 512, 1, 512}, Case{128, 512, 512, 512}, Case{128, 512, 513, 640},
                       Case{128, 512, 600, 640}, Case{1, 1, 1, 1}, Case{1, 1, 5, 6}}) {
    GrowArray<int32_t> values(c.step, c.minimum);
    ASSERT_TRUE(GrowIntArray(values, c.need));
    EXPECT_EQ(values.capacity, c.capacity) << c.step << " " << c.minimum << " " << c.need;
  }
  // Room enough: the storage stays where it is.
  GrowArray<float> values;
  // With the default step and minimum, both 10 and 300 fit the first allocation, so the pointer
  // stays the same. 700 forces a move that keeps count and the stored 2.5.
  ASSERT_TRUE(GrowIntArray(values, 10));
  // Growing never changes count, so the test raises it by hand.
  values.items[values.count++] = 2.5f;
  const float* storage = values.items;
  ASSERT_TRUE(GrowIntArray(values, 300));
  EXPECT_EQ(values.items, storage);
  ASSERT_TRUE(GrowIntArray(values, 700));
  EXPECT_NE(values.items, storage);
  EXPECT_EQ(values.count, 1);
  EXPECT_EQ(values[0], 2.5f);
}

TEST(MeshRecords, FramesMoveWhenTheirArrayGrows) {
  MeshObject mesh;
  // A step of 1 and an initial size of 1 make the second AddFrame reallocate the frame array.
  mesh.frames.step = 1;
  mesh.frames.initial = 1;
  AddFrame(mesh, 3);
  mesh.frames[0].offset[1] = 4.0f;
  // This pointer to frame 0's inner storage is taken before the reallocation.
  const PackedVertex* packed = mesh.frames[0].packed.items;
  AddFrame(mesh, 2);
  ASSERT_EQ(mesh.frames.count, 2);
  EXPECT_EQ(mesh.frames[0].packed.items, packed);  // moved, not copied
  EXPECT_EQ(mesh.frames[0].packed.count, 3);
  EXPECT_EQ(mesh.frames[0].offset[1], 4.0f);
  EXPECT_EQ(mesh.frames[1].raw[1].x, 1.0f);
}

TEST(MeshRecords, ClearingKeepsOrReleasesStorage) {
  MeshObject mesh;
  for (int i = 0; i < 3; ++i) AddFrame(mesh, 4);
  ASSERT_TRUE(AppendRecord(mesh.colours, int32_t{-1}));
  mesh.normalsFinal = 1;
  MeshClear(mesh, false);
  EXPECT_EQ(mesh.frames.count, 0);
  EXPECT_EQ(mesh.colours.count, 0);
  EXPECT_EQ(mesh.normalsFinal, 0);
  EXPECT_NE(mesh.frames.items, nullptr);
  EXPECT_NE(mesh.colours.items, nullptr);
  // count is 0 now, so the kept frames are reached through items, past count.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(mesh.frames.items[i].packed.count, 0);
    EXPECT_NE(mesh.frames.items[i].packed.items, nullptr);
  }
  MeshClear(mesh, true);
  EXPECT_EQ(mesh.frames.items, nullptr);
  EXPECT_EQ(mesh.frames.capacity, 0);
  EXPECT_EQ(mesh.colours.items, nullptr);
}

TEST(MeshRecords, ACopiedFrameKeepsItsOwnBounds) {
  MeshObject mesh;
  AddFrame(mesh, 5);
  AddFrame(mesh, 2);
  MeshFrame& source = mesh.frames[0];
  source.scale[2] = 3.0f;
  source.radius = 9.0f;
  MeshFrame& destination = mesh.frames[1];
  destination.radius = 1.5f;
  destination.centre[0] = 7.0f;
  // Records and scale come from the source, while the destination's radius and centre stay as they
  // were.
  ASSERT_TRUE(CopyMeshFrame(destination, source));
  EXPECT_EQ(destination.packed.count, 5);
  EXPECT_EQ(destination.triangles[4].x, 4.0f);
  EXPECT_EQ(destination.scale[2], 3.0f);
  EXPECT_EQ(destination.radius, 1.5f);
  EXPECT_EQ(destination.centre[0], 7.0f);
}

TEST(MeshRecords, ACopySharesNeitherStorageNorDrawData) {
  int released = 0;
  MeshObjectX source;
  AddFrame(source, 3);
  ASSERT_TRUE(AppendRecord(source.texU, 0.25f));
  ASSERT_TRUE(AppendRecord(source.edgeLinks, EdgeLink{4, 1}));
  source.normalsFinal = 1;
  source.textureA = 2;
  // The mesh owns its draw data: it is destroyed by copying over the mesh, by clearing it and by
  // destroying it.
  source.drawData = new CountedDrawData(&released);

  MeshObjectX copy;
  copy.drawData = new CountedDrawData(&released);
  ASSERT_TRUE(CopyMeshObjectX(copy, source));
  EXPECT_EQ(released, 1);  // the copy's own draw data went
  EXPECT_EQ(copy.drawData, nullptr);
  EXPECT_EQ(copy.frames.count, 1);
  EXPECT_EQ(copy.texU[0], 0.25f);
  EXPECT_EQ(copy.edgeLinks[0].neighbour, 4);
  EXPECT_EQ(copy.normalsFinal, 1);
  EXPECT_EQ(copy.textureA, 2);
  // The write into the copy leaves the source's value of 1, so the two meshes share no triangle
  // storage.
  copy.frames[0].triangles[1].x = 42.0f;
  EXPECT_EQ(source.frames[0].triangles[1].x, 1.0f);

  // Clearing destroys the draw data even when the storage is kept.
  source.Clear(false);
  EXPECT_EQ(released, 2);
  EXPECT_EQ(source.drawData, nullptr);
  EXPECT_NE(source.frames.items, nullptr);  // storage kept without release
}

TEST(MeshRecords, ResizingAMeshArrayHandsDrawDataOver) {
  int released = 0;
  GrowArray<MeshObjectX> meshes(1, 1);
  ASSERT_TRUE(ResizeMeshArray(meshes, 1));
  // ResizeMeshArray only sets capacity, so the test raises count by hand.
  meshes.count = 1;
  meshes[0].drawData = new CountedDrawData(&released);
  AddFrame(meshes[0], 2);
  MeshDrawData* held = meshes[0].drawData;
  // The mesh is moved into new storage: its draw data pointer and frames come along, and nothing
  // is destroyed.
  ASSERT_TRUE(ResizeMeshArray(meshes, 3));
  EXPECT_EQ(meshes.capacity, 3);
  EXPECT_EQ(released, 0);
  EXPECT_EQ(meshes[0].drawData, held);
  EXPECT_EQ(meshes[0].frames[0].packed.count, 2);
  // Release destroys each mesh, and with it the one draw data object.
  meshes.Release();
  EXPECT_EQ(released, 1);  // destroying the mesh releases its draw data
}

}  // namespace
