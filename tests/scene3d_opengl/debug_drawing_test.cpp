// Debug drawings and the commands around the scene: what each draws, the
// state each puts back, billboards under the kept cull mode, leaving 3D.
#include <gtest/gtest.h>

#include <functional>

#include "core/engine_settings.h"
#include "desktop/font_commands.h"
#include "desktop/primitive_commands.h"
#include "scene3d/collision_commands.h"
#include "scene3d/scene3d_commands.h"
#include "scene3d/transform_commands.h"
#include "tests/scene3d_opengl/scene_fixture.h"

namespace {

constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kRed = 0x0000FF;

using DebugDrawingTest = SceneFixture;

// The smallest rectangle holding every pixel of the colour: left, top,
// right, bottom; all -1 when there is none.
std::array<int32_t, 4> Extent(const RgbaPicture& screen, uint32_t colour) {
  std::array<int32_t, 4> box{-1, -1, -1, -1};
  for (int32_t row = 0; row < screen.height; ++row) {
    for (int32_t column = 0; column < screen.width; ++column) {
      if (screen.Colour(column, row) != colour) continue;
      if (box[0] < 0 || column < box[0]) box[0] = column;
      if (box[1] < 0) box[1] = row;
      if (column > box[2]) box[2] = column;
      box[3] = row;
    }
  }
  return box;
}

TEST_F(DebugDrawingTest, ABoxOutlinesItsHalfAxesAroundItsCentre) {
  FlatView();
  Scene().DrawDebugBox({16, 12, 0}, {1, 0, 0}, {0, 2, 0}, {0, 0, 3}, kGreen, 1);
  const RgbaPicture screen = Screen();
  const std::array<int32_t, 4> box = Extent(screen, kGreen);
  // x 15..17 and y 10..14: columns 150..170, rows 100..140 (a line on a
  // pixel border may take either side).
  EXPECT_NEAR(box[0], 150, 1);
  EXPECT_NEAR(box[2], 170, 1);
  EXPECT_NEAR(box[1], 100, 1);
  EXPECT_NEAR(box[3], 140, 1);
  EXPECT_EQ(screen.Colour(160, 120), 0u);  // an outline, not a face
  EXPECT_EQ(screen.Colour(box[0], 120), kGreen);
  EXPECT_EQ(screen.Colour(160, box[1]), kGreen);
}

TEST_F(DebugDrawingTest, EveryDrawingPutsBackLightingColourAndSizes) {
  const std::pair<const char*, std::function<void()>> drawings[] = {
      {"axes", [] { DRAWAXES3D(16, 12, 0); }},
      {"dot", [] { DRAWDOT3D(16, 12, 0, kRed, 9); }},
      {"line", [] { DRAWLINE3D(2, 2, 0, 30, 20, 0, kRed, 7); }},
      {"sphere", [this] { Scene().DrawDebugSphere({16, 12, 0}, 5, kRed, 3); }},
      {"sphere of radius 0", [this] { Scene().DrawDebugSphere({16, 12, 0}, 0, kRed, 3); }},
      {"box", [this] { Scene().DrawDebugBox({16, 12, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, kRed, 4); }},
  };
  for (const auto& [name, draw] : drawings) {
    ClearScene();
    FlatView();
    SETLIGHT(0, 0xFFFFFF, 0, 0, 0, 0, 0, -1, 180);
    Renderer().currentAlpha = 0.75f;
    glPushMatrix();
    glTranslatef(1, 2, 3);
    draw();
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    glPopMatrix();
    EXPECT_EQ(m[12], 1.0f) << name;
    EXPECT_EQ(m[14], 3.0f) << name;
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING)) << name;
    float colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 1.0f) << name;
    EXPECT_EQ(colour[1], 1.0f) << name;
    EXPECT_EQ(colour[3], 0.75f) << name;
    float size = 0;
    glGetFloatv(GL_LINE_WIDTH, &size);
    EXPECT_EQ(size, 1.0f) << name;
    glGetFloatv(GL_POINT_SIZE, &size);
    EXPECT_EQ(size, 1.0f) << name;
    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH)) << name;
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL) && std::string(name) != "axes") << name;
    Renderer().currentAlpha = 1.0f;
  }
}

TEST_F(DebugDrawingTest, AxesStandAtTheWorldPointWhateverObjectIsPlaced) {
  FlatView();
  SETPOSITION(0, 5, 0);
  Scene().ApplyObjectMatrix();  // the object's placement on GL's matrix
  DRAWAXES3D(10, 12, 0);
  const RgbaPicture screen = Screen();
  // The red arrow runs 20 units right along row 120, not row 70.
  EXPECT_EQ(screen.Colour(Column(15), 120) & 0xFF, 0xFFu);
  EXPECT_EQ(screen.Colour(Column(15), 70), 0u);
}

TEST_F(DebugDrawingTest, HitTestsInDebugModeDrawWhatTheyTested) {
  BuildQuad(1, 4, 4, 8, 8, 0, 0xFFFFFF);
  FlatView();
  engineSettings.debugMode = 1;
  EXPECT_EQ(OBJECTHITSSPHERE(1, 0, 1, 20, 12, 0), 0.0);  // missed: a green sphere
  EXPECT_EQ(OBJECTHITSBOX(1, 0, 6, 6, 0, 2, 2, 2), 1.0);   // hit: a red box
  engineSettings.debugMode = 0;
  const RgbaPicture screen = Screen();
  const std::array<int32_t, 4> sphere = Extent(screen, kGreen);
  EXPECT_NEAR(sphere[0], 190, 2);
  EXPECT_NEAR(sphere[2], 210, 2);
  EXPECT_NE(Extent(screen, kRed)[0], -1);
}

using SceneCommandTest = SceneFixture;

TEST_F(SceneCommandTest, ABillboardDrawsWithCullModeMinusOneAndTheKeptModeComesBack) {
  LoadPicture(3, 16, 16, [](int32_t, int32_t) { return kGreen; });
  FlatView();
  SETCULLMODE(1);
  DRAWBILLBOARD(3, 16, 12, 0, 0.5);
  EXPECT_EQ(Pixel(Column(16), Row(12.2f)), kGreen);  // its bottom edge on the point
  GLint front = 0;
  glGetIntegerv(GL_FRONT_FACE, &front);
  EXPECT_EQ(front, GL_CW);
  EXPECT_EQ(Scene().cullMode, 1);
  DRAWBILLBOARD(65536 + 3, 6, 6, 0, 0.5);  // as a 16-bit number: sprite 3
  EXPECT_EQ(Pixel(Column(6), Row(6.2f)), kGreen);
}

TEST_F(SceneCommandTest, TextInTheSceneAndLeavingIt) {
  FlatView();
  PRINT3D("HI", 16, 12, 0, 0.5);  // two glyphs 4 units wide, standing on the point
  const RgbaPicture text = Screen();
  int32_t lit = 0;
  for (int32_t row = 0; row < 240; ++row) {
    for (int32_t column = 0; column < 320; ++column) {
      if (text.Colour(column, row) == 0) continue;
      ++lit;
      EXPECT_TRUE(column >= 120 && column < 200 && row >= 80 && row <= 120) << column << "," << row;
    }
  }
  EXPECT_GT(lit, 20);
  SETLIGHT(-3, 0, 0, 0, 0, 0, 0, 0, 1);
  LEAVE3DMODE();
  EXPECT_EQ(Scene().shadowPass, 0);
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
  FILLRECTANGLE(0, 0, 10, 10, kRed);  // 2D again: from the top-left
  EXPECT_EQ(Pixel(5, 5), kRed);
}

}  // namespace
