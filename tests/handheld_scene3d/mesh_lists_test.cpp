#include <algorithm>

#include "handheld/graphics/fixed_gl/draw_lists.h"
#include "handheld/graphics/scene3d/fixed_gl_mesh_draw_data.h"
#include "tests/handheld_scene3d/scene_rig.h"

namespace handheld_scene3d_test {
namespace {

using MeshLists = SceneRig;

const swr::DrawList& ListOfFrame(MeshObjectX& mesh, int32_t frame) {
  return swr::Context().drawLists[FixedGlMeshDrawData::Current(mesh)->frameLists[frame]];
}

std::vector<uint16_t> Pixels(const swr_test::RasterCanvas& canvas) {
  return {canvas.state.colorBuffer, canvas.state.colorBuffer + 320 * 240};
}

TEST_F(MeshLists, EachFrameHasItsListColoursOnlyWhereAVertexIsNotWhite) {
  MeshObjectX mesh;
  AddFrame(mesh, Square(0, 0, -3));                // white
  AddFrame(mesh, Square(0, 0, -3), 1, 0.5f, 1);  // coloured
  AddFrame(mesh, {});                              // no triangles
  const int32_t before = ListCount();
  ASSERT_NE(CompileFrameLists(mesh), nullptr);
  EXPECT_EQ(ListCount(), before + 3);
  struct Expect {
    int32_t vertices, hasColor;
  };
  const Expect expected[] = {{6, 0}, {6, 1}, {0, 0}};
  for (int32_t f = 0; f < 3; ++f) {
    SCOPED_TRACE(f);
    const swr::DrawList& list = ListOfFrame(mesh, f);
    EXPECT_EQ(list.vertices.count, expected[f].vertices);
    EXPECT_EQ(list.indices.count, expected[f].vertices);
    EXPECT_EQ(list.hasColor, expected[f].hasColor);
    if (expected[f].vertices > 0) {
      EXPECT_EQ(list.hasTexCoord, 1);
      EXPECT_EQ(list.hasNormal, 1);
    }
  }
  // A NaN colour is not white.
  MeshObjectX odd;
  AddFrame(odd, Square(0, 0, -3));
  odd.frames[0].triangles[4].g = std::numeric_limits<float>::quiet_NaN();
  ASSERT_NE(CompileFrameLists(odd), nullptr);
  EXPECT_EQ(ListOfFrame(odd, 0).hasColor, 1);
}

TEST_F(MeshLists, ALaterFrameLargerThanFrameZeroIsRecordedWhole) {
  MeshObjectX mesh;
  AddFrame(mesh, Square(0, 0, -3));
  std::vector<Point3> many;
  for (int32_t i = 0; i < 40; ++i) {
    for (const Point3& p : Square(static_cast<float>(i % 5) * 0.1f, 0, -3, 0.05f)) many.push_back(p);
  }
  AddFrame(mesh, many);
  ASSERT_NE(CompileFrameLists(mesh), nullptr);
  EXPECT_EQ(ListOfFrame(mesh, 1).vertices.count, 240);
}

TEST_F(MeshLists, AMeshWithoutFramesMakesNoListAndDrawsNothing) {
  MeshObjectX mesh;
  const int32_t before = ListCount();
  EXPECT_EQ(CompileFrameLists(mesh), nullptr);
  scene.Begin3DMode(1, 100, 60);
  scene.DrawMesh(mesh, 0, 0, 0, false, nullptr, 0);
  EXPECT_EQ(ListCount(), before);
  EXPECT_EQ(mesh.drawData, nullptr);

  scene.slots[3].loaded = 1;  // loaded, no mesh
  DRAWOBJECT(3, 0);
  for (uint16_t pixel : Pixels(canvas)) ASSERT_EQ(pixel, kBlack);
}

TEST_F(MeshLists, FrameAIsDrawnAsCompiledClampedToTheFrames) {
  ObjectSlot& slot = scene.slots[4];
  ResizeMeshArray(slot.meshes, 1);
  slot.meshes.count = 1;
  slot.loaded = 1;
  for (int32_t f = 0; f < 6; ++f) AddFrame(slot.meshes[0], Square(-2.0f + 0.8f * f, 0, -6, 0.3f));
  BEGIN3DMODE(1, 100, 60);

  auto drawn = [&](auto draw) {
    canvas.Clear(kBlack, 0xFFFF);
    draw();
    return Pixels(canvas);
  };
  const auto frame0 = drawn([] { DRAWOBJECT(4, 0); });
  const auto frame2 = drawn([] { DRAWOBJECT(4, 2); });
  const auto frame5 = drawn([] { DRAWOBJECT(4, 5); });
  ASSERT_NE(frame0, frame2);
  ASSERT_NE(frame2, frame5);
  EXPECT_EQ(drawn([] { DRAWOBJECTANIMATED(4, 2, 5, 0.5, 1); }), frame2);
  EXPECT_EQ(drawn([] { DRAWOBJECT(4, -3); }), frame0);
  EXPECT_EQ(drawn([] { DRAWOBJECT(4, 99); }), frame5);
  // The draws compiled the mesh once; they allocate no lists.
  const int32_t lists = ListCount();
  DRAWOBJECT(4, 1);
  EXPECT_EQ(ListCount(), lists);
}

TEST_F(MeshLists, EveryBuildMakesNewListsOnlyTheLastAreDrawn) {
  BuildQuad(1, -1, -1, 1, 1, -3, 0x0000FF);
  const std::string path = Path("quad.ddd");
  ASSERT_EQ(SAVEOBJECT(path.c_str(), 1), 1.0);
  const int32_t before = ListCount();
  for (int i = 0; i < 3; ++i) ASSERT_EQ(LOADOBJECT(path.c_str(), 2), 1.0);
  EXPECT_EQ(ListCount(), before + 3);
  MeshObjectX& mesh = scene.slots[2].meshes[0];
  ASSERT_NE(FixedGlMeshDrawData::Current(mesh), nullptr);
  EXPECT_EQ(FixedGlMeshDrawData::Current(mesh)->frameLists[0], before + 2);
  BEGIN3DMODE(1, 100, 60);
  DRAWOBJECT(2, 0);
  EXPECT_EQ(canvas.Color(160, 120), kRed565);
}

TEST_F(MeshLists, ACopiedMeshDrawsTheSameLists) {
  MeshObjectX mesh;
  AddFrame(mesh, Square(0, 0, -3), 0, 1, 0);
  AddFrame(mesh, Square(1, 0, -3), 0, 1, 0);
  ASSERT_NE(CompileFrameLists(mesh), nullptr);
  MeshObjectX copy;
  ASSERT_TRUE(CopyMeshObjectX(copy, mesh));
  ASSERT_NE(copy.drawData, mesh.drawData);
  const FixedGlMeshDrawData* copied = FixedGlMeshDrawData::Current(copy);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->frameLists[0], FixedGlMeshDrawData::Current(mesh)->frameLists[0]);
  EXPECT_EQ(copied->frameLists[1], FixedGlMeshDrawData::Current(mesh)->frameLists[1]);
  const int32_t lists = ListCount();
  scene.Begin3DMode(1, 100, 60);
  scene.DrawMesh(copy, 0, 0, 0, false, nullptr, 0);
  EXPECT_EQ(ListCount(), lists);
  EXPECT_EQ(canvas.Color(160, 120), kGreen565);
  // Clearing the original leaves the copy's numbers alone.
  mesh.Clear(true);
  EXPECT_NE(FixedGlMeshDrawData::Current(copy), nullptr);
}

TEST_F(MeshLists, TheObjectMatrixPlacesTheMesh) {
  BuildQuad(1, -0.2f, -0.2f, 0.2f, 0.2f, 0, 0x0000FF);
  BEGIN3DMODE(1, 100, 60);
  SETCAMERA(0, 0, 5, 0, 0, 0);
  SETPOSITION(1, 0, 0);  // to the right of the centre
  DRAWOBJECT(1, 0);
  EXPECT_EQ(canvas.Color(160, 120), kBlack);
  EXPECT_EQ(canvas.Color(160 + 41, 120), kRed565);
  // The draw leaves the view matrix as it found it.
  DRAWOBJECT(1, 0);
  EXPECT_EQ(swr::Context().stackDepth, 0);
}

}  // namespace
}  // namespace handheld_scene3d_test
