/*
 * Tests how a mesh's frames become draw lists in the front end's table in swr::Context:
 * CompileFrameLists makes one list per frame, and the mesh's draw data holds each frame's list
 * number. ListOfFrame follows that number to the list, and Pixels snapshots the canvas so two
 * draws can be compared. ListBytes totals the table's and the lists' storage, so a test can check
 * that repeated builds release what they replace. Each test relies on SceneRig's SetUp having
 * started the front end and its context over the 320 x 240 canvas.
 */
#include <algorithm>
#include <functional>
#include <string>

#include "handheld/graphics/fixed_gl/draw_lists.h"
#include "handheld/graphics/scene3d/fixed_gl_mesh_draw_data.h"
#include "tests/handheld_scene3d/scene_rig.h"

namespace handheld_scene3d_test {
namespace {

using MeshLists = SceneRig;

// Reads the frame's list number from the mesh's current draw data and indexes the context's table
// with it; there is no check, so the mesh must be compiled in the current context and the frame
// must exist.
const swr::DrawList& ListOfFrame(MeshObjectX& mesh, int32_t frame) {
  return swr::Context().drawLists[FixedGlMeshDrawData::Current(mesh)->frameLists[frame]];
}

std::vector<uint16_t> Pixels(const swr_test::RasterCanvas& canvas) {
  // Copies all 76,800 colour entries (320 x 240) into a vector, so two whole images can be
  // compared with ==.
  return {canvas.state.colorBuffer, canvas.state.colorBuffer + 320 * 240};
}

TEST_F(MeshLists, EachFrameHasItsListColoursOnlyWhereAVertexIsNotWhite) {
  MeshObjectX mesh;
  AddFrame(mesh, Square(0, 0, -3));                // white
  AddFrame(mesh, Square(0, 0, -3), 1, 0.5f, 1);  // coloured
  AddFrame(mesh, {});                              // no triangles
  const int32_t before = ListCount();
  ASSERT_NE(CompileFrameLists(mesh), nullptr);
  // One list per frame, the empty frame included.
  EXPECT_EQ(ListCount(), before + 3);
  struct Expect {
    int32_t vertices, hasColor;
  };
  // Square gives two triangles, so six corners: six vertices and six indices each. The empty frame
  // has zero, and its flags are left at zero.
  const Expect expected[] = {{6, 0}, {6, 1}, {0, 0}};
  for (int32_t f = 0; f < 3; ++f) {
    SCOPED_TRACE(f);
    const swr::DrawList& list = ListOfFrame(mesh, f);
    EXPECT_EQ(list.vertices.count, expected[f].vertices);
    EXPECT_EQ(list.indices.count, expected[f].vertices);
    EXPECT_EQ(list.hasColor, expected[f].hasColor);
    // Texture-coordinate and normal flags are checked only on lists that hold vertices.
    if (expected[f].vertices > 0) {
      EXPECT_EQ(list.hasTexCoord, 1);
      EXPECT_EQ(list.hasNormal, 1);
    }
  }
  // A NaN colour is not white.
  MeshObjectX odd;
  AddFrame(odd, Square(0, 0, -3));
  // Changes only the green of the fifth corner; every other corner stays white.
  odd.frames[0].triangles[4].g = std::numeric_limits<float>::quiet_NaN();
  ASSERT_NE(CompileFrameLists(odd), nullptr);
  EXPECT_EQ(ListOfFrame(odd, 0).hasColor, 1);
}

TEST_F(MeshLists, ALaterFrameLargerThanFrameZeroIsRecordedWhole) {
  MeshObjectX mesh;
  AddFrame(mesh, Square(0, 0, -3));
  std::vector<Point3> many;
  for (int32_t i = 0; i < 40; ++i) {
    // 40 squares of 6 corners give 240 vertices against frame 0's 6, so frame 1's list must grow
    // past frame 0's size to hold them all.
    for (const Point3& p : Square(static_cast<float>(i % 5) * 0.1f, 0, -3, 0.05f)) many.push_back(p);
  }
  AddFrame(mesh, many);
  ASSERT_NE(CompileFrameLists(mesh), nullptr);
  EXPECT_EQ(ListOfFrame(mesh, 1).vertices.count, 240);
}

TEST_F(MeshLists, AMeshWithoutFramesMakesNoListAndDrawsNothing) {
  MeshObjectX mesh;
  const int32_t before = ListCount();
  // With no frames, nothing is compiled; the draw that follows must not compile either, allocate a
  // list or attach draw data.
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
  // Six frames, each square 0.8 further right, so every frame draws a different image.
  for (int32_t f = 0; f < 6; ++f) AddFrame(slot.meshes[0], Square(-2.0f + 0.8f * f, 0, -6, 0.3f));
  BEGIN3DMODE(1, 100, 60);

  // Clears colour to black and depth to 0xFFFF before each draw, so the snapshots depend only on
  // that draw.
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
  // An animated draw from frame 2 to 5 at 0.5 gives exactly frame 2's image, with no blend between
  // frames.
  EXPECT_EQ(drawn([] { DRAWOBJECTANIMATED(4, 2, 5, 0.5, 1); }), frame2);
  // Out-of-range frames clamp: -3 draws frame 0 and 99 draws the last, frame 5.
  EXPECT_EQ(drawn([] { DRAWOBJECT(4, -3); }), frame0);
  EXPECT_EQ(drawn([] { DRAWOBJECT(4, 99); }), frame5);
  // The draws compiled the mesh once; they allocate no lists.
  const int32_t lists = ListCount();
  // Frame 1 had not been drawn yet, and drawing it still adds no list, because the first draw
  // compiled all six frames.
  DRAWOBJECT(4, 1);
  EXPECT_EQ(ListCount(), lists);
}

// What the front end holds for its lists: the table and every list's
// storage.
int64_t ListBytes() {
  const swr::GrowBuffer<swr::DrawList>& table = swr::Context().drawLists;
  // Counts capacities, not counts, so storage that keeps growing across rebuilds is caught; the
  // products are taken in 64 bits.
  int64_t bytes = int64_t{table.capacity} * int64_t{sizeof(swr::DrawList)};
  for (int32_t i = 0; i < table.count; ++i) {
    bytes += int64_t{table[i].vertices.capacity} * int64_t{sizeof(swr::InputVertex)};
    bytes += int64_t{table[i].indices.capacity} * int64_t{sizeof(int32_t)};
  }
  return bytes;
}

TEST_F(MeshLists, ABuildReleasesTheListsOfTheBuildItReplaces) {
  BuildQuad(1, -1, -1, 1, 1, -3, 0x0000FF);
  const std::string model = Path("quad.ddd");
  ASSERT_EQ(SAVEOBJECT(model.c_str(), 1), 1.0);
  const std::string world = Path("quads.ddw");
  // A world naming the saved model twice, so one load builds two meshes into the slot.
  WriteFile(world, ";DDW\n[objects]\ncount=2\n1=quad.ddd\n2=quad.ddd\n");
  struct Case {
    const char* name;
    int32_t repeats;
    std::function<void()> build;  // into slot 2, with its lists live
  };
  const Case cases[] = {
      {"model", 1000, [&] { ASSERT_EQ(LOADOBJECT(model.c_str(), 2), 1.0); }},
      {"world", 100, [&] { ASSERT_EQ(LOADOBJECT(world.c_str(), 2), 1.0); }},
      {"built", 100, [] { BuildQuad(2, -1, -1, 1, 1, -3, 0x0000FF); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first build may allocate; the counts taken after it are the baseline that every rebuild
    // must return to.
    c.build();
    const int32_t lists = ListCount();
    const int64_t bytes = ListBytes();
    for (int32_t i = 0; i < c.repeats; ++i) c.build();
    EXPECT_EQ(ListCount(), lists);
    EXPECT_EQ(ListBytes(), bytes);
    // After all the rebuilds, the slot still draws its quad over the centre pixel.
    canvas.Clear(kBlack, 0xFFFF);
    BEGIN3DMODE(1, 100, 60);
    DRAWOBJECT(2, 0);
    EXPECT_EQ(canvas.Color(160, 120), kRed565);
  }
}

TEST_F(MeshLists, ACopiedMeshDrawsTheSameLists) {
  MeshObjectX mesh;
  AddFrame(mesh, Square(0, 0, -3), 0, 1, 0);
  AddFrame(mesh, Square(1, 0, -3), 0, 1, 0);
  ASSERT_NE(CompileFrameLists(mesh), nullptr);
  MeshObjectX copy;
  ASSERT_TRUE(CopyMeshObjectX(copy, mesh));
  // The copy gets its own draw data but keeps the same list numbers, so copying makes no new
  // lists.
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
  // Clearing the original leaves the copy's lists alone; the last owner to
  // let go deletes them, and their numbers come back.
  const int32_t first = copied->frameLists[0];
  mesh.Clear(true);
  ASSERT_NE(FixedGlMeshDrawData::Current(copy), nullptr);
  canvas.Clear(kBlack, 0xFFFF);
  scene.DrawMesh(copy, 0, 0, 0, false, nullptr, 0);
  EXPECT_EQ(canvas.Color(160, 120), kGreen565);
  // With both owners cleared, both lists' storage is freed, and GenLists hands out the freed
  // numbers again.
  copy.Clear(true);
  EXPECT_EQ(swr::Context().drawLists[first].vertices.items, nullptr);
  EXPECT_EQ(swr::Context().drawLists[first + 1].vertices.items, nullptr);
  EXPECT_EQ(swr::GenLists(2), first);
}

TEST_F(MeshLists, ListsFromBeforeTheFrontEndStartedOverAreNotDeletedAgain) {
  MeshObjectX mesh;
  AddFrame(mesh, Square(0, 0, -3));
  ASSERT_NE(CompileFrameLists(mesh), nullptr);
  // The display opens again: every list is gone and numbers start over.
  swr::InitContext(canvas.state.colorBuffer, canvas.state.depthBuffer, 320, 240);
  MeshObjectX other;
  AddFrame(other, Square(0, 0, -3));
  ASSERT_NE(CompileFrameLists(other), nullptr);
  // Numbering restarts at 0, the same number the first mesh was given.
  ASSERT_EQ(FixedGlMeshDrawData::Current(other)->frameLists[0], 0);
  // The first mesh's numbers name the other's lists now: it neither draws
  // them as its own nor deletes them.
  EXPECT_EQ(FixedGlMeshDrawData::Current(mesh), nullptr);
  mesh.Clear(true);
  // Frame 0 of the other mesh still has its 6 indices, so clearing the stale mesh did not delete
  // list 0.
  EXPECT_EQ(ListOfFrame(other, 0).indices.count, 6);
}

TEST_F(MeshLists, TheObjectMatrixPlacesTheMesh) {
  BuildQuad(1, -0.2f, -0.2f, 0.2f, 0.2f, 0, 0x0000FF);
  BEGIN3DMODE(1, 100, 60);
  SETCAMERA(0, 0, 5, 0, 0, 0);
  // With the camera 5 units back, the quad sits right of the centre: the centre pixel stays black
  // and x = 201 is covered.
  SETPOSITION(1, 0, 0);  // to the right of the centre
  DRAWOBJECT(1, 0);
  EXPECT_EQ(canvas.Color(160, 120), kBlack);
  EXPECT_EQ(canvas.Color(160 + 41, 120), kRed565);
  // The draw leaves the view matrix as it found it.
  DRAWOBJECT(1, 0);
  // The draw pushes and pops the matrix stack, leaving its depth at 0.
  EXPECT_EQ(swr::Context().stackDepth, 0);
}

}  // namespace
}  // namespace handheld_scene3d_test
