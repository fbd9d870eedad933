// The context's start, its initialisation for a display and its setters.
#include "handheld/graphics/fixed_gl/gl_context.h"

#include <gtest/gtest.h>

#include "handheld/graphics/fixed_gl/draw_lists.h"
#include "tests/fixed_gl/front_end_rig.h"

namespace fixed_gl_test {
namespace {

using swr::Context;

// Changes display-facing state (colour key, depth test, an open list, list identifiers) and some
// state unrelated to the display, then checks that InitContext resets only the former and records
// the buffers and sizes it is given.
TEST(GLContext, InitContextResetsWhatTheDisplayNeeds) {
  FrontEndRig rig(64, 48);
  swr::GLContext& c = Context();
  swr::SetColorKey(0x1234, 0);
  swr::EnableDepthTest(1);
  // Asserting that the first identifier is 0 lets the later GenLists(1) returning 0 show that
  // InitContext restarts the numbering instead of carrying on from 3.
  ASSERT_EQ(swr::GenLists(3), 0);
  // Leaves list 1 open for recording, so recordingList reading -1 afterwards shows that
  // InitContext closed it.
  swr::NewList(1);
  c.lighting = 1;
  c.stackDepth = 2;
  uint16_t color[4], depth[4];
  // Two-by-two buffers of four words each; pitch and rowCount come straight from the last two
  // arguments.
  swr::InitContext(color, depth, 2, 2);
  // The key comes back as this value with keying enabled, although SetColorKey above stored
  // another key with a zero enable argument.
  EXPECT_EQ(c.state.colorKey, 0xF810);
  EXPECT_EQ(c.state.colorKeyEnabled, 1);
  EXPECT_EQ(c.recordingList, -1);
  EXPECT_EQ(c.depthTest, 0);
  EXPECT_EQ(c.drawLists.count, 0);
  EXPECT_EQ(c.drawLists.items, nullptr);
  EXPECT_EQ(c.state.colorBuffer, color);
  EXPECT_EQ(c.state.depthBuffer, depth);
  EXPECT_EQ(c.state.pitch, 2);
  EXPECT_EQ(c.state.rowCount, 2);
  // After a display is initialised subdivide is 0; a freshly started context holds 1 until then.
  EXPECT_EQ(c.rasterizer.subdivide, 0);
  // Matrices and lighting are not the display's business.
  EXPECT_EQ(c.lighting, 1);
  EXPECT_EQ(c.stackDepth, 2);
  EXPECT_EQ(swr::GenLists(1), 0);  // identifiers start again
  // InitContext left lighting at 1, so it is put back to 0 by hand.
  c.lighting = 0;

  uint16_t otherColor[4], otherDepth[4];
  // Only the two buffer pointers change: pitch keeps the 2 that InitContext set.
  swr::SetRenderBuffers(otherColor, otherDepth);
  EXPECT_EQ(c.state.colorBuffer, otherColor);
  EXPECT_EQ(c.state.depthBuffer, otherDepth);
  EXPECT_EQ(c.state.pitch, 2);
}

// A second StartupContext keeps the same context object, while ShutdownContext followed by
// StartupContext gives back default state.
TEST(GLContext, StartsOnceAndStartsAgainAfterShutdown) {
  swr::StartupFrontEnd();
  swr::GLContext* first = &Context();
  swr::StartupContext();
  EXPECT_EQ(&Context(), first);
  // Lists are allocated before shutdown so that the count of 0 after the restart shows they were
  // dropped.
  ASSERT_GE(swr::GenLists(2), 0);
  swr::ShutdownContext();
  swr::StartupContext();
  EXPECT_EQ(Context().drawLists.count, 0);
  EXPECT_EQ(Context().rasterizer.subdivide, 1);  // until a display initialises it
  EXPECT_EQ(Context().rasterizer.drawTriangle, nullptr);
  EXPECT_EQ(Context().pipeline.cullMode, 2);
}

TEST(GLContext, SettersStoreTheirState) {
  FrontEndRig rig;
  swr::GLContext& c = Context();
  struct Face {
    int32_t face;
    int32_t mode;
  };
  // Each face value is stored as the mode beside it; 0 also gives mode 0.
  for (const Face& f : {Face{0x404, 2}, Face{0x405, 1}, Face{0x408, 0}, Face{0, 0}}) {
    swr::SetCullFace(f.face);
    EXPECT_EQ(c.pipeline.cullMode, f.mode) << std::hex << f.face;
  }
  // Any nonzero argument is stored as 1.
  swr::EnableDepthTest(5);
  EXPECT_EQ(c.depthTest, 1);
  swr::EnableDepthTest(0);
  EXPECT_EQ(c.depthTest, 0);
  // A zero second argument leaves keying disabled whatever the key.
  swr::SetColorKey(0xF810, 0);
  EXPECT_EQ(c.state.colorKeyEnabled, 0);

  const uint16_t texels[6] = {};
  swr::BindTexture(texels, 3, 2);
  EXPECT_EQ(c.state.texturePixels, texels);
  EXPECT_EQ(c.state.textureWidth, 3);
  // A texture without texels would be read out of bounds: it unbinds.
  swr::BindTexture(texels, 0, 2);
  EXPECT_EQ(c.state.texturePixels, nullptr);
  swr::BindTexture(nullptr, 3, 2);
  EXPECT_EQ(c.state.texturePixels, nullptr);
}

// PopMatrix at depth 0 does nothing, PushMatrix copies the current level into the next one, and
// PopMatrix steps back without clearing the level it leaves.
TEST(GLContext, PushAndPopKeepTheStackInBounds) {
  FrontEndRig rig;
  swr::GLContext& c = Context();
  swr::PopMatrix();
  EXPECT_EQ(c.stackDepth, 0);
  EXPECT_EQ(c.Current(), swr::IdentityMatrix());

  c.Current().At(0, 3) = 5 * kOne;
  swr::PushMatrix();
  EXPECT_EQ(c.stackDepth, 1);
  EXPECT_EQ(c.Current().At(0, 3), 5 * kOne);
  c.Current().At(0, 3) = 7 * kOne;
  swr::PopMatrix();
  EXPECT_EQ(c.Current().At(0, 3), 5 * kOne);
  EXPECT_EQ(c.matrixStack[1].At(0, 3), 7 * kOne);  // the level left behind keeps it

  // Forty pushes run past the stack, so the depth stops at kStackSize - 1; forty pops stop at 0,
  // where level 0 still holds 5.0.
  for (int i = 0; i < 40; ++i) swr::PushMatrix();
  EXPECT_EQ(c.stackDepth, swr::GLContext::kStackSize - 1);
  for (int i = 0; i < 40; ++i) swr::PopMatrix();
  EXPECT_EQ(c.stackDepth, 0);
  EXPECT_EQ(c.Current().At(0, 3), 5 * kOne);
}

TEST(GLContext, ViewportKeepsTheClipRectangleOnTheBuffers) {
  FrontEndRig rig;
  swr::GLContext& c = Context();
  struct Case {
    int32_t x, y, w, h;
    int32_t clip[4];
    int32_t centreX, centreY, halfWidth, halfHeight;
  };
  // The centre and half sizes come from the unclipped rectangle: for (-10, 0, 100, 50) centreX is
  // -10 + 50 = 40 and halfWidth is 50, while the clip runs from column 0 to 90.
  const Case cases[] = {
      {0, 0, 320, 240, {0, 0, 320, 240}, 160, 120, 160, 120},
      {0, 0, 321, 241, {0, 0, 320, 240}, 160, 120, 160, 120},
      {-10, 0, 100, 50, {0, 0, 90, 50}, 40, 25, 50, 25},
      // The whole screen from (10, 20): the pipeline keeps it as given, the
      // rasterizer stops at the buffers' last column and row.
      {10, 20, 320, 240, {10, 20, 320, 240}, 170, 140, 160, 120},
      {5, 5, -10, -10, {5, 5, 0, 0}, 0, 0, -5, -5},
  };
  for (const Case& v : cases) {
    swr::Viewport(v.x, v.y, v.w, v.h);
    const int32_t clip[4] = {c.rasterizer.clipX0, c.rasterizer.clipY0, c.rasterizer.clipX1,
                             c.rasterizer.clipY1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(clip[i], v.clip[i]) << v.x << " " << v.y << " " << i;
    // Centres are compared in 16.16; half sizes are plain integers.
    EXPECT_EQ(c.pipeline.centreX, v.centreX << 16);
    EXPECT_EQ(c.pipeline.centreY, v.centreY << 16);
    EXPECT_EQ(c.pipeline.halfWidth, v.halfWidth);
    EXPECT_EQ(c.pipeline.halfHeight, v.halfHeight);
  }
}

}  // namespace
}  // namespace fixed_gl_test
