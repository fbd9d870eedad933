// The handheld program's 3D engine as its StartEngine makes it: the 3D
// commands draw into the back buffer, and the frame closes a shadow pass
// and puts the 2D state back.

#include <gtest/gtest.h>

#include "core/engine_lifetime.h"
#include "desktop/engine_startup.h"
#include "desktop/frame_commands.h"
#include "game/project_settings.h"
#include "handheld/graphics/fixed_gl/gl_context.h"
#include "handheld/graphics/scene3d/fixed_gl_zuvazede3z.h"
#include "handheld/graphics/soft_renderer.h"
#include "scene3d/object_commands.h"
#include "scene3d/scene3d_commands.h"
#include "tests/handheld/handheld_fixture.h"

namespace {

class HandheldScene3d : public HandheldTest {
 protected:
  void SetUp() override {
    HandheldTest::SetUp();
    SetProjectSettings();
    StartCapture();
    StartEngine(nullptr, nullptr, "", 0, "Quorral");
    EndCapture();
  }
  void TearDown() override {
    StartCapture();
    ShutdownEngine();
    EndCapture();
    HandheldTest::TearDown();
  }
};

TEST_F(HandheldScene3d, TheCommandsDrawAndTheFrameEndsTheScene) {
  auto* scene = dynamic_cast<FixedGlZuvazede3Z*>(engineSettings.scene3d);
  ASSERT_NE(scene, nullptr);
  ASSERT_EQ(scene->renderer, engineSettings.renderer);
  auto& renderer = static_cast<SoftRenderer&>(*engineSettings.renderer);

  BEGINOBJECT(1);
  for (double y : {-1.0, 1.0}) {
    for (double x : {-1.0, 1.0}) ADDOBJECTVERTEX(x, y, -3, 0, 0, 0x0000FF);
  }
  ENDOBJECT();
  BEGIN3DMODE(1, 100, 60);
  DRAWOBJECT(1, 0);
  EXPECT_EQ(renderer.ReadBufferPixel(160, 120), 0xF800);
  EXPECT_EQ(renderer.ReadBufferPixel(10, 10), 0);
  EXPECT_EQ(swr::Context().depthTest, 1);

  scene->SetShadowPass(true);
  SHOWFRAME();
  EXPECT_EQ(scene->shadowPass, 0);
  EXPECT_EQ(swr::Context().depthTest, 0);
  // The next frame starts clear, depth included: the quad draws again.
  EXPECT_EQ(renderer.ReadBufferPixel(160, 120), 0);
  BEGIN3DMODE(1, 100, 60);
  DRAWOBJECT(1, 0);
  EXPECT_EQ(renderer.ReadBufferPixel(160, 120), 0xF800);
}

}  // namespace
