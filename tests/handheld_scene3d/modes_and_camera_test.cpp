/*
 * Tests the handheld scene back end's scene start, camera, culling, depth clearing and unsupported
 * commands against the front end's state in swr::Context and against pixels on the rig's canvas.
 * Expected matrices are rebuilt with the same front end calls (Perspective, LookAt) and compared
 * entry by entry with SameMatrix. Each test starts from SceneRig's fresh context and 320 x 240
 * viewport.
 */
#include <cmath>

#include "handheld/graphics/fixed_gl/matrix_operations.h"
#include "tests/handheld_scene3d/scene_rig.h"

namespace handheld_scene3d_test {
namespace {

using ModesAndCamera = SceneRig;

// Exact comparison of all 16 entries; no tolerance is needed, because both sides come from the
// same fixed-point calls.
bool SameMatrix(const swr::FixedMatrix& a, const swr::FixedMatrix& b) {
  for (int i = 0; i < 16; ++i) {
    if (a.m[i] != b.m[i]) return false;
  }
  return true;
}

TEST_F(ModesAndCamera, BeginningASceneSetsProjectionDepthCameraAndResets) {
  struct Case {
    float fov;
    double tangentDegrees;  // the widened angle kept, at most 89
  };
  // The kept angle is fov + 5, capped at 89: 60 gives 65, 84 and 120 both give 89, 0 gives 5 and
  // -10 gives -5.
  for (const Case& c : {Case{60, 65}, Case{84, 89}, Case{120, 89}, Case{0, 5}, Case{-10, -5}}) {
    SCOPED_TRACE(c.fov);
    // Each of these states is set away from its default first, so the expectations below show that
    // Begin3DMode resets them.
    scene.shadowPass = 1;
    scene.cullMode = 1;
    scene.effectOn = 1;
    scene.SetCameraUp(1, 0, 0);
    scene.SetTextureOffset(0.5f, 0.5f);
    swr::SetCullFace(0x405);
    swr::EnableDepthTest(0);
    scene.Begin3DMode(1.0f, 100.0f, c.fov);

    EXPECT_NEAR(scene.outlineTan, std::tan(c.tangentDegrees * 3.14159265358979 / 180), 1e-3);
    EXPECT_EQ(scene.shadowPass, 0);
    EXPECT_EQ(scene.cullMode, 0);
    EXPECT_EQ(scene.effectOn, 0);
    EXPECT_EQ(scene.textureOffsetU, 0.0f);
    EXPECT_EQ(scene.cameraUp[0], 0.0f);
    EXPECT_EQ(scene.cameraUp[1], 1.0f);
    EXPECT_EQ(scene.currentLevel, 0);
    EXPECT_EQ(renderer.binds.back(), -1);
    swr::GLContext& context = swr::Context();
    EXPECT_EQ(context.depthTest, 1);
    EXPECT_EQ(context.pipeline.cullMode, 0);
    // The camera at the origin looking down -z: the identity.
    EXPECT_TRUE(SameMatrix(context.Current(), swr::IdentityMatrix()));
    // The given angle and the viewport's aspect; no orthographic scene for
    // fov <= 0 (the projection builder's identity instead).
    const swr::FixedMatrix projection = context.projection;
    // Rebuilds the projection with the same arguments and aspect 320 / 240; the matrix saved above
    // must match it exactly.
    swr::Perspective(c.fov, 320.0f / 240.0f, 1.0f, 100.0f);
    EXPECT_TRUE(SameMatrix(projection, context.projection));
    if (c.fov == 0) {
      EXPECT_TRUE(SameMatrix(projection, swr::IdentityMatrix()));
    }
  }
}

TEST_F(ModesAndCamera, AViewportWithoutHeightGivesNoAspectNotAFault) {
  renderer.viewportHeight = 0;
  // A zero height would divide by zero in the aspect; the projection is left as the identity
  // instead.
  scene.Begin3DMode(1.0f, 100.0f, 60.0f);
  EXPECT_TRUE(SameMatrix(swr::Context().projection, swr::IdentityMatrix()));
}

TEST_F(ModesAndCamera, TheUpVectorSetBeforeTheSceneIsLostAfterItKept) {
  auto viewWith = [](float upX, float upY) {
    swr::LookAt(0, 0, 10, 0, 0, 0, upX, upY, 0);
    return swr::Context().Current();
  };
  // Reference views built straight with LookAt, camera at z = 10, with upright and sideways up
  // vectors.
  const swr::FixedMatrix upright = viewWith(0, 1);
  const swr::FixedMatrix sideways = viewWith(1, 0);
  ASSERT_FALSE(SameMatrix(upright, sideways));

  // Begin3DMode resets the up vector to (0, 1, 0), so the up set before it is lost and the camera
  // comes out upright.
  SETCAMERAUP(1, 0, 0);
  BEGIN3DMODE(1, 100, 60);
  SETCAMERA(0, 0, 10, 0, 0, 0);
  EXPECT_TRUE(SameMatrix(swr::Context().Current(), upright));

  // Set inside the scene, the sideways up is kept by the next SETCAMERA.
  SETCAMERAUP(1, 0, 0);
  SETCAMERA(0, 0, 10, 0, 0, 0);
  EXPECT_TRUE(SameMatrix(swr::Context().Current(), sideways));
  EXPECT_EQ(scene.cameraPosition[2], 10.0f);
  EXPECT_EQ(scene.currentLevel, 0);
}

TEST_F(ModesAndCamera, CullModesMapToTheFrontEndsFacesOthersAreOnlyStored) {
  struct Case {
    int32_t mode;
    int32_t before;  // the front end's culling before the call
    int32_t after;
  };
  // The pipeline's own codes: 0 none, 1 counter-clockwise on the screen, 2
  // clockwise (degenerate ones too).
  for (const Case& c : {Case{0, 1, 0}, Case{1, 0, 1}, Case{-1, 0, 2}, Case{2, 1, 1}, Case{-7, 2, 2}}) {
    SCOPED_TRACE(c.mode);
    swr::Context().pipeline.SetCullMode(c.before);
    scene.SetCullMode(c.mode);
    EXPECT_EQ(scene.cullMode, static_cast<int8_t>(c.mode));
    EXPECT_EQ(swr::Context().pipeline.cullMode, c.after);
  }
}

TEST_F(ModesAndCamera, ClearingDepthReachesEveryEntryAndNoFurther) {
  // Depth is filled with 0x1234 first, so every entry that reads 0xFFFF was written by the clear;
  // GuardsIntact shows nothing outside the buffers was touched.
  canvas.Clear(kBlack, 0x1234);
  CLEARDEPTHBUFFER();
  for (int32_t y = 0; y < 240; ++y) {
    for (int32_t x = 0; x < 320; ++x) ASSERT_EQ(canvas.Depth(x, y), 0xFFFF) << x << "," << y;
  }
  EXPECT_TRUE(canvas.GuardsIntact());
}

TEST_F(ModesAndCamera, DepthWrittenBeforeASecondSceneStillHidesWhatFollows) {
  BuildQuad(1, -1, -1, 1, 1, -3, 0x0000FF);  // near, red
  BuildQuad(2, -3, -3, 3, 3, -6, 0x00FF00);  // far, green, larger on the screen
  BEGIN3DMODE(1, 100, 60);
  DRAWOBJECT(1, 0);
  ASSERT_EQ(canvas.Color(160, 120), kRed565);
  // A second Begin3DMode keeps the depth buffer, so the nearer red quad still wins at the centre.
  BEGIN3DMODE(1, 100, 60);
  DRAWOBJECT(2, 0);
  EXPECT_EQ(canvas.Color(160, 120), kRed565);
  // Green reaches past the red square only.
  EXPECT_EQ(canvas.Color(160, 30), kGreen565);

  // Once depth is cleared, the far green quad covers the centre.
  CLEARDEPTHBUFFER();
  DRAWOBJECT(2, 0);
  EXPECT_EQ(canvas.Color(160, 120), kGreen565);
  EXPECT_TRUE(canvas.GuardsIntact());
}

TEST_F(ModesAndCamera, FarPlanesUpToTheClipLimitDrawNearAndFar) {
  BuildQuad(1, -1, -1, 1, 1, -3, 0x0000FF);         // near, red
  // The green square at depth 12000 lies past a far plane of 100 but inside 16500 and 20000.
  BuildQuad(2, -8000, -8000, 8000, 8000, -12000, 0x00FF00);  // far, green, past the screen
  for (const double far : {100.0, 16500.0, 20000.0}) {
    SCOPED_TRACE(far);
    canvas.Clear(kBlack, 0xFFFF);
    BEGIN3DMODE(1, far, 60);
    DRAWOBJECT(1, 0);
    DRAWOBJECT(2, 0);
    EXPECT_EQ(canvas.Color(160, 120), kRed565);
    // Past a far plane of 100 the green square is not drawn.
    EXPECT_EQ(canvas.Color(160, 30), far > 12000 ? kGreen565 : kBlack);
  }
}

TEST_F(ModesAndCamera, CullModesDropTheFacesTheyName) {
  BuildQuad(1, -1, -1, 1, 1, -3, 0x0000FF);  // counter-clockwise as seen
  struct Case {
    int32_t mode;
    bool drawn;
  };
  // Mode 1 culls the counter-clockwise quad; -1 culls only clockwise faces, so the quad stays.
  for (const Case& c : {Case{0, true}, Case{1, false}, Case{-1, true}}) {
    SCOPED_TRACE(c.mode);
    canvas.Clear(kBlack, 0xFFFF);
    BEGIN3DMODE(1, 100, 60);
    SETCULLMODE(c.mode);
    DRAWOBJECT(1, 0);
    EXPECT_EQ(canvas.Color(160, 120), c.drawn ? kRed565 : kBlack);
  }
}

TEST_F(ModesAndCamera, WhatTheHandheldLacksAnswersAsIfNothingWereThere) {
  BuildQuad(1, -1, -1, 1, 1, -3, 0x0000FF);
  BEGIN3DMODE(1, 100, 60);
  double x = 7, y = 8, z = 9;
  // Both projections answer 0 and leave the outputs at 7, 8 and 9.
  EXPECT_EQ(WORLDTOSCREEN(0, 0, -3, &x, &y, &z), 0.0);
  EXPECT_EQ(SCREENTOWORLD(160, 120, 0.5, &x, &y, &z), 0.0);
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 8);
  EXPECT_EQ(z, 9);
  // A sphere a million units away still counts as inside the frustum.
  EXPECT_TRUE(scene.IsSphereInFrustum(0, 0, 1e6f, 1));
  EXPECT_FALSE(scene.LoadShader(0, "a.vert", "a.frag", nullptr));
  SETFOG(0xFF, 0, 1, 10);
  SETLIGHT(-3, 0xFFFFFF, 0, 0, 0, 0, 0, -1, 30);  // no shadow pass opens
  EXPECT_EQ(scene.shadowPass, 0);
  scene.SetShadowPass(true);
  // Leave3DMode does not clear a shadow pass that was set directly.
  LEAVE3DMODE();  // the flag is left as it is
  EXPECT_EQ(scene.shadowPass, 1);
  scene.SetShadowPass(false);
  BEGIN3DMODE(1, 100, 60);
  DRAWLINE3D(-1, 0, -3, 1, 0, -3, 0xFFFFFF, 2);
  DRAWDOT3D(0, 0, -3, 0xFFFFFF, 4);
  DRAWAXES3D(0, 0, -3);
  // Lines, dots and axes leave the whole canvas black.
  for (int32_t i = 0; i < 320 * 240; ++i) ASSERT_EQ(canvas.state.colorBuffer[i], kBlack);
  // And a scroll leaves the compiled mesh where it was.
  DRAWOBJECT(1, 0);
  std::vector<uint16_t> plain(canvas.state.colorBuffer, canvas.state.colorBuffer + 320 * 240);
  canvas.Clear(kBlack, 0xFFFF);
  // Scrolling the texture leaves the compiled mesh's image unchanged, pixel for pixel.
  SETTEXTURESCROLL(0.25, 0.5);
  DRAWOBJECT(1, 0);
  EXPECT_TRUE(std::equal(plain.begin(), plain.end(), canvas.state.colorBuffer));
}

}  // namespace
}  // namespace handheld_scene3d_test
