/*
 * Tests drawing into render targets, which turn a sprite into a drawing surface. Commands issued
 * after SELECTRENDERTARGET land in that sprite's texture until a negative screen, a frame or
 * another target ends it. With framebuffer objects, each target binds its own framebuffer over the
 * sprite's texture. Without them, the second fixture shows the target drawn in the screen's
 * top-left area, with the screen put back on deselect. Both fixtures read textures through
 * TextureOf, whose rows run bottom-up, so image row y is texture row imageHeight - 1 - y.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <vector>

#include "core/engine_settings.h"
#include "desktop/collision_commands.h"
#include "desktop/frame_commands.h"
#include "desktop/grab_commands.h"
#include "desktop/image/png_reader.h"
#include "desktop/image/rgba_image.h"
#include "desktop/opengl/gl_entry_points.h"
#include "desktop/primitive_commands.h"
#include "desktop/render_target_commands.h"
#include "tests/desktop/surface_fixture.h"

namespace {

// Packed colours as the drawing commands and Texels::Colour take and return them; READPIXEL gives
// the same value as a double.
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0xFF0000;

class RenderTargetsTest : public SurfaceFixture {
 protected:
  void SetUp() override {
    SurfaceFixture::SetUp();
    // A fatal failure in the base SetUp means there is no surface whose entry points could be
    // checked.
    if (HasFatalFailure()) return;
    // Every test in this fixture needs framebuffer objects, so a missing glBindFramebufferEXT
    // fails here once instead of in each test.
    ASSERT_NE(glEntryPoints.glBindFramebufferEXT, nullptr) << "no framebuffer objects";
  }
  RenderTarget& Target(int32_t s) { return Renderer().renderTargets[s]; }
};

TEST_F(RenderTargetsTest, ATargetIsATransparentSpriteWithAFramebuffer) {
  // A 100 x 60 image gets a texture rounded up to powers of two, 128 x 64, and the target records
  // the texture's size, not the image's.
  CREATERENDERTARGET(0, 10, 100, 60);
  const SpriteRecord& s = Renderer().sprites[10];
  EXPECT_EQ(s.textureWidth, 128);
  EXPECT_EQ(s.textureHeight, 64);
  EXPECT_EQ(s.imageWidth, 100);
  EXPECT_EQ(s.imageHeight, 60);
  const Texels t = TextureOf(10);
  ASSERT_EQ(t.width, 128);
  // A new target starts fully transparent: every RGBA byte of its texture is zero.
  EXPECT_EQ(t.rgba, std::vector<uint8_t>(t.rgba.size(), 0));
  EXPECT_EQ(Target(0).sprite, 10);
  EXPECT_EQ(Target(0).width, 128);
  EXPECT_EQ(Target(0).height, 64);

  // Even a 1 x 1 target gets a 2 x 2 texture.
  CREATERENDERTARGET(1, 11, 1, 1);
  EXPECT_EQ(Renderer().sprites[11].textureWidth, 2);
  EXPECT_EQ(Renderer().sprites[11].textureHeight, 2);

  // Screen 32 and sprite 70000 are out of range; the checks below show that neither call creates a
  // sprite or a target.
  CREATERENDERTARGET(32, 12, 10, 10);  // no such screen
  CREATERENDERTARGET(2, 70000, 10, 10);  // no such sprite
  EXPECT_EQ(Renderer().sprites[12].textureWidth, -1);
  EXPECT_EQ(Target(2).sprite, -1);
}

TEST_F(RenderTargetsTest, DrawingLandsInTheSpriteNotOnTheScreen) {
  CREATERENDERTARGET(0, 10, 100, 60);
  SELECTRENDERTARGET(0);
  EXPECT_EQ(Renderer().currentTarget, 0);
  // While a target is selected, the viewport is the image's width, 100, so drawing coordinates
  // match the image.
  EXPECT_EQ(Renderer().viewportWidth, 100);
  FILLRECTANGLE(0, 0, 10, 10, kRed);
  DRAWDOT(99, 59, kGreen);
  // Rows count from the image's height (60), not the texture's (64).
  EXPECT_EQ(READPIXEL(0, 0), static_cast<double>(kRed));
  EXPECT_EQ(READPIXEL(9, 9), static_cast<double>(kRed));
  EXPECT_EQ(READPIXEL(99, 59), static_cast<double>(kGreen));
  EXPECT_EQ(READPIXEL(50, 30), 0.0);
  SELECTRENDERTARGET(-1);
  EXPECT_EQ(Renderer().currentTarget, -1);
  EXPECT_EQ(Renderer().viewportWidth, 320);
  // Nothing drawn into the target reached the screen.
  EXPECT_EQ(Pixel(0, 0), 0u);
  EXPECT_EQ(Pixel(99, 59), 0u);

  const Texels t = TextureOf(10);
  EXPECT_EQ(t.Colour(0, 59), kRed);  // the image's top row is texture row 59
  EXPECT_EQ(t.At(0, 59)[3], 255);
  EXPECT_EQ(t.Colour(9, 50), kRed);
  EXPECT_EQ(t.Colour(99, 0), kGreen);
  // (50, 30) lies inside the image but was never drawn on, so its alpha stays 0.
  EXPECT_EQ(t.At(50, 30)[3], 0);
  EXPECT_EQ(t.At(0, 60)[3], 0);  // above the image nothing was drawn
}

TEST_F(RenderTargetsTest, TheKeyProbeInsideATargetReadsWhereItDraws) {
  CREATERENDERTARGET(0, 10, 100, 60);
  SELECTRENDERTARGET(0);
  FILLRECTANGLE(0, 0, 10, 10, kBlue);
  // ProbeKeyColor runs with the target bound, so its result is what it reads from that target; the
  // READPIXEL after it shows the blue fill is still there.
  EXPECT_EQ(Renderer().ProbeKeyColor(), 0xFF008000u);
  EXPECT_EQ(READPIXEL(4, 4), static_cast<double>(kBlue));
}

TEST_F(RenderTargetsTest, SelectingAnotherTargetFinishesTheFirst) {
  CREATERENDERTARGET(1, 10, 16, 16);
  CREATERENDERTARGET(3, 11, 16, 16);
  SELECTRENDERTARGET(1);
  FILLRECTANGLE(0, 0, 16, 16, kRed);
  SELECTRENDERTARGET(3);
  EXPECT_EQ(Renderer().currentTarget, 3);
  // Target 3 starts blank, because the red fill went only into target 1.
  EXPECT_EQ(READPIXEL(0, 0), 0.0);
  FILLRECTANGLE(0, 0, 4, 4, kGreen);
  SELECTRENDERTARGET(32);  // no such screen: target 3 stays
  EXPECT_EQ(Renderer().currentTarget, 3);
  EXPECT_EQ(READPIXEL(0, 0), static_cast<double>(kGreen));
  // -5 is negative like -1; the reads that follow find both fills in their own textures.
  SELECTRENDERTARGET(-5);
  EXPECT_EQ(TextureOf(10).Colour(8, 8), kRed);
  // In a 16-row texture, image row 0 is texture row 15.
  EXPECT_EQ(TextureOf(11).Colour(0, 15), kGreen);
  EXPECT_EQ(TextureOf(11).At(8, 8)[3], 0);
}

TEST_F(RenderTargetsTest, CollisionsSeeWhatWasDrawnIntoTheTarget) {
  CREATERENDERTARGET(0, 10, 16, 16);
  // Sprite 10 against itself finds no overlap, because every pixel of the new target is
  // transparent.
  EXPECT_EQ(SPRITESCOLLIDE(10, 0, 0, 10, 0, 0), 0.0);  // all clear; the mask is read
  FILLRECTANGLE(0, 0, 2, 2, kBlue);
  GRABSCREENTOSPRITE(11, 0, 0, 2, 2);  // a solid 2 x 2 probe
  SELECTRENDERTARGET(0);
  FILLRECTANGLE(0, 0, 4, 4, kRed);
  // Sprite 11 at (1, 1) covers 1..2 on both axes, inside the red 4 x 4, so the mask must reflect
  // drawing done while the target is still selected.
  EXPECT_EQ(SPRITESCOLLIDE(10, 0, 0, 11, 1, 1), 1.0);  // while it is drawn into
  FILLRECTANGLE(12, 12, 4, 4, kGreen);
  SELECTRENDERTARGET(-1);
  // At (13, 13) the probe lies in the green square at 12..15; at (7, 7) it covers 7..8, where
  // nothing was drawn.
  EXPECT_EQ(SPRITESCOLLIDE(10, 0, 0, 11, 13, 13), 1.0);
  EXPECT_EQ(SPRITESCOLLIDE(10, 0, 0, 11, 7, 7), 0.0);
}

TEST_F(RenderTargetsTest, SavingTheScreenInsideATargetSavesTheScreen) {
  // Green goes to the screen before the target exists and red goes into the target afterwards, so
  // the file's colour at (1, 1) tells which one was saved.
  FILLRECTANGLE(0, 0, 8, 8, kGreen);
  CREATERENDERTARGET(0, 10, 16, 16);
  SELECTRENDERTARGET(0);
  FILLRECTANGLE(0, 0, 8, 8, kRed);
  const std::string path = Path("screen.png");
  ASSERT_EQ(WRITESCREENFILE(BasicString(path.c_str())), 1.0);
  EXPECT_EQ(READPIXEL(1, 1), static_cast<double>(kRed));  // still drawing into the target
  RgbaImage image;
  ASSERT_TRUE(ReadPngImage(image, path.c_str(), kNoColorKey));
  EXPECT_EQ(image.PixelAt(1, 1)[1], 0xFF);  // green
  EXPECT_EQ(image.width, 320);
  // Saving must leave no pending GL error behind.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RenderTargetsTest, ATargetNeverCreatedIsNotSelected) {
  // Sprite 0 gets a texture by a grab, so the test can check that a refused select leaves it
  // alone.
  GRABSCREENTOSPRITE(0, 0, 0, 20, 20);
  const uint32_t texture = Renderer().spriteTextures[0].texture;
  // Screen 5 is in range, but no target was created there, so the selection is refused.
  SELECTRENDERTARGET(5);
  EXPECT_EQ(Renderer().currentTarget, -1);
  FILLRECTANGLE(0, 0, 4, 4, kRed);
  EXPECT_EQ(Pixel(1, 1), kRed);  // still drawing on the screen
  EXPECT_EQ(Renderer().spriteTextures[0].texture, texture);
  EXPECT_EQ(Renderer().sprites[0].imageWidth, 20);
}

TEST_F(RenderTargetsTest, AFrameEndsTheTargetBeforeItIsShown) {
  CREATERENDERTARGET(0, 10, 32, 32);
  SELECTRENDERTARGET(0);
  FILLRECTANGLE(0, 0, 32, 32, kRed);
  int32_t targetAtPresent = 99;
  // The hook runs at presentation time and records which target was current then.
  platform->presentHook = [&](OffscreenWindow&) { targetAtPresent = Renderer().currentTarget; };
  SHOWFRAME();
  platform->presentHook = nullptr;
  EXPECT_EQ(targetAtPresent, -1);
  EXPECT_EQ(TextureOf(10).Colour(5, 5), kRed);
  // After the frame, drawing goes to the screen again.
  FILLRECTANGLE(0, 0, 4, 4, kGreen);
  EXPECT_EQ(Pixel(1, 1), kGreen);
}

TEST_F(RenderTargetsTest, TheNewFramebufferItselfIsTestedForCompleteness) {
  GlRenderer& r = Renderer();
  // A default RenderTarget that only a successful CreateFramebuffer fills in.
  RenderTarget target;
  // A colour texture without an image: incomplete, though the screen's
  // framebuffer, bound at the time, is complete.
  GLuint empty = 0;
  glGenTextures(1, &empty);
  glBindTexture(GL_TEXTURE_2D, empty);
  // CreateFramebuffer must fail here and leave every field of target at zero.
  EXPECT_FALSE(r.CreateFramebuffer(target, 64, 64, empty));
  glDeleteTextures(1, &empty);
  EXPECT_EQ(target.width, 0);
  EXPECT_EQ(target.framebuffer, 0u);
  EXPECT_EQ(target.depthBuffer, 0u);

  CREATERENDERTARGET(0, 10, 64, 64);
  // With a real 64 x 64 sprite texture, the framebuffer is complete and the target takes that
  // width.
  EXPECT_TRUE(r.CreateFramebuffer(target, 64, 64, r.spriteTextures[10].texture));
  EXPECT_EQ(target.width, 64);
  GLint bound = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
  EXPECT_EQ(bound, 0);  // drawing still goes where it went
  // Destroying resets the target's width to zero, as a failed create leaves it.
  r.DestroyFramebuffer(target);
  EXPECT_EQ(target.width, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace

namespace {

// Without framebuffer objects: drawing goes to the screen's top-left area,
// which is saved in the scratch sprite meanwhile.
class RenderTargetsWithoutFramebuffersTest : public SurfaceFixture {
 protected:
  // Entry points are denied in the constructor, before SetUp loads them, so the renderer starts
  // without framebuffer objects.
  RenderTargetsWithoutFramebuffersTest() {
    deniedEntryPoints = {"glBindRenderbufferEXT",    "glDeleteRenderbuffersEXT",
                         "glGenRenderbuffersEXT",    "glRenderbufferStorageEXT",
                         "glBindFramebufferEXT",     "glDeleteFramebuffersEXT",
                         "glGenFramebuffersEXT",     "glCheckFramebufferStatusEXT",
                         "glFramebufferTexture2DEXT", "glFramebufferRenderbufferEXT"};
  }

  // Stripes over the whole screen, none in the key colour.
  void DrawStripes() {
    // Horizontal lines on every third row and vertical lines on every seventh column, with colours
    // varying by position, give the saved screen enough detail that a wrong restore shows up.
    for (int32_t y = 0; y < 240; y += 3) PLOTLINE(0, y, 319, y, 0x102030 + y);
    for (int32_t x = 0; x < 320; x += 7) PLOTLINE(x, 0, x, 239, 0x405060 + x);
  }
};

TEST_F(RenderTargetsWithoutFramebuffersTest, TheTargetIsDrawnOnTheScreenAndTheScreenPutBack) {
  ASSERT_EQ(glEntryPoints.glGenFramebuffersEXT, nullptr);
  CREATERENDERTARGET(0, 10, 100, 60);
  // Without framebuffers the target gets no size (width 0), yet the sprite's 128-wide texture is
  // still made.
  EXPECT_EQ(Renderer().renderTargets[0].width, 0);
  EXPECT_EQ(Renderer().sprites[10].textureWidth, 128);
  DrawStripes();
  // Snapshot of the screen as it must look again once the target is deselected.
  const std::vector<uint8_t> screen = Window().ReadPixels();

  SELECTRENDERTARGET(0);
  // The area shows the target's picture: transparent, in the key colour.
  EXPECT_EQ(READPIXEL(50, 30), static_cast<double>(0x8000FF));
  EXPECT_EQ(Pixel(99, 59), 0x8000FFu);
  // Column 100 is just outside the 100-wide area, so the stripes still show there.
  EXPECT_NE(Pixel(100, 59), 0x8000FFu);
  FILLRECTANGLE(0, 0, 10, 10, kRed);
  EXPECT_EQ(READPIXEL(5, 5), static_cast<double>(kRed));
  SELECTRENDERTARGET(-1);

  // Deselecting puts back the saved screen pixel for pixel.
  EXPECT_EQ(Window().ReadPixels(), screen);
  const Texels t = TextureOf(10);
  // Red at image row 5 lies at texture row 60 - 1 - 5 = 54.
  EXPECT_EQ(t.Colour(5, 54), kRed);
  EXPECT_EQ(t.At(5, 54)[3], 255);
  EXPECT_EQ(t.At(50, 30)[3], 0);

  // Selected again, the target shows what was drawn into it.
  SELECTRENDERTARGET(0);
  EXPECT_EQ(READPIXEL(5, 5), static_cast<double>(kRed));
  EXPECT_EQ(READPIXEL(50, 30), static_cast<double>(0x8000FF));
  FILLRECTANGLE(90, 50, 10, 10, kGreen);
  std::vector<uint8_t> shown;
  platform->presentHook = [&](OffscreenWindow& window) { shown = window.ReadPixels(); };
  SHOWFRAME();  // ends the target before presenting
  platform->presentHook = nullptr;
  EXPECT_EQ(shown, screen);
  // The green fill over image rows 50..59 lands in texture rows 9..0, and column 95, row 5 is
  // inside it.
  EXPECT_EQ(TextureOf(10).Colour(95, 5), kGreen);
  EXPECT_EQ(TextureOf(10).Colour(5, 54), kRed);
}

TEST_F(RenderTargetsWithoutFramebuffersTest, SelectingAnotherTargetFinishesTheFirst) {
  CREATERENDERTARGET(1, 10, 16, 16);
  CREATERENDERTARGET(3, 11, 40, 20);
  DrawStripes();
  const std::vector<uint8_t> screen = Window().ReadPixels();
  SELECTRENDERTARGET(1);
  FILLRECTANGLE(0, 0, 16, 16, kRed);
  SELECTRENDERTARGET(3);
  // Selecting target 3 saves target 1's drawing and restores the screen, then shows target 3's own
  // transparent picture.
  EXPECT_EQ(READPIXEL(8, 8), static_cast<double>(0x8000FF));
  FILLRECTANGLE(0, 0, 4, 4, kGreen);
  SELECTRENDERTARGET(-1);
  EXPECT_EQ(Window().ReadPixels(), screen);
  EXPECT_EQ(TextureOf(10).Colour(8, 8), kRed);
  // Target 3's image is 20 rows tall, so image row 1 is texture row 18.
  EXPECT_EQ(TextureOf(11).Colour(1, 18), kGreen);
  EXPECT_EQ(TextureOf(11).At(20, 10)[3], 0);
}

}  // namespace
