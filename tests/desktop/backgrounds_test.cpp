/*
 * Checks how the renderer keeps a picture as background tiles: a picture is cut into a grid of
 * 512-pixel textures, at most 8 by 8, drawn back from the top-left corner and left untouched when
 * a later load fails. It also checks grabbing the screen into a slot, the backdrop commands with
 * their error-log lines, and the cross-fade, which presents frames blending the old screen into a
 * new picture over about 1.5 seconds of the platform clock. Each test writes its pictures through
 * the fixture, loads them into a slot, draws and reads pixels back.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "core/engine_settings.h"
#include "desktop/background_commands.h"
#include "desktop/frame_commands.h"
#include "desktop/primitive_commands.h"
#include "tests/desktop/surface_fixture.h"

namespace {

// Pixels read back hold red in the low byte and blue in the third, so these are pure red and pure
// blue.
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kBlue = 0xFF0000;

// A colour that tells where in a picture a pixel came from.
uint32_t Landmark(int32_t x, int32_t y) {
  // Red is 10 plus 20 per hundred columns, green 10 plus 30 per hundred rows, blue fixed at 0x80;
  // e.g. (700, 550) gives red 150 and green 160. A pixel taken from the wrong tile or offset
  // therefore shows the wrong colour.
  return static_cast<uint32_t>((x / 100 * 20 + 10) | (y / 100 * 30 + 10) << 8 | 0x80 << 16);
}

class BackgroundsTest : public SurfaceFixture {
 protected:
  // A reference into the renderer's own array, so one taken earlier in a test sees later loads and
  // grabs.
  BackgroundTiles& Background(int32_t n) { return Renderer().backgrounds[n]; }
};

TEST_F(BackgroundsTest, ASmallPictureIsOneTileDrawnFromTheTopLeftCorner) {
  const std::string path = WriteBmp("small.bmp", 40, 30, [](int32_t x, int32_t y) {
    return x == 0 && y == 0 ? kRed : (x == 39 && y == 29 ? kBlue : 0x00FF00);
  });
  ASSERT_TRUE(Renderer().LoadBackground(5, path.c_str()));
  const BackgroundTiles& b = Background(5);
  EXPECT_EQ(b.columns, 1);
  EXPECT_EQ(b.rows, 1);
  // A picture smaller than a tile still gets a full 512 by 512 texture, and all of it counts as
  // used.
  EXPECT_EQ(b.tileTextureWidth[0], 512);
  EXPECT_EQ(b.tileTextureHeight[0], 512);
  EXPECT_EQ(b.tileUsedWidth[0], 512);
  EXPECT_EQ(b.tileUsedHeight[0], 512);

  Clear(0x808080);
  Renderer().DrawBackground(5);
  EXPECT_EQ(Pixel(0, 0), kRed);
  EXPECT_EQ(Pixel(20, 10), 0x00FF00u);
  EXPECT_EQ(Pixel(39, 29), kBlue);
  // Beyond the picture the tile is transparent black, written as it is.
  EXPECT_EQ(Pixel(100, 100), 0u);
  EXPECT_EQ(Pixel(20, 40), 0u);
  EXPECT_EQ(AlphaAt(100, 100), 0);
  EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
  EXPECT_EQ(Renderer().boundSprite, -1);
}

TEST_F(BackgroundsTest, ALargePictureIsAGridOfTiles) {
  // The screen is made larger than the picture so every tile lands on screen.
  Renderer().ChangeScreenMode(1040, 640, 0, 0);
  const std::string path = WriteBmp("large.bmp", 1000, 600, Landmark);
  ASSERT_TRUE(Renderer().LoadBackground(1, path.c_str()));
  const BackgroundTiles& b = Background(1);
  // 1000 / 512 and 600 / 512 both round up to 2.
  EXPECT_EQ(b.columns, 2);
  EXPECT_EQ(b.rows, 2);
  // Tiles are stored eight to a row whatever the grid width, so the second row starts at index 8.
  for (int32_t i : {0, 1, 8, 9}) EXPECT_NE(b.tileTexture[i], 0u) << i;

  Clear(0);
  Renderer().DrawBackground(1);
  // Points on both sides of the 512 seams check that each tile is placed at its own offset.
  for (const auto& p : {std::pair{0, 0}, {511, 511}, {512, 0}, {0, 512}, {700, 550}, {999, 599}}) {
    EXPECT_EQ(Pixel(p.first, p.second), Landmark(p.first, p.second)) << p.first << ", " << p.second;
  }
  EXPECT_EQ(Pixel(1010, 300), 0u);
  EXPECT_EQ(Pixel(300, 610), 0u);
}

TEST_F(BackgroundsTest, PicturesBeyondEightTilesAndUnreadableFilesLeaveTheBackgroundAlone) {
  const std::string small = WriteBmp("small.bmp", 8, 8, [](int32_t, int32_t) { return kRed; });
  ASSERT_TRUE(Renderer().LoadBackground(2, small.c_str()));
  const uint32_t tile = Background(2).tileTexture[0];

  // 4097 pixels need nine tiles in one direction, one more than the grid holds.
  const std::string wide = WriteBmp("wide.bmp", 4097, 1, [](int32_t, int32_t) { return kBlue; });
  const std::string tall = WriteBmp("tall.bmp", 1, 4097, [](int32_t, int32_t) { return kBlue; });
  const std::string junk = Path("junk.bmp");
  std::ofstream(junk) << "not a picture";
  // Each failure, a missing file included, must leave the earlier picture and its texture in
  // place.
  for (const std::string& path : {wide, tall, junk, Path("missing.png")}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(Renderer().LoadBackground(2, path.c_str()));
    EXPECT_EQ(Background(2).columns, 1);
    EXPECT_EQ(Background(2).tileTexture[0], tile);
  }
  EXPECT_TRUE(glIsTexture(tile));

  // The largest picture the grid holds: 8 x 8 tiles of 512.
  const std::string widest = WriteBmp("widest.bmp", 4096, 1, [](int32_t, int32_t) { return kBlue; });
  ASSERT_TRUE(Renderer().LoadBackground(2, widest.c_str()));
  EXPECT_EQ(Background(2).columns, 8);
  EXPECT_EQ(Background(2).rows, 1);
  // kBackgroundCount is one past the last slot.
  EXPECT_FALSE(Renderer().LoadBackground(kBackgroundCount, small.c_str()));
}

TEST_F(BackgroundsTest, AGrabOfTheScreenIsRedrawnExactly) {
  Renderer().ChangeScreenMode(640, 480, 0, 0);
  for (int32_t y = 0; y < 480; y += 37) PLOTLINE(0, y, 639, y, Landmark(0, y));
  FILLRECTANGLE(600, 440, 40, 40, kRed);
  const std::vector<uint8_t> before = Window().ReadPixels();
  GRABSCREENTOBACKGROUND();
  const BackgroundTiles& b = Background(0);
  EXPECT_EQ(b.columns, 1);
  EXPECT_EQ(b.rows, 1);
  // The 640-wide grab gets a 1024-wide texture with only 640 by 480 of it used.
  EXPECT_EQ(b.tileTextureWidth[0], 1024);
  EXPECT_EQ(b.tileUsedWidth[0], 640);
  EXPECT_EQ(b.tileUsedHeight[0], 480);

  Clear(0x123456);
  Renderer().DrawBackground(0);
  // The redraw must match the grabbed screen byte for byte.
  EXPECT_EQ(Window().ReadPixels(), before);

  // The same screen size again reuses the tile's texture.
  const uint32_t tile = b.tileTexture[0];
  GRABSCREENTOBACKGROUND();
  EXPECT_EQ(b.tileTexture[0], tile);
}

TEST_F(BackgroundsTest, AGrabDeletesTheTilesOfALargerPictureItDoesNotCover) {
  const std::string path = WriteBmp("large.bmp", 1000, 600, Landmark);
  ASSERT_TRUE(Renderer().LoadBackground(3, path.c_str()));
  const uint32_t outside = Background(3).tileTexture[9];
  // The grab fills a single tile here, so tiles of the old 2 by 2 grid it does not cover, such as
  // index 9, are deleted.
  Renderer().GrabScreenToBackground(3);
  EXPECT_EQ(Background(3).columns, 1);
  EXPECT_EQ(Background(3).rows, 1);
  EXPECT_EQ(Background(3).tileTexture[9], 0u);
  EXPECT_FALSE(glIsTexture(outside));
}

TEST_F(BackgroundsTest, LoadingTheBackdropLogsEachStep) {
  DRAWDOT(1, 1, kRed);
  LOADBACKGROUNDIMAGE(BasicString(Path("missing.bmp").c_str()));
  // A missing file logs these three lines and clears the screen as well as the backdrop.
  EXPECT_EQ(ErrorLogText(), "Loadbmp\r\nPaketteing\r\nfailed\r\n");
  EXPECT_EQ(Background(0).columns, 0);
  EXPECT_EQ(Pixel(1, 1), 0u);  // cleared

  const std::string path = WriteBmp("backdrop.bmp", 320, 240, Landmark);
  LOADBACKGROUNDIMAGE(BasicString(path.c_str()));
  EXPECT_EQ(ErrorLogText(), "Loadbmp\r\nPaketteing\r\nfailed\r\nLoadbmp\r\nPaketteing\r\nOK?\r\n");
  EXPECT_EQ(Background(0).columns, 1);
  EXPECT_EQ(Pixel(150, 150), Landmark(150, 150));
  // Every frame starts with the backdrop.
  SHOWFRAME();
  EXPECT_EQ(Pixel(250, 220), Landmark(250, 220));

  const std::string junk = Path("junk.bmp");
  std::ofstream(junk) << "not a picture";
  LOADBACKGROUNDIMAGE(BasicString(junk.c_str()));
  // Unlike LoadBackground on a numbered slot, a failed backdrop load empties slot 0 instead of
  // keeping the old picture.
  EXPECT_EQ(Background(0).columns, 0);
  EXPECT_EQ(Pixel(250, 220), 0u);

  DRAWDOT(1, 1, kRed);
  CLEARBACKGROUND();
  EXPECT_EQ(Pixel(1, 1), 0u);
}

TEST_F(BackgroundsTest, CrossFadeBlendsTheOldScreenIntoThePictureOverItsTime) {
  FILLRECTANGLE(0, 0, 320, 240, kRed);
  const std::string path = WriteBmp("next.bmp", 320, 240, [](int32_t, int32_t) { return kBlue; });
  std::vector<uint32_t> frames;
  // Records the pixel at (100, 100) at every present during the fade.
  platform->presentHook = [&](OffscreenWindow& window) { frames.push_back(window.PixelAt(100, 100)); };
  const double start = platform->clock.NowMilliseconds();
  EXPECT_EQ(CROSSFADETOIMAGE(BasicString(path.c_str())), 1.0);
  platform->presentHook = nullptr;
  const double took = platform->clock.NowMilliseconds() - start;
  // The fade takes 1.5 seconds of the platform clock, with 40 milliseconds allowed over.
  EXPECT_GE(took, 1500.0);
  EXPECT_LT(took, 1540.0);
  ASSERT_GE(frames.size(), 80u);
  // The first frame: 0.9 of the old picture and 0.1 of the new.
  EXPECT_NEAR(static_cast<double>(frames[0] & 0xFF), 0.9 * 255, 1.5);
  EXPECT_NEAR(static_cast<double>(frames[0] >> 16), 0.1 * 255, 1.5);
  // From the second frame on the share follows the clock, from about 1.
  EXPECT_GT(frames[1] & 0xFF, frames[0] & 0xFF);
  for (size_t i = 2; i < frames.size(); ++i) {
    // Red (low byte) must never rise and blue (third byte) never fall from one frame to the next.
    EXPECT_LE(frames[i] & 0xFF, frames[i - 1] & 0xFF) << i;
    EXPECT_GE(frames[i] >> 16, frames[i - 1] >> 16) << i;
  }
  EXPECT_EQ(frames.back(), kBlue);
  // The new picture ends up in slot 0 only.
  EXPECT_EQ(Background(0).columns, 1);
  EXPECT_EQ(Background(1).columns, 0);
  EXPECT_EQ(Background(2).columns, 0);
  EXPECT_FLOAT_EQ(Renderer().currentAlpha, 1.0f);
  EXPECT_EQ(Pixel(100, 100), kBlue);  // the next frame starts with it
}

TEST_F(BackgroundsTest, CrossFadeToAnUnknownNameDoesNothing) {
  FILLRECTANGLE(0, 0, 10, 10, kRed);
  const int32_t presented = Window().presentCount;
  // An unknown name returns 0 and presents no frame, leaving the screen as drawn.
  EXPECT_EQ(CROSSFADETOIMAGE(BasicString(Path("missing.bmp").c_str())), 0.0);
  EXPECT_EQ(Window().presentCount, presented);
  EXPECT_EQ(Pixel(5, 5), kRed);
}

TEST_F(BackgroundsTest, CrossFadeToAnUnreadableFileEndsOnAnEmptyPicture) {
  FILLRECTANGLE(0, 0, 10, 10, kRed);
  const std::string junk = Path("junk.png");
  std::ofstream(junk) << "not a picture";
  // A file that exists but cannot be read still fades and returns 1, ending on an empty slot 0 and
  // a black screen.
  EXPECT_EQ(CROSSFADETOIMAGE(BasicString(junk.c_str())), 1.0);
  EXPECT_EQ(Background(0).columns, 0);
  EXPECT_EQ(Pixel(5, 5), 0u);
}

}  // namespace
