// The scene commands over a back end that records what it was asked: the
// conversions, clamps and state of the command layer, the effect light,
// which meshes an object draws, and the shader log.
#include <gtest/gtest.h>

#include <cmath>

#include "core/engine_settings.h"
#include "scene3d/scene3d_commands.h"
#include "scene3d/shader_commands.h"
#include "tests/scene3d/support/recording_scene.h"
#include "tests/scene3d/support/scene_test_folder.h"
#include "tests/scene3d/support/triangle_meshes.h"

namespace {

class SceneCommands : public SceneTestFolder {
 protected:
  // The command layer reaches the back end through engineSettings.scene3d, so it is pointed at the
  // recorder before the command state is reset.
  void SetUp() override {
    SceneTestFolder::SetUp();
    engineSettings.scene3d = &scene;
    Init3DCommandState();
  }
  void TearDown() override {
    // Cleared before the reset so no later test drives a recorder that no longer exists.
    engineSettings.scene3d = nullptr;
    Init3DCommandState();
    SceneTestFolder::TearDown();
  }
  RecordingScene scene;
};

TEST_F(SceneCommands, CullModesAreKeptAsOneMinusOneOrZero) {
  const struct {
    double given;
    int8_t kept;
  } cases[] = {{0.3, 1}, {5, 1}, {0, 0}, {-0.0, 0}, {-7, -1}, {-0.2, -1}, {NAN, -1}};
  for (const auto& c : cases) {
    SETCULLMODE(c.given);
    EXPECT_EQ(scene.cullMode, c.kept) << c.given;
    EXPECT_EQ(scene3dCommandState.keptCullMode, c.kept) << c.given;
  }
}

TEST_F(SceneCommands, BeginningASceneResetsTheCommandsState) {
  // State is set first so the test can see each part reset.
  SETCULLMODE(1);
  SETOBJECTTEXTURE(4, 5);
  scene.lightMask = 3;
  scene.effectOn = 1;
  BEGIN3DMODE(1, 100, 45);
  // The shared start has no depth clear of its own: a back end adds it.
  EXPECT_EQ(scene.calls[scene.calls.size() - 2], "Begin3DMode");
  EXPECT_EQ(scene.calls.back(), "SetCullMode 0");
  EXPECT_EQ(scene3dCommandState.keptCullMode, 0);
  EXPECT_EQ(scene3dCommandState.textureA, -1);
  EXPECT_EQ(scene3dCommandState.textureB, -1);
  EXPECT_EQ(scene.lightMask, 0);
  EXPECT_EQ(scene.effectOn, 0);
  SETCAMERAUP(0, 0, 1);
  EXPECT_EQ(scene.cameraUp[2], 1.0f);
}

TEST_F(SceneCommands, LineWidthsAndDotSizesAreHeldTo1To512) {
  const struct {
    double given;
    float drawn;
  } cases[] = {{0, 1}, {-3, 1}, {NAN, 1}, {1.5, 1.5f}, {512, 512}, {1000, 512}};
  for (const auto& c : cases) {
    DRAWLINE3D(1, 2, 3, 4, 5, 6, 0x123456, c.given);
    DRAWDOT3D(1, 2, 3, 0x654321, c.given);
  }
  // Each case draws a line and then a dot, so even entries are lines and odd ones dots.
  ASSERT_EQ(scene.drawings.size(), 12u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(scene.drawings[2 * i].kind, "line");
    EXPECT_EQ(scene.drawings[2 * i].width, cases[i].drawn) << cases[i].given;
    EXPECT_EQ(scene.drawings[2 * i + 1].kind, "dot");
    EXPECT_EQ(scene.drawings[2 * i + 1].width, cases[i].drawn) << cases[i].given;
  }
  EXPECT_EQ(scene.drawings[0].points[1].z, 6.0f);
  EXPECT_EQ(scene.drawings[0].colour, 0x123456);
}

TEST_F(SceneCommands, AModelDrawsItsFirstMeshAWorldEveryMeshWithItsList) {
  // Slot 7 gets two meshes, but a non-world object draws only the first.
  AddTriangleMesh(scene.slots[7], CubeCorners());
  AddTriangleMesh(scene.slots[7], CubeCorners());
  DRAWOBJECT(7, 2);
  ASSERT_EQ(scene.meshesDrawn.size(), 1u);
  EXPECT_EQ(scene.meshesDrawn[0].mesh, &scene.slots[7].meshes[0]);
  // A still frame is sent as the same frame twice, with weight 0 and no interpolation.
  EXPECT_EQ(scene.meshesDrawn[0].frameA, 2);
  EXPECT_EQ(scene.meshesDrawn[0].frameB, 2);
  EXPECT_EQ(scene.meshesDrawn[0].weight, 0.0f);
  EXPECT_FALSE(scene.meshesDrawn[0].interpolate);
  EXPECT_EQ(scene.meshesDrawn[0].textures, nullptr);
  DRAWOBJECTANIMATED(7, 1, 3, 0.25, 0.5);
  EXPECT_EQ(scene.meshesDrawn[1].weight, 0.25f);
  EXPECT_TRUE(scene.meshesDrawn[1].interpolate);

  scene.slots[7].isWorld = 1;
  scene.slots[7].textures.Push(11);
  DRAWOBJECT(7, 0);
  // As a world the object draws both meshes, taking the total from 2 to 4, and the second carries
  // the slot's one texture.
  ASSERT_EQ(scene.meshesDrawn.size(), 4u);
  EXPECT_EQ(scene.meshesDrawn[3].mesh, &scene.slots[7].meshes[1]);
  EXPECT_EQ(scene.meshesDrawn[3].textures, scene.slots[7].textures.items);
  EXPECT_EQ(scene.meshesDrawn[3].textureCount, 1);

  // Negative, too large and NaN slot numbers draw nothing.
  for (double n : {-1.0, 4096.0, 1e12, double{NAN}}) {
    DRAWOBJECT(n, 0);
    DRAWOBJECTANIMATED(n, 0, 1, 0.5, 1);
  }
  EXPECT_EQ(scene.meshesDrawn.size(), 4u);
}

TEST_F(SceneCommands, ProjectionsWriteTheirOutputsOnlyWhenTheyWork) {
  double x = -1, y = -1, z = -1;
  EXPECT_EQ(WORLDTOSCREEN(1, 2, 3, &x, &y, &z), 1.0);
  // The recording scene's projection gives 2, 4, 6 for 1, 2, 3.
  EXPECT_EQ(x, 2.0);
  EXPECT_EQ(y, 4.0);
  EXPECT_EQ(z, 6.0);
  scene.projects = false;
  // When the back end reports failure the command returns 0 and leaves the outputs alone.
  EXPECT_EQ(WORLDTOSCREEN(7, 7, 7, &x, &y, &z), 0.0);
  EXPECT_EQ(x, 2.0);
  // Without a renderer there is no screen to count rows on.
  EXPECT_EQ(SCREENTOWORLD(7, 7, 7, &x, &y, &z), 0.0);
  EXPECT_EQ(z, 6.0);
}

TEST_F(SceneCommands, NegativeLightsSetTheEffectLight) {
  SETLIGHT(-2, 0xFF0000, 1, 2, 3, 0, 0, 0, 1);
  // Light -2 selects the cel effect, -1 bump and -3 shadow.
  EXPECT_EQ(scene.effectMode, kEffectCel);
  EXPECT_EQ(scene.effectOn, 1);
  EXPECT_EQ(scene.effectLightPosition[1], 2.0f);
  EXPECT_EQ(scene.effectLightColour[2], 1.0f);
  SETLIGHT(-7, 0, 0, 0, 0, 0, 0, 0, 0.000001);
  EXPECT_EQ(scene.effectMode, kEffectCel);
  EXPECT_EQ(scene.effectOn, 0);  // a cutoff below 0.00001 switches it off
  SETLIGHT(-1, 0, 0, 0, 0, 0, 0, 0, 1);
  EXPECT_EQ(scene.effectMode, kEffectBump);
  SETLIGHT(-3, 0, 0, 0, 0, 0, 0, 0, 1);
  EXPECT_EQ(scene.effectMode, kEffectShadow);
  // For the shadow effect the last argument turns the shadow pass on or off.
  EXPECT_EQ(scene.shadowPass, 1);
  SETLIGHT(-3, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(scene.shadowPass, 0);
  EXPECT_TRUE(scene.calls.empty());  // no light of the back end

  engineSettings.debugMode = 1;
  SETLIGHT(9, 0xFFFFFF, 0, 0, 0, 0, 0, 0, 45);
  // A positive light goes to the back end, marked for debug mode.
  EXPECT_EQ(scene.calls.back(), "SetLight 9 debug");
  scene.cameraPosition[0] = 5;
  SETHEADLIGHT(-1, 0x00FF00);  // the effect light at the camera
  // The headlight puts the effect light at the camera position and switches it on.
  EXPECT_EQ(scene.effectLightPosition[0], 5.0f);
  EXPECT_EQ(scene.effectOn, 1);
}

TEST_F(SceneCommands, ShaderCommandsAndTheirLog) {
  EXPECT_EQ(LOADSHADER(3, "a.vert", "b.frag"), 1.0);
  EXPECT_EQ(scene.calls.back(), "LoadShader 3 a.vert b.frag");
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"shader log"}));  // the sink writes the error log
  EXPECT_EQ(LOADSHADER(-1, "a", "b"), 0.0);                         // slot above 254
  USESHADER(-1);
  USESHADER(2.9);
  // -1 becomes kNoShader, and 2.9 is truncated to shader 2.
  EXPECT_EQ(scene.shadersUsed, (std::vector<uint32_t>{kNoShader, 2}));
  SETSHADERFLOAT("level", 0.5);
  EXPECT_EQ(scene.calls.back(), "SetShaderFloat level 0.500000");
  ClearLog();
  engineSettings.debugMode = 1;  // to the debugger instead
  ReportShaderLog("compiled");
  EXPECT_TRUE(LogLines().empty());
  engineSettings.debugMode = 0;
  // A null log is written as NULL.
  ReportShaderLog(nullptr);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"NULL"}));
}

TEST_F(SceneCommands, FogAndTextureStateAreConvertedAndStored) {
  SETFOG(0xFF0000, 2, 0.5, 7);
  // The fog mode is sent by name, 2 as exp and 0 as linear, and colour -1 passes through
  // unchanged.
  EXPECT_EQ(scene.calls.back(), "SetFog 16711680 exp 0.500000 7.000000");
  SETFOG(-1, 0, 0, 0);
  EXPECT_EQ(scene.calls.back(), "SetFog -1 linear 0.000000 0.000000");
  SETTEXTURESCROLL(0.25, -0.5);
  EXPECT_EQ(scene.textureOffsetU, 0.25f);
  EXPECT_EQ(scene.textureOffsetV, -0.5f);
  SETSPHEREMAPPING(NAN);
  // NaN turns sphere mapping on.
  EXPECT_EQ(scene.sphereMapping, 1);
  USEBUMPTEXTURE(2.7);
  // 2.7 is truncated to texture 2.
  EXPECT_EQ(scene3dCommandState.secondTexture, 2);
  SETOBJECTTEXTURE(70000, -4);  // stored as given; binding checks the table
  EXPECT_EQ(scene3dCommandState.textureA, 70000);
  EXPECT_EQ(scene3dCommandState.textureB, -4);
}

}  // namespace
