#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstring>

#include "desktop/primitive_commands.h"
#include "tests/desktop/surface_fixture.h"

namespace {

constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;

// A 3D view as simple as can be: identity modelview, the screen's pixels as
// world units with y up.
class Text3DTest : public SurfaceFixture {
 protected:
  void LookStraightAtTheScreen() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 320, 0, 240, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
  const TextVertex& Vertex(int32_t i) { return Renderer().textVertices[i]; }
};

TEST_F(Text3DTest, ABillboardStandsOnItsPointFacingTheCamera) {
  // Sprite 3: 64 x 32, its top half red, its bottom half green.
  FILLRECTANGLE(0, 0, 64, 16, kRed);
  FILLRECTANGLE(0, 16, 64, 16, kGreen);
  Renderer().GrabScreenToSprite(3, 0, 0, 64, 32);
  Clear(0);
  LookStraightAtTheScreen();
  Renderer().DrawBillboardSprite(3, 100, 100, 0, 1.0f);
  // 32 x 16 units: bottom edge from x 84 to 116 at y 100, upright.
  EXPECT_FLOAT_EQ(Vertex(0).x, 84);
  EXPECT_FLOAT_EQ(Vertex(1).x, 116);
  EXPECT_FLOAT_EQ(Vertex(2).y, 116);
  EXPECT_FLOAT_EQ(Vertex(1).u, 63.5f / 64);
  EXPECT_FLOAT_EQ(Vertex(2).v, 31.5f / 32);
  const int32_t bottom = 239 - 100;  // screen row of y = 100
  EXPECT_EQ(Pixel(100, bottom - 2), kGreen);
  EXPECT_EQ(Pixel(85, bottom - 13), kRed);
  EXPECT_EQ(Pixel(83, bottom - 8), 0u);
  EXPECT_EQ(Pixel(117, bottom - 8), 0u);
  EXPECT_EQ(Pixel(100, bottom + 1), 0u);
  GLint wrap = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
  EXPECT_EQ(wrap, GL_REPEAT);
}

TEST_F(Text3DTest, GlyphQuadsAreCentredOnThePointAlongTheRightVector) {
  LookStraightAtTheScreen();
  Renderer().DrawText3D(0, "AB", 100, 50, 0, 0.5f);  // built-in font, 8 x 8 cells
  ASSERT_EQ(Renderer().textVertices.count, 8);
  EXPECT_FLOAT_EQ(Vertex(0).x, 96);  // two 4-unit glyphs, starting 4 left
  EXPECT_FLOAT_EQ(Vertex(0).y, 50);
  EXPECT_FLOAT_EQ(Vertex(2).x, 100);
  EXPECT_FLOAT_EQ(Vertex(2).y, 54);
  EXPECT_FLOAT_EQ(Vertex(4).x, 100);
  const TextVertex glyph3d[4] = {Vertex(0), Vertex(1), Vertex(2), Vertex(3)};
  // The glyph of 'A' comes from the same cell as in flat text.
  Renderer().SetViewport(0, 0, 0, 0);
  Renderer().DrawText(0, "A", 0, 0, 0);
  const TextVertex flat[4] = {Vertex(0), Vertex(1), Vertex(2), Vertex(3)};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(glyph3d[i].u, flat[i].u) << i;
    EXPECT_FLOAT_EQ(glyph3d[i].v, flat[i].v) << i;
  }

  LookStraightAtTheScreen();
  Renderer().DrawText3D(0, "abc", 100, 50, 0, 0.5f);
  EXPECT_FLOAT_EQ(Vertex(0).x, 94);
}

TEST_F(Text3DTest, FlatTextStandsAboveTheProjectedPoint) {
  Renderer().SetViewport(0, 0, 0, 0);  // y down, as the 2D state
  GLfloat before[16];
  glGetFloatv(GL_PROJECTION_MATRIX, before);
  Renderer().DrawText3D(0, "AB", 160, 120, 0, 0);
  ASSERT_EQ(Renderer().textVertices.count, 8);
  EXPECT_FLOAT_EQ(Vertex(3).x, 152);  // centred: 160 - 2 * 8 / 2
  EXPECT_FLOAT_EQ(Vertex(3).y, 112);  // one glyph height above
  GLfloat after[16];
  glGetFloatv(GL_PROJECTION_MATRIX, after);
  EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
  EXPECT_EQ(Pixel(153, 113), 0x080808u);  // the outline of 'A'
}

TEST_F(Text3DTest, CullingAndLightingComeBackOnEveryPath) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glFrustum(-1, 1, -1, 1, 1, 10);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_CULL_FACE);
  glEnable(GL_LIGHTING);
  Renderer().textVertices.count = 0;
  Renderer().DrawText3D(0, "A", 0, 0, 0, 0);  // on the camera plane: w is 0
  EXPECT_EQ(Renderer().textVertices.count, 0);
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  Renderer().DrawText3D(0, "A", 0, 0, -5, 1);
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  Renderer().DrawText3D(0, "A", 0, 0, -5, 1);
  EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
}

}  // namespace
