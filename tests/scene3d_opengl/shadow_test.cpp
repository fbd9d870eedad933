// Stencil shadows: a box over a floor, its volume counted while the pass is
// open and the shadowed floor darkened to half when it closes.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "desktop/screen_commands.h"
#include "desktop/sprite_commands.h"
#include "scene3d/object_commands.h"
#include "scene3d/scene3d_commands.h"
#include "scene3d/transform_commands.h"
#include "tests/scene3d_opengl/scene_fixture.h"

namespace {

constexpr uint32_t kGrey = 0xC8C8C8;
constexpr uint32_t kHalfGrey = 0x646464;
constexpr uint32_t kRed = 0x0000FF;
constexpr int32_t kFloor = 1;
constexpr int32_t kBox = 2;

// Each channel within one of the other's.
bool Near(uint32_t a, uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
    if (d < -1 || d > 1) return false;
  }
  return true;
}

class ShadowTest : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    if (HasFatalFailure()) return;
    BuildQuad(kFloor, 0, 0, 32, 24, -10, kGrey, true);
    BuildBox(kBox, 2, kRed);
  }
  // A closed cube of half size h about the origin, its faces clockwise seen
  // from outside: the winding cull mode 1 shows and the volume counts.
  void BuildBox(int32_t n, float h, uint32_t colour) {
    Scene().BeginObject(n, 0);
    for (int axis = 0; axis < 3; ++axis) {
      for (float side : {-h, h}) {
        auto corner = [&](float u, float v) {
          float p[3];
          p[axis] = side;
          p[(axis + 1) % 3] = u;
          p[(axis + 2) % 3] = v;
          Scene().AddObjectVertex(p[0], p[1], p[2], 0, 0, colour);
        };
        // (u, v) counter-clockwise seen from +axis: clockwise seen from
        // outside the -axis face; the +axis face takes them turned round.
        const float square[2][3][2] = {{{-h, -h}, {h, -h}, {h, h}}, {{-h, -h}, {h, h}, {-h, h}}};
        for (const auto& triangle : square) {
          for (int k = 0; k < 3; ++k) {
            const auto& c = triangle[side < 0 ? k : 2 - k];
            corner(c[0], c[1]);
          }
        }
      }
    }
    Scene().EndObject();
  }
  // A model of the box of half size 2 in two frames, the second moved 6
  // units along x, as a file loaded into object n.
  void LoadMovingBox(int32_t n) {
    BuildBox(n, 2, kRed);
    const MeshObjectX& built = Scene().slots[n].meshes[0];
    PackedModelBytes model;
    for (int32_t c : built.colours) model.colours.push_back(c);
    for (int32_t f = 0; f < 2; ++f) {
      PackedFrameBytes frame;
      const MeshFrame& source = built.frames[0];
      for (int a = 0; a < 3; ++a) {
        frame.offset[a] = source.offset[a];
        frame.scale[a] = source.scale[a];
      }
      frame.offset[0] -= 6.0f * static_cast<float>(f) / source.scale[0];
      for (const PackedVertex& r : source.packed) frame.records.push_back({r.x, r.y, r.z, r.normalIndex, r.colourIndex});
      model.frames.push_back(frame);
    }
    for (int32_t k = 0; k < built.frames[0].packed.count; ++k) model.pairs.push_back({0, 0});
    const std::string path = Path("box.ddd");
    const std::string bytes = model.Bytes();
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_EQ(LOADOBJECT(path.c_str(), n), 1.0);
  }
  // The floor at z -10 over the whole view, the box at (16, 12, 0) above it.
  void DrawScene(double cullMode) {
    ClearScene();
    FlatView();
    SETCULLMODE(cullMode);
    DRAWOBJECT(kFloor, 0);
    SETPOSITION(16, 12, 0);
    DRAWOBJECT(kBox, 0);
  }
  // The light above and to the upper right: the shadow falls to the lower left.
  void CastShadow() {
    SETLIGHT(-3, 0xFFFFFF, 20, 16, 40, 0, 0, 0, 1);
    DRAWOBJECT(kBox, 0);
    SETLIGHT(-3, 0xFFFFFF, 20, 16, 40, 0, 0, 0, 0);
  }
};

TEST_F(ShadowTest, TheShadowedFloorBecomesHalfItsValueAndNothingElseChanges) {
  DrawScene(1);
  const RgbaPicture lit = Screen();
  ASSERT_EQ(lit.Colour(Column(13), Row(9)), kGrey);
  ASSERT_EQ(lit.Colour(Column(16), Row(12)), kRed);
  CastShadow();
  const RgbaPicture shadowed = Screen();
  EXPECT_EQ(Scene().shadowPass, 0);
  int32_t darkened = 0;
  for (int32_t row = 0; row < 240; ++row) {
    for (int32_t column = 0; column < 320; ++column) {
      const uint32_t before = lit.Colour(column, row);
      const uint32_t after = shadowed.Colour(column, row);
      if (after == before) continue;
      ASSERT_EQ(before, kGrey) << column << "," << row;  // only the floor darkens...
      ASSERT_TRUE(Near(after, kHalfGrey)) << column << "," << row << " " << std::hex << after;
      ++darkened;
    }
  }
  // ...in the box's shadow: down to about (12.1, 8.1), none past the box.
  EXPECT_TRUE(Near(shadowed.Colour(Column(13), Row(9)), kHalfGrey));
  EXPECT_TRUE(Near(shadowed.Colour(Column(12.4f), Row(12)), kHalfGrey));
  EXPECT_EQ(shadowed.Colour(Column(11.5f), Row(8.5f)), kGrey);
  EXPECT_EQ(shadowed.Colour(Column(19), Row(15)), kGrey);
  EXPECT_EQ(shadowed.Colour(Column(5), Row(5)), kGrey);
  EXPECT_GT(darkened, 500);
  // The pass left the 2D state on the whole screen and the cull mode.
  EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
  EXPECT_EQ(Renderer().currentAlpha, 1.0f);
  GLint front = 0;
  glGetIntegerv(GL_FRONT_FACE, &front);
  EXPECT_EQ(front, GL_CW);
}

TEST_F(ShadowTest, TheVolumeIsThatOfTheFrameDrawn) {
  LoadMovingBox(3);
  auto shadowOf = [&](const std::function<void()>& draw) {
    ClearScene();
    FlatView();
    SETCULLMODE(1);
    DRAWOBJECT(kFloor, 0);
    SETPOSITION(10, 12, 0);
    SETLIGHT(-3, 0xFFFFFF, 20, 16, 40, 0, 0, 0, 1);
    draw();
    SETLIGHT(-3, 0xFFFFFF, 20, 16, 40, 0, 0, 0, 0);
    return Screen();
  };
  const RgbaPicture frame0 = shadowOf([] { DRAWOBJECT(3, 0); });
  const RgbaPicture frame1 = shadowOf([] { DRAWOBJECT(3, 1); });
  ASSERT_FALSE(frame0.rgba == frame1.rgba);
  // Not interpolating with weight 0 draws frame A: its shadow, not B's.
  EXPECT_TRUE(shadowOf([] { DRAWOBJECTANIMATED(3, 0, 1, 0, 0); }).rgba == frame0.rgba);
}

TEST_F(ShadowTest, WithCullModeZeroOrMinusOneTheVolumesCountNothing) {
  for (double mode : {0.0, -1.0}) {
    DrawScene(mode);
    const RgbaPicture before = Screen();
    CastShadow();
    EXPECT_TRUE(Screen().rgba == before.rgba) << mode;
  }
}

TEST_F(ShadowTest, TheDarkeningIgnoresTheKeyColourAndCoversWideScreens) {
  SETKEYCOLOR(0);  // the key colour draws with alpha 0: not the darkening
  SCREENMODE(3200, 64, 0);
  ASSERT_EQ(Renderer().width, 3200);
  Clear(kGrey);
  BEGIN3DMODE(1, 100, 45);
  SETLIGHT(-3, 0, 0, 0, 0, 0, 0, 0, 1);
  // Mark every pixel in the stencil buffer as the volumes would.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glRectf(-1, -1, 1, 1);
  SETLIGHT(-3, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_TRUE(Near(Pixel(3100, 30), kHalfGrey)) << std::hex << Pixel(3100, 30);
  EXPECT_TRUE(Near(Pixel(5, 5), kHalfGrey));
  // Opening twice changes nothing the second time; closing a closed pass
  // draws nothing.
  SETLIGHT(-3, 0, 0, 0, 0, 0, 0, 0, 1);
  SETLIGHT(-3, 0, 0, 0, 0, 0, 0, 0, 1);
  EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
  LEAVE3DMODE();
  EXPECT_EQ(Scene().shadowPass, 0);
  const uint32_t after = Pixel(3100, 30);
  Scene().SetShadowPass(false);
  EXPECT_EQ(Pixel(3100, 30), after);
}

}  // namespace
