// Meshes drawn through the commands: the frames a draw blends, buffers
// against client arrays, the static buffer after a rebuild, culling, world
// and model slots, copies of drawn meshes, texture numbers out of range.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

#include "desktop/opengl/gl_entry_points.h"
#include "scene3d/object_commands.h"
#include "scene3d/opengl/gl_mesh_draw_data.h"
#include "scene3d/scene3d_commands.h"
#include "scene3d/transform_commands.h"
#include "tests/scene3d_opengl/scene_fixture.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

class MeshDrawingTest : public SceneFixture {
 protected:
  // The screen after the draw, on a cleared flat view.
  RgbaPicture Drawn(const std::function<void()>& draw) {
    ClearScene();
    FlatView();
    draw();
    return Screen();
  }
  // The same scene with buffer objects and with client arrays.
  void ExpectSameWithoutBuffers(const char* name, const std::function<void()>& draw) {
    const RgbaPicture withBuffers = Drawn(draw);
    const auto bind = glEntryPoints.glBindBufferARB;
    glEntryPoints.glBindBufferARB = nullptr;
    const RgbaPicture withArrays = Drawn(draw);
    glEntryPoints.glBindBufferARB = bind;
    EXPECT_TRUE(withBuffers.rgba == withArrays.rgba) << name;
    int32_t drawn = 0;
    for (int32_t i = 0; i < 320 * 240; ++i) drawn += withArrays.rgba[4 * i] != 0 || withArrays.rgba[4 * i + 1] != 0;
    EXPECT_GT(drawn, 1000) << name;
  }
  MeshObjectX& Mesh(int32_t n, int32_t k = 0) { return Scene().slots[n].meshes[k]; }
};

TEST_F(MeshDrawingTest, BlendsDrawTheFramesTheyName) {
  ASSERT_EQ(LOADOBJECT(MovingQuadModel("quad.ddd", 7).c_str(), 1), 1.0);
  const RgbaPicture frame2 = Drawn([] { DRAWOBJECT(1, 2); });
  EXPECT_EQ(frame2.Colour(Column(3.5f), Row(1.5f)), kWhite);
  EXPECT_TRUE(Drawn([] { DRAWOBJECTANIMATED(1, 0, 4, 0.5, 1); }).rgba == frame2.rgba);
  // 0.4 of the way from frame 2 to frame 3: the quad's left edge at 3.4.
  const RgbaPicture at24 = Drawn([] { DRAWOBJECTANIMATED(1, 0, 4, 0.6, 1); });
  EXPECT_EQ(at24.Colour(Column(3.4f) - 1, Row(1.5f)), 0u);
  EXPECT_EQ(at24.Colour(Column(3.4f), Row(1.5f)), kWhite);
  EXPECT_EQ(at24.Colour(Column(4.4f) - 1, Row(1.5f)), kWhite);
  EXPECT_EQ(at24.Colour(Column(4.4f), Row(1.5f)), 0u);
  // Frames outside the mesh are held to its first and last.
  EXPECT_TRUE(Drawn([] { DRAWOBJECT(1, -3); }).rgba == Drawn([] { DRAWOBJECT(1, 0); }).rgba);
  EXPECT_TRUE(Drawn([] { DRAWOBJECT(1, 99); }).rgba == Drawn([] { DRAWOBJECT(1, 6); }).rgba);
  EXPECT_FALSE(Drawn([] { DRAWOBJECT(1, 6); }).rgba == Drawn([] { DRAWOBJECT(1, 5); }).rgba);
}

TEST_F(MeshDrawingTest, BuffersAndClientArraysDrawTheSamePixels) {
  ASSERT_EQ(LOADOBJECT(SheetModel("sheet.ddd", 2, false).c_str(), 1), 1.0);
  ASSERT_EQ(LOADOBJECT(SheetModel("coloured.ddd", 2, true).c_str(), 2), 1.0);
  LoadPicture(5, 16, 16, [](int32_t x, int32_t y) { return (x / 4 + y / 4) % 2 ? 0x30C0F0u : 0xF08040u; });
  LoadPicture(6, 8, 8, [](int32_t x, int32_t y) { return 0x404040u + 0x101010u * static_cast<uint32_t>((x + y) % 8); });
  ExpectSameWithoutBuffers("plain", [] { DRAWOBJECT(1, 0); });
  ExpectSameWithoutBuffers("second frame", [] { DRAWOBJECT(1, 1); });
  ExpectSameWithoutBuffers("textured", [] {
    SETOBJECTTEXTURE(5, -1);
    DRAWOBJECT(1, 0);
  });
  ExpectSameWithoutBuffers("two textures", [] {
    SETOBJECTTEXTURE(5, 6);
    DRAWOBJECT(2, 1);
  });
  ExpectSameWithoutBuffers("coloured", [] { DRAWOBJECT(2, 0); });
  ExpectSameWithoutBuffers("blended", [] { DRAWOBJECTANIMATED(2, 0, 1, 0.3, 0); });
  ExpectSameWithoutBuffers("offset", [] {
    SETTEXTURESCROLL(0.25, 0.5);
    SETOBJECTTEXTURE(5, -1);
    DRAWOBJECT(1, 0);
  });
  ExpectSameWithoutBuffers("sphere-mapped", [] {
    SETSPHEREMAPPING(1);
    SETOBJECTTEXTURE(5, -1);
    DRAWOBJECT(1, 0);
  });
  ExpectSameWithoutBuffers("lit", [] {
    SETLIGHT(0, 0xFFFFFF, 0, 0, 0, 0.3, 0.2, -1, 180);
    SETLIGHT(1, 0x4080FF, 16, 12, 8, 0, 0, 0, 120);
    DRAWOBJECT(2, 0);
  });
}

TEST_F(MeshDrawingTest, TheStaticBufferFollowsARebuild) {
  // Built without normals: every vertex takes the table's first; the
  // first shadow draw computes the flat normals and rebuilds the triangles.
  SETNORMALMODE(0);
  BuildQuad(1, 4, 4, 28, 20, 0, kWhite);
  auto lit = [] {
    SETLIGHT(0, 0xFFFFFF, 0, 0, 0, 0.3, 0.2, -1, 180);
    DRAWOBJECT(1, 0);
  };
  const RgbaPicture loaded = Drawn(lit);
  ASSERT_NE(static_cast<GlMeshDrawData*>(Mesh(1).drawData)->staticBuffer, 0u);
  const uint32_t builds = Mesh(1).buildCount;
  Drawn([] {
    SETLIGHT(-3, 0xFFFFFF, 0, 0, 50, 0, 0, 0, 1);
    DRAWOBJECT(1, 0);
    SETLIGHT(-3, 0xFFFFFF, 0, 0, 50, 0, 0, 0, 0);
  });
  ASSERT_NE(Mesh(1).buildCount, builds);
  const RgbaPicture rebuilt = Drawn(lit);
  EXPECT_FALSE(rebuilt.rgba == loaded.rgba);  // the new normals light it otherwise
  const auto bind = glEntryPoints.glBindBufferARB;
  glEntryPoints.glBindBufferARB = nullptr;
  const RgbaPicture fromArrays = Drawn(lit);
  glEntryPoints.glBindBufferARB = bind;
  EXPECT_TRUE(rebuilt.rgba == fromArrays.rgba);
}

TEST_F(MeshDrawingTest, ACulledMeshLeavesTheGlStateAlone) {
  ASSERT_EQ(LOADOBJECT(MovingQuadModel("quad.ddd", 1).c_str(), 1), 1.0);
  ClearScene();
  FlatView();
  SETPOSITION(40, 0, 0);  // the quad at x 41..42, past the right plane
  glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
  const RgbaPicture before = Screen();
  DRAWOBJECT(1, 0);
  float colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_EQ(colour[0], 0.25f);
  EXPECT_EQ(colour[2], 0.75f);
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
  EXPECT_EQ(Mesh(1).drawData, nullptr);  // no buffer made
  EXPECT_TRUE(Screen().rgba == before.rgba);
  SETPOSITION(30, 0, 0);  // one unit in: drawn
  DRAWOBJECT(1, 0);
  EXPECT_EQ(Pixel(Column(31.5f), Row(1.5f)), kWhite);
}

TEST_F(MeshDrawingTest, ANeedleStretchedAfterATurnIsNotCulledAtTheScreensEdge) {
  // A bar 4 long and 1 wide along (1, -1): turned 45 degrees it lies along
  // x, and the parent level stretches it to 40 x 1, centred 17 units past
  // the right edge: x 29..69 at y 11.5..12.5, its left 3 units in view.
  const float d = 2 / std::sqrt(2.0f), n = 0.5f / std::sqrt(2.0f);
  BEGINOBJECT(1);
  ADDOBJECTVERTEX(-d - n, d - n, 0, 0, 0, kWhite);
  ADDOBJECTVERTEX(d - n, -d - n, 0, 0, 0, kWhite);
  ADDOBJECTVERTEX(-d + n, d + n, 0, 0, 0, kWhite);
  ADDOBJECTVERTEX(d + n, -d + n, 0, 0, 0, kWhite);
  ENDOBJECT();
  const RgbaPicture drawn = Drawn([] {
    SETPOSITION(49, 12, 0);
    SETSCALE(10, 1, 1);
    PUSHTRANSFORM();
    ADDROTATION(45, 0, 0, 1);
    DRAWOBJECT(1, 0);
  });
  int32_t white = 0;
  for (int32_t i = 0; i < 320 * 240; ++i) white += drawn.Colour(i % 320, i / 320) == kWhite;
  EXPECT_NEAR(white, 300, 30);
  EXPECT_EQ(drawn.Colour(Column(30.5f), Row(12)), kWhite);
}

TEST_F(MeshDrawingTest, AWorldDrawsEveryMeshWithItsTexturesAModelItsFirst) {
  const uint32_t red = 0x0000FF;
  const uint32_t green = 0x00FF00;
  WriteBmp("red.bmp", 4, 4, [&](int32_t, int32_t) { return red; });
  WriteBmp("green.bmp", 4, 4, [&](int32_t, int32_t) { return green; });
  MovingQuadModel("a.ddd", 1, 1, 1);
  MovingQuadModel("b.ddd", 1, 4, 1);
  MovingQuadModel("c.ddd", 1, 7, 1);
  const std::string world = Path("w.ddw");
  std::ofstream(world) << ";DDW\r\n[textures]\r\ncount=2\r\n1=red.bmp\r\n2=green.bmp\r\n"
                          "[objects]\r\ncount=3\r\n1=a.ddd\r\n2=b.ddd\r\n3=c.ddd\r\n1ta=1\r\n2ta=2\r\n3ta=1\r\n"
                          "1tb=-1\r\n2tb=-1\r\n3tb=-1\r\n";  // no tb would mean the first image
  ASSERT_EQ(LOADOBJECT(world.c_str(), 3), 1.0);
  ASSERT_EQ(Scene().slots[3].meshes.count, 3);
  Mesh(3, 2).textureA = 9;  // past the world's list: no texture
  SETOBJECTTEXTURE(70000, -1);  // the sprites bound for models do not matter
  const RgbaPicture drawn = Drawn([] { DRAWOBJECT(3, 0); });
  EXPECT_EQ(drawn.Colour(Column(1.5f), Row(1.5f)), red);
  EXPECT_EQ(drawn.Colour(Column(4.5f), Row(1.5f)), green);
  EXPECT_EQ(drawn.Colour(Column(7.5f), Row(1.5f)), kWhite);

  // A model slot with a second mesh draws the first only.
  ASSERT_EQ(LOADOBJECT(MovingQuadModel("m.ddd", 1, 1, 4).c_str(), 4), 1.0);
  ObjectSlot& slot = Scene().slots[4];
  ASSERT_TRUE(ResizeMeshArray(slot.meshes, 2));
  slot.meshes.count = 2;
  ASSERT_TRUE(CopyMeshObjectX(slot.meshes[1], slot.meshes[0]));
  const RgbaPicture model = Drawn([] { DRAWOBJECT(4, 0); });
  EXPECT_EQ(model.Colour(Column(1.5f), Row(4.5f)), kWhite);
}

TEST_F(MeshDrawingTest, CopiesShareNoGlObjectAndMovesHandThemOver) {
  ASSERT_EQ(LOADOBJECT(SheetModel("sheet.ddd", 1, true).c_str(), 1), 1.0);
  const RgbaPicture original = Drawn([] { DRAWOBJECT(1, 0); });
  auto* drawn = static_cast<GlMeshDrawData*>(Mesh(1).drawData);
  ASSERT_NE(drawn, nullptr);
  ObjectSlot& copySlot = Scene().slots[2];
  ASSERT_TRUE(ResizeMeshArray(copySlot.meshes, 1));
  copySlot.meshes.count = 1;
  ASSERT_TRUE(CopyMeshObjectX(copySlot.meshes[0], Mesh(1)));
  ComputeFrameBounds(copySlot.meshes[0]);  // bounds are made again after a copy, as after a load
  EXPECT_EQ(copySlot.meshes[0].drawData, nullptr);
  Mesh(1).Clear(false);  // deletes the source's buffers only
  EXPECT_TRUE(Drawn([] { DRAWOBJECT(2, 0); }).rgba == original.rgba);
  auto* copied = static_cast<GlMeshDrawData*>(Mesh(2).drawData);
  ASSERT_NE(copied, nullptr);
  MeshObjectX moved;
  SwapMeshObjectX(moved, Mesh(2));
  EXPECT_EQ(moved.drawData, copied);
  EXPECT_EQ(Mesh(2).drawData, nullptr);
  SwapMeshObjectX(moved, Mesh(2));
  EXPECT_TRUE(Drawn([] { DRAWOBJECT(2, 0); }).rgba == original.rgba);
}

TEST_F(MeshDrawingTest, SpriteNumbersOutsideTheTableBindNoTexture) {
  ASSERT_EQ(LOADOBJECT(MovingQuadModel("quad.ddd", 1).c_str(), 1), 1.0);
  for (const auto& textures : {std::pair{70000.0, -1.0}, std::pair{-1e9, 70000.0}, std::pair{65536.0, 65536.0}}) {
    const RgbaPicture drawn = Drawn([&] {
      SETOBJECTTEXTURE(textures.first, textures.second);
      DRAWOBJECT(1, 0);
    });
    EXPECT_EQ(drawn.Colour(Column(1.5f), Row(1.5f)), kWhite) << textures.first << " " << textures.second;
  }
  DRAWOBJECT(5000, 0);  // no such object: nothing
  DRAWOBJECTANIMATED(-1, 0, 1, 0.5, 1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
