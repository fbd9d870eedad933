// A scene's GL state: projection, viewport, camera, fog, culling and the
// lights, read back from GL.
#include <gtest/gtest.h>

#include <cmath>

#include "desktop/screen_commands.h"
#include "scene3d/scene3d_commands.h"
#include "tests/scene3d_opengl/scene_fixture.h"

namespace {

// Reads a 4 x 4 GL matrix as GL returns it, in column order, so element 12 to 14 hold the
// translation and element 15 the w of the last column.
std::vector<float> MatrixOf(GLenum which) {
  std::vector<float> m(16);
  glGetFloatv(which, m.data());
  return m;
}

// Builds the reference matrix on the projection stack between a push and a pop, so the projection
// being tested stays as it was; it ends in modelview mode, which the tests expect afterwards.
std::vector<float> FrustumMatrix(double l, double r, double b, double t, double n, double f) {
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glFrustum(l, r, b, t, n, f);
  std::vector<float> m = MatrixOf(GL_PROJECTION_MATRIX);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  return m;
}

// The buffer always holds four floats, because a position or colour query writes four; it is then
// cut to the count the parameter really has: 3 for a spot direction, 1 for a cutoff.
std::vector<float> LightOf(GLenum light, GLenum parameter, int count = 4) {
  std::vector<float> v(4);
  glGetLightfv(light, parameter, v.data());
  v.resize(count);
  return v;
}

// ASSERT_EQ on a size mismatch leaves only this helper, not the calling test, and skips the
// element checks.
void ExpectNear(const std::vector<float>& got, const std::vector<float>& want, float tolerance) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "element " << i;
}

using CameraTest = SceneFixture;

TEST_F(CameraTest, ASceneStartsWithThePartsProjectionAndState) {
  SETCAMERAUP(1, 0, 0);  // lost: the scene sets +y again
  BEGIN3DMODE(1, 1000, 45);
  // A vertical angle of 45 gives a half height of tan 22.5 = 0.4142 at the near plane 1; the 320 x
  // 240 aspect widens it to 0.4142 x 4/3 = 0.5523.
  ExpectNear(MatrixOf(GL_PROJECTION_MATRIX), FrustumMatrix(-0.5523, 0.5523, -0.4142, 0.4142, 1, 1000), 2e-4f);
  EXPECT_NEAR(Scene().outlineTan, 1.19175f, 1e-5f);
  EXPECT_EQ(Scene().cameraUp[0], 0.0f);
  EXPECT_EQ(Scene().cameraUp[1], 1.0f);
  // BEGIN3DMODE leaves modelview as the identity, so a tolerance of 0 is enough.
  ExpectNear(MatrixOf(GL_MODELVIEW_MATRIX), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 0);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
  // The enum value is streamed so that a failure names the capability that was left on.
  for (GLenum off : {GL_CULL_FACE, GL_LIGHTING, GL_FOG, GL_STENCIL_TEST, GL_TEXTURE_2D, GL_LINE_SMOOTH}) {
    EXPECT_FALSE(glIsEnabled(off)) << off;
  }
  GLint depthFunction = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);
  EXPECT_EQ(depthFunction, GL_LESS);
  // -1 means no sprite is bound as a texture.
  EXPECT_EQ(Renderer().boundSprite, -1);
  // The camera at the origin looking down -z: a sphere ahead is in view,
  // one behind is not.
  EXPECT_TRUE(Scene().IsSphereInFrustum(0, 0, -10, 1));
  EXPECT_FALSE(Scene().IsSphereInFrustum(0, 0, 10, 1));

  BEGIN3DMODE(1, 1000, 88);
  EXPECT_NEAR(Scene().outlineTan, 57.29f, 0.01f);
  BEGIN3DMODE(1, 1000, -60);  // orthographic: half height 100 x tan 30
  EXPECT_NEAR(Scene().outlineTan, 57.29f, 0.01f);
  const std::vector<float> ortho = MatrixOf(GL_PROJECTION_MATRIX);
  // Element 5 of an orthographic matrix is 2 / (top - bottom), so its reciprocal is the half
  // height.
  EXPECT_NEAR(1.0f / ortho[5], 57.735f, 0.01f);
  // The half width is the half height times 320/240, which is about 76.98.
  EXPECT_NEAR(1.0f / ortho[0], 57.735f * 320 / 240, 0.01f);
  // A perspective matrix has 0 here, so 1 shows the projection is orthographic.
  EXPECT_EQ(ortho[15], 1.0f);
}

TEST_F(CameraTest, ADrawAreaAtTheTopIsPlacedFromTheBottomInGl) {
  SETDRAWAREA(0, 0, 320, 100);
  BEGIN3DMODE(1, 100, 45);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 0);
  // GL counts rows from the bottom: 240 - 0 - 100 = 140.
  EXPECT_EQ(viewport[1], 140);
  EXPECT_EQ(viewport[2], 320);
  EXPECT_EQ(viewport[3], 100);
}

TEST_F(CameraTest, TheCameraIsALookAtAndStartsLevelZeroAgain) {
  BEGIN3DMODE(1, 100, 45);
  Scene().PushTransformLevel();
  SETCAMERA(0, 0, 10, 0, 0, 0);
  // Looking from z 10 to the origin leaves the axes unchanged and moves the world by -10 in z,
  // which lands in element 14.
  ExpectNear(std::vector<float>(Scene().viewMatrix, Scene().viewMatrix + 16),
             {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -10, 1}, 0);
  EXPECT_EQ(Scene().currentLevel, 0);
  // The planes follow the camera: the origin is 10 ahead now.
  EXPECT_TRUE(Scene().IsSphereInFrustum(0, 0, 0, 0.5f));
  EXPECT_FALSE(Scene().IsSphereInFrustum(0, 0, 20, 0.5f));
  SETCAMERAUP(1, 0, 0);
  SETCAMERA(0, 0, 10, 0, 0, 0);
  // Element 1 is world x's share of the view's y row.
  EXPECT_NEAR(Scene().viewMatrix[1], 1.0f, 1e-6f);  // world x is the screen's up
}

TEST_F(CameraTest, FogCullingAndTheDepthClear) {
  BEGIN3DMODE(2, 300, 45);
  SETFOG(0xFF0000, 0, 0, 0);
  EXPECT_TRUE(glIsEnabled(GL_FOG));
  float value = 0;
  glGetFloatv(GL_FOG_START, &value);
  // With fog mode 0, start and end come from BEGIN3DMODE's near 2 and far 300.
  EXPECT_EQ(value, 2.0f);
  glGetFloatv(GL_FOG_END, &value);
  EXPECT_EQ(value, 300.0f);
  float colour[4];
  glGetFloatv(GL_FOG_COLOR, colour);
  // The colour is 0x00BBGGRR, so 0xFF0000 is pure blue, and its alpha reads back as 0.
  ExpectNear({colour, colour + 4}, {0, 0, 1, 0}, 0);
  SETFOG(0x00FF00, 1, 0.25, 0);
  GLint mode = 0;
  glGetIntegerv(GL_FOG_MODE, &mode);
  // Fog mode 1 selects GL_EXP, which uses the density argument.
  EXPECT_EQ(mode, GL_EXP);
  glGetFloatv(GL_FOG_DENSITY, &value);
  EXPECT_EQ(value, 0.25f);
  // A colour of -1 turns fog off.
  SETFOG(-1, 0, 0, 0);
  EXPECT_FALSE(glIsEnabled(GL_FOG));

  SETCULLMODE(1);
  GLint front = 0;
  glGetIntegerv(GL_FRONT_FACE, &front);
  // Cull mode 1 winds front faces clockwise and turns culling on.
  EXPECT_EQ(front, GL_CW);
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  Scene().SetCullMode(2);  // stored, culling as it was
  EXPECT_EQ(Scene().cullMode, 2);
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  glGetIntegerv(GL_FRONT_FACE, &front);
  EXPECT_EQ(front, GL_CW);
  SETCULLMODE(-1);
  glGetIntegerv(GL_FRONT_FACE, &front);
  // Cull mode -1 puts GL's default winding back.
  EXPECT_EQ(front, GL_CCW);

  // BEGIN3DMODE on the desktop clears the depth buffer first.
  glClearDepth(0.25);
  glClear(GL_DEPTH_BUFFER_BIT);
  glClearDepth(1.0);
  // The depth buffer is first filled with 0.25, so reading 1.0 here shows that BEGIN3DMODE cleared
  // it.
  BEGIN3DMODE(1, 100, 45);
  float depth = 0;
  glReadPixels(5, 5, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  EXPECT_EQ(depth, 1.0f);
}

TEST_F(CameraTest, PointsGoToTheWindowAndBackThroughGlsState) {
  BEGIN3DMODE(1, 100, 45);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  double x = -1, y = -1, z = -1;
  // With both matrices at the identity, world 0 maps to the window centre with depth (0 + 1) / 2 =
  // 0.5. The screen's y counts from the top.
  EXPECT_EQ(WORLDTOSCREEN(0, 0, 0, &x, &y, &z), 1.0);
  EXPECT_EQ(x, 160.0);
  EXPECT_EQ(y, 120.0);
  EXPECT_EQ(z, 0.5);
  EXPECT_EQ(WORLDTOSCREEN(1, 1, 1, &x, &y, &z), 1.0);
  EXPECT_EQ(x, 320.0);
  // Normalised (1, 1) is the right edge, x 320, and the top row, y 0.
  EXPECT_EQ(y, 0.0);
  // The top row of the screen is GL's row 239.
  EXPECT_EQ(SCREENTOWORLD(160, 0, 0.5, &x, &y, &z), 1.0);
  // The GL row 239 maps to normalised y 239/120 - 1, which is about 0.9917.
  EXPECT_NEAR(y, 239.0 / 120 - 1, 1e-6);
  EXPECT_NEAR(x, 0.0, 1e-6);
  // A projection without a fourth row cannot project.
  glMatrixMode(GL_PROJECTION);
  const float flat[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  glLoadMatrixf(flat);
  glMatrixMode(GL_MODELVIEW);
  // This matrix's fourth row is all zeros, so w is 0 and the projection fails with 0.
  EXPECT_EQ(WORLDTOSCREEN(3, 3, 3, &x, &y, &z), 0.0);
  // On failure the outputs keep the values from the last call.
  EXPECT_NEAR(y, 239.0 / 120 - 1, 1e-6);
}

using LightTest = SceneFixture;

TEST_F(LightTest, TheFourKindsOfLight) {
  BEGIN3DMODE(1, 100, 45);
  // Light 1 sets bit 1 of the mask, which is 2.
  SETLIGHT(9, 0x0080FF, 1, 2, 3, 0, 0, -2, 45);  // light 9 is light 1: a spot
  EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_EQ(Scene().lightMask, 2);
  ExpectNear(LightOf(GL_LIGHT1, GL_POSITION), {1, 2, 3, 1}, 0);
  // The direction (0, 0, -2) is normalised to unit length.
  ExpectNear(LightOf(GL_LIGHT1, GL_SPOT_DIRECTION, 3), {0, 0, -1}, 0);
  ExpectNear(LightOf(GL_LIGHT1, GL_SPOT_CUTOFF, 1), {45}, 0);
  // 0x0080FF reads as red FF, green 80, blue 0.
  ExpectNear(LightOf(GL_LIGHT1, GL_DIFFUSE), {1, 128 / 255.0f, 0, 1}, 1e-6f);
  ExpectNear(LightOf(GL_LIGHT1, GL_SPECULAR), {1, 128 / 255.0f, 0, 1}, 1e-6f);

  SETLIGHT(2, 0xFFFFFF, 0, 0, 0, 0, 0, 0, 45);  // nothing given: the default light
  // The default is GL's directional light along +z, with no spot and no specular.
  ExpectNear(LightOf(GL_LIGHT2, GL_POSITION), {0, 0, 1, 0}, 0);
  ExpectNear(LightOf(GL_LIGHT2, GL_SPOT_CUTOFF, 1), {180}, 0);
  ExpectNear(LightOf(GL_LIGHT2, GL_SPECULAR), {0, 0, 0, 1}, 0);

  SETLIGHT(3, 0xFFFFFF, 5, 5, 5, 0, -2, 0, 180);  // directional, shining along the direction
  // w 0 makes it directional; the position is the reversed, normalised direction, so (0, -2, 0)
  // becomes (0, 1, 0).
  ExpectNear(LightOf(GL_LIGHT3, GL_POSITION), {0, 1, 0, 0}, 0);
  SETLIGHT(4, 0xFFFFFF, 5, 6, 7, 1, 0, 0, 120);  // a point light
  ExpectNear(LightOf(GL_LIGHT4, GL_POSITION), {5, 6, 7, 1}, 0);
  // A cutoff over 90 cannot be a GL spot, so it becomes 180.
  ExpectNear(LightOf(GL_LIGHT4, GL_SPOT_CUTOFF, 1), {180}, 0);
  // Lights 1 to 4 set bits 1 to 4, which gives 0x1E.
  EXPECT_EQ(Scene().lightMask, 0x1E);

  // Colour 0 switches a light off and clears its bit.
  for (double n : {1, 2, 3}) SETLIGHT(n, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_FALSE(glIsEnabled(GL_LIGHT2));
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));  // light 4 is still on
  SETLIGHT(6, 0, 0, 0, 0, 0, 0, 0, 0);    // never on: nothing else changes
  // Only light 4 remains, bit 4.
  EXPECT_EQ(Scene().lightMask, 0x10);
  SETLIGHT(4, 0, 0, 0, 0, 0, 0, 0, 0);
  // Lighting turns off when the last light in the mask goes off.
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_EQ(Scene().lightMask, 0);
}

TEST_F(LightTest, DebugLightsDrawAndLeaveLightingOn) {
  FlatView();
  // The last argument asks for the light to be drawn as well as set.
  Scene().SetLight(0, 0xFFFFFF, 16, 12, 0, 0, 0, -1, 30, true);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_NE(Pixel(160, 120), 0u);  // the dot
  float colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_EQ(colour[0], 1.0f);
  // The drawing puts the colour back to white at the renderer's current alpha.
  EXPECT_EQ(colour[3], Renderer().currentAlpha);
  ExpectNear(MatrixOf(GL_MODELVIEW_MATRIX), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 0);
  // A spot's line runs 500 units along its direction, past the screen's
  // right edge; a point light shows only its dot.
  constexpr uint32_t kSpotLine = 0x6CAAE1;
  Scene().SetLight(1, 0xFFFFFF, 2, 18, 0, 1, 0, 0, 30, true);
  // The line starts at x 2 and goes beyond the right edge, so it shows at x 31.5 as well as at x
  // 10.
  EXPECT_EQ(Pixel(Column(31.5f), Row(18)), kSpotLine);
  EXPECT_EQ(Pixel(Column(10), Row(18)), kSpotLine);
  Scene().SetLight(2, 0xFFFFFF, 2, 6, 0, 1, 0, 0, 120, true);
  EXPECT_NE(Pixel(Column(2), Row(6)), 0u);
  // A cutoff of 120 makes it a point light, so no line is drawn.
  EXPECT_EQ(Pixel(Column(10), Row(6)), 0u);
  // The head light shines from the camera towards the world's origin.
  SETCAMERA(0, 0, 10, 0, 0, 0);
  SETHEADLIGHT(5, 0xFFFFFF);
  // The camera is at z 10, so the direction from the origin to the camera is +z, with w 0.
  ExpectNear(LightOf(GL_LIGHT5, GL_POSITION), {0, 0, 1, 0}, 1e-6f);
}

}  // namespace
