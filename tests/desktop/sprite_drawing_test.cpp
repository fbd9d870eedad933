#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/blit_commands.h"
#include "desktop/font_commands.h"
#include "desktop/image/read_image_file.h"
#include "desktop/opengl/gl_entry_points.h"
#include "desktop/renderer/sprite_quads.h"
#include "desktop/sprite_commands.h"
#include "tests/desktop/drawing_fixture.h"

namespace {

using Rows = std::vector<std::string>;

const std::string kPalette = "KRGBWYCM123456789";

class SpriteDrawingTest : public DrawingFixture {
 protected:
  // Loads rows into sprite n (a BMP keyed on the default key).
  void Load(int32_t n, const Rows& rows, const std::string& name = "sprite.bmp") {
    ASSERT_EQ(LOADSPRITE(WritePicture(name, rows).c_str(), n), 1.0);
  }
  Rows Area(int32_t x, int32_t y, int32_t w, int32_t h) const {
    return Screen().Rows(x, y, w, h, kPalette);
  }
  // Pixels outside the rectangle that are not black.
  int32_t DrawnOutside(int32_t x, int32_t y, int32_t w, int32_t h) const {
    const Picture screen = Screen();
    int32_t count = 0;
    for (int32_t py = 0; py < screen.height; ++py)
      for (int32_t px = 0; px < screen.width; ++px)
        if ((px < x || px >= x + w || py < y || py >= y + h) && screen.Colour(px, py) != 0) ++count;
    return count;
  }
  // Loads a 3 x 2 strip of w x h frames of PatternTexel as sprite n.
  void LoadPatternStrip(int32_t n, int32_t w, int32_t h);
};

const Rows kArrow = {"RRGG",  //
                     "R..G",  //
                     "BBWW"};

TEST_F(SpriteDrawingTest, PositionsRoundUpToWholePixelsAndTheKeyStaysClear) {
  Load(1, kArrow);
  BLITSPRITE(1, 10.2, 5.0);
  EXPECT_EQ(Area(11, 5, 4, 3), (Rows{"RRGG", "RKKG", "BBWW"}));
  EXPECT_EQ(DrawnOutside(11, 5, 4, 3), 0);

  ClearScreen();
  BLITSPRITE(1, -0.5, 0);  // -0.5 rounds up to 0
  EXPECT_EQ(Area(0, 0, 4, 3), (Rows{"RRGG", "RKKG", "BBWW"}));
  EXPECT_EQ(DrawnOutside(0, 0, 4, 3), 0);

  ClearScreen();
  BLITSPRITE(1, 300.0001, 237.5);  // clipped at the screen's corner
  EXPECT_EQ(Area(301, 238, 4, 2), (Rows{"RRGG", "RKKG"}));
}

TEST_F(SpriteDrawingTest, AnImageInALargerTextureDrawsOnlyItsOwnPixels) {
  Rows rows(50, std::string(100, 'G'));
  rows[0] = std::string(100, 'R');
  rows[49] = std::string(99, 'B') + "W";
  Load(2, rows);
  BLITSPRITE(2, 7, 9);
  EXPECT_EQ(Area(7, 9, 1, 1), Rows{"R"});
  EXPECT_EQ(Area(106, 58, 1, 1), Rows{"W"});
  EXPECT_EQ(Area(7, 58, 1, 1), Rows{"B"});
  EXPECT_EQ(DrawnOutside(7, 9, 100, 50), 0);
}

TEST_F(SpriteDrawingTest, NegativeSizesMirrorTheStretchedSprite) {
  Load(3, kArrow);
  SETSMOOTHING(0);
  struct Case {
    double x, y, w, h;
    int32_t left, top;
    Rows drawn;
  };
  const Case cases[] = {
      {20, 10, 4, 3, 20, 10, {"RRGG", "RKKG", "BBWW"}},
      {20, 10, -4, 3, 16, 10, {"GGRR", "GKKR", "WWBB"}},  // occupies x - 4 .. x
      {20, 10, 4, -3, 20, 7, {"BBWW", "RKKG", "RRGG"}},
      {20, 10, -4, -3, 16, 7, {"WWBB", "GKKR", "GGRR"}},  // turned half round
      {20.5, 10.1, 8, 6, 21, 11, {"RRRRGGGG", "RRRRGGGG", "RRKKKKGG", "RRKKKKGG", "BBBBWWWW", "BBBBWWWW"}},
  };
  for (const Case& c : cases) {
    ClearScreen();
    SETSMOOTHING(0);
    BLITSPRITESTRETCHED(3, c.x, c.y, c.w, c.h);
    const int32_t w = static_cast<int32_t>(c.drawn[0].size());
    const int32_t h = static_cast<int32_t>(c.drawn.size());
    EXPECT_EQ(Area(c.left, c.top, w, h), c.drawn) << c.w << " x " << c.h;
    EXPECT_EQ(DrawnOutside(c.left, c.top, w, h), 0) << c.w << " x " << c.h;
  }
  GLint face = 0;
  glGetIntegerv(GL_FRONT_FACE, &face);
  EXPECT_EQ(face, GL_CCW);  // restored after the mirrored draws
}

TEST_F(SpriteDrawingTest, ScalingKeepsTheCentre) {
  Load(4, Rows(32, std::string(32, 'Y')));
  BLITSPRITESCALED(4, 100, 100, 2, 2);
  EXPECT_EQ(Area(84, 84, 1, 1), Rows{"Y"});
  EXPECT_EQ(Area(147, 147, 1, 1), Rows{"Y"});
  EXPECT_EQ(DrawnOutside(84, 84, 64, 64), 0);
}

// Four quadrants: red top-left, green top-right, blue bottom-left, white
// bottom-right.
Rows Quadrants(int32_t half) {
  Rows rows;
  for (int32_t y = 0; y < 2 * half; ++y)
    rows.push_back(std::string(half, y < half ? 'R' : 'B') + std::string(half, y < half ? 'G' : 'W'));
  return rows;
}

TEST_F(SpriteDrawingTest, PositiveAnglesTurnCounterClockwiseAboutTheCentre) {
  Load(5, Quadrants(4));
  SETSMOOTHING(0);
  BLITSPRITEROTATED(5, 40, 40, 90);
  // The top edge becomes the left edge: green top-left, red bottom-left.
  EXPECT_EQ(Area(41, 41, 1, 1), Rows{"G"});
  EXPECT_EQ(Area(46, 41, 1, 1), Rows{"W"});
  EXPECT_EQ(Area(41, 46, 1, 1), Rows{"R"});
  EXPECT_EQ(Area(46, 46, 1, 1), Rows{"B"});
  EXPECT_EQ(DrawnOutside(40, 40, 8, 8), 0);

  ClearScreen();
  SETSMOOTHING(0);
  BLITSPRITEROTOZOOM(5, 40, 40, 0, 2);  // twice the size about (44, 44)
  EXPECT_EQ(Area(37, 37, 1, 1), Rows{"R"});
  EXPECT_EQ(Area(50, 50, 1, 1), Rows{"W"});
  EXPECT_EQ(DrawnOutside(36, 36, 16, 16), 0);
}

// A 6 x 4 strip of 2 x 2 frames: three a row, each frame one colour.
const Rows kStrip = {"RRGGBB", "RRGGBB", "WWYYCC", "WWYYCC"};

TEST_F(SpriteDrawingTest, FramesComeRowByRowFromTheStrip) {
  ASSERT_EQ(LOADFRAMESTRIP(WritePicture("strip.bmp", kStrip).c_str(), 6, 2, 2), 1.0);
  const std::string colours = "RGBWYC";
  for (int32_t k = 0; k < 6; ++k) {
    ClearScreen();
    BLITFRAME(6, k, 10.5, 20);
    const std::string want(2, colours[static_cast<size_t>(k)]);
    EXPECT_EQ(Area(11, 20, 2, 2), (Rows{want, want})) << "frame " << k;
    EXPECT_EQ(DrawnOutside(11, 20, 2, 2), 0) << "frame " << k;
  }
  ClearScreen();
  SETSMOOTHING(0);
  BLITFRAMESTRETCHED(6, 4, 30, 30, 4, 3);
  EXPECT_EQ(Area(30, 30, 4, 3), (Rows{"YYYY", "YYYY", "YYYY"}));
  EXPECT_EQ(DrawnOutside(30, 30, 4, 3), 0);

  ClearScreen();
  SETSMOOTHING(0);
  BLITFRAMEROTOZOOM(6, 2, 50, 50, 90, 2);  // 4 x 4 of blue about (51, 51)
  EXPECT_EQ(Area(50, 50, 2, 2), (Rows{"BB", "BB"}));
  EXPECT_EQ(DrawnOutside(49, 49, 4, 4), 0);
}

// A 48 x 32 strip of 16 x 16 frames, each frame one colour (frame k is
// kFrameColours[k]), so a pixel that takes in another frame's texel, or a
// texel from beyond the picture, is seen by its colour.
const std::string kFrameColours = "RGBWYC";

struct FramePixels {
  int32_t own = 0;
  int32_t strays = 0;  // neither frame k's colour nor the black background
};

class FrameTexelsTest : public SpriteDrawingTest {
 protected:
  static constexpr int32_t kFrames = 14;
  void SetUp() override {
    SpriteDrawingTest::SetUp();
    Rows strip;
    for (int32_t y = 0; y < 32; ++y) {
      std::string row;
      for (int32_t column = 0; column < 3; ++column)
        row += std::string(16, kFrameColours[static_cast<size_t>(column + (y < 16 ? 0 : 3))]);
      strip.push_back(row);
    }
    ASSERT_EQ(LOADFRAMESTRIP(WritePicture("frames.bmp", strip).c_str(), kFrames, 16, 16), 1.0);
  }
  FramePixels Count(int32_t k) const {
    FramePixels counted;
    for (const std::string& row : Area(0, 0, 320, 240)) {
      for (char c : row) {
        if (c == kFrameColours[static_cast<size_t>(k)]) ++counted.own;
        else if (c != 'K') ++counted.strays;
      }
    }
    return counted;
  }
};

// Turned and zoomed, a frame shows only its own texels: every frame at
// angles where pixel centres meet the quad's edges (45 and 135 degrees
// among them), sampled nearest and, smoothed, between texels.
TEST_F(FrameTexelsTest, TurnedFramesShowOnlyTheirOwnTexels) {
  int32_t strayFrames = 0;
  for (double smoothing : {0.0, 1.0}) {
    for (int32_t k = 0; k < 6; ++k) {
      for (double angle : {0.0, 20.0, 45.0, 90.0, 135.0, 180.0, 225.0, 270.0, 315.0, 330.0}) {
        for (double zoom : {1.0, 2.0, 0.5}) {
          ClearScreen();
          SETSMOOTHING(smoothing);
          BLITFRAMEROTOZOOM(kFrames, k, 100, 100, angle, zoom);
          const FramePixels drawn = Count(k);
          EXPECT_EQ(drawn.strays, 0) << "frame " << k << " at " << angle << ", zoom " << zoom
                                     << ", smoothing " << smoothing;
          EXPECT_GT(drawn.own, 256 * zoom * zoom * 0.8) << "frame " << k << " at " << angle;
          strayFrames += drawn.strays > 0;
        }
      }
    }
  }
  EXPECT_EQ(strayFrames, 0);
}

// Stretched larger, smaller or mirrored, a smoothed frame still keeps to
// its own texels; so does a plain blit, smoothed or not.
TEST_F(FrameTexelsTest, StretchedFramesShowOnlyTheirOwnTexels) {
  struct Size {
    double w, h;
  };
  int32_t strayFrames = 0;
  for (double smoothing : {0.0, 1.0}) {
    for (int32_t k = 0; k < 6; ++k) {
      for (const Size& size : {Size{16, 16}, Size{40, 24}, Size{7, 9}, Size{33, 5}, Size{90, 90},
                               Size{-30, 20}, Size{20, -30}}) {
        ClearScreen();
        SETSMOOTHING(smoothing);
        BLITFRAMESTRETCHED(kFrames, k, 110.3, 110, size.w, size.h);
        const FramePixels drawn = Count(k);
        EXPECT_EQ(drawn.strays, 0) << "frame " << k << " into " << size.w << " x " << size.h
                                   << ", smoothing " << smoothing;
        EXPECT_GE(drawn.own, std::abs(size.w * size.h)) << "frame " << k;
        strayFrames += drawn.strays > 0;
      }
      ClearScreen();
      SETSMOOTHING(smoothing);
      BLITFRAME(kFrames, k, 99.6, 100);
      const FramePixels blit = Count(k);
      EXPECT_EQ(blit.own, 256) << "frame " << k;
      EXPECT_EQ(blit.strays, 0) << "frame " << k;
    }
  }
  EXPECT_EQ(strayFrames, 0);
}

// Texel (x, y) of frame k in a 48 x 32 strip of 16 x 16 frames: texels
// beside and below each other differ, and so do the frames.
char PatternTexel(int32_t k, int32_t x, int32_t y) {
  const std::string letters = "RGBWYCM123456789";
  return letters[static_cast<size_t>((x + 3 * y + 5 * k) % 16)];
}

// Frame k drawn w x h, pixel (px, py) showing the texel at(px, py).
template <typename At>
Rows FrameDrawn(int32_t k, int32_t w, int32_t h, At at) {
  Rows rows;
  for (int32_t py = 0; py < h; ++py) {
    std::string row;
    for (int32_t px = 0; px < w; ++px) {
      const auto [x, y] = at(px, py);
      row += PatternTexel(k, x, y);
    }
    rows.push_back(row);
  }
  return rows;
}

// What keeps smoothed frames inside their edges leaves the other draws as
// they were: a plain blit, smoothed or not, and frames stretched or turned
// unsmoothed by whole steps show every texel whole, each in its place; so
// do smoothed frames at their own size, turned by quarter turns or
// mirrored.
TEST_F(SpriteDrawingTest, PlainAndWholeStepFramesShowEveryTexelInItsPlace) {
  Rows strip;
  for (int32_t y = 0; y < 32; ++y) {
    std::string row;
    for (int32_t x = 0; x < 48; ++x) row += PatternTexel(x / 16 + 3 * (y / 16), x % 16, y % 16);
    strip.push_back(row);
  }
  ASSERT_EQ(LOADFRAMESTRIP(WritePicture("pattern.bmp", strip).c_str(), 14, 16, 16), 1.0);
  struct Case {
    const char* name;
    double smoothing;
    std::function<void(int32_t)> draw;
    int32_t left, top, w, h;
    std::function<std::pair<int32_t, int32_t>(int32_t, int32_t)> at;
  };
  const auto same = [](int32_t px, int32_t py) { return std::pair{px, py}; };
  const Case cases[] = {
      {"blit", 0, [](int32_t k) { BLITFRAME(14, k, 99.6, 100); }, 100, 100, 16, 16, same},
      {"blit, smoothed", 1, [](int32_t k) { BLITFRAME(14, k, 99.6, 100); }, 100, 100, 16, 16, same},
      {"stretched 2 x 3", 0, [](int32_t k) { BLITFRAMESTRETCHED(14, k, 110, 110, 32, 48); }, 110, 110, 32, 48,
       [](int32_t px, int32_t py) { return std::pair{px / 2, py / 3}; }},
      {"stretched, mirrored", 0, [](int32_t k) { BLITFRAMESTRETCHED(14, k, 110, 110, -32, 48); }, 78, 110, 32,
       48, [](int32_t px, int32_t py) { return std::pair{15 - px / 2, py / 3}; }},
      {"zoomed 2", 0, [](int32_t k) { BLITFRAMEROTOZOOM(14, k, 100, 100, 0, 2); }, 92, 92, 32, 32,
       [](int32_t px, int32_t py) { return std::pair{px / 2, py / 2}; }},
      {"turned 90, zoomed 2", 0, [](int32_t k) { BLITFRAMEROTOZOOM(14, k, 100, 100, 90, 2); }, 92, 92, 32, 32,
       [](int32_t px, int32_t py) { return std::pair{15 - py / 2, px / 2}; }},
      {"turned 180", 0, [](int32_t k) { BLITFRAMEROTOZOOM(14, k, 100, 100, 180, 1); }, 100, 100, 16, 16,
       [](int32_t px, int32_t py) { return std::pair{15 - px, 15 - py}; }},
      {"turned 180, smoothed", 1, [](int32_t k) { BLITFRAMEROTOZOOM(14, k, 100, 100, 180, 1); }, 100, 100, 16, 16,
       [](int32_t px, int32_t py) { return std::pair{15 - px, 15 - py}; }},
      {"turned 90, smoothed", 1, [](int32_t k) { BLITFRAMEROTOZOOM(14, k, 100, 100, 90, 1); }, 100, 100, 16, 16,
       [](int32_t px, int32_t py) { return std::pair{15 - py, px}; }},
      {"stretched mirrored, smoothed", 1, [](int32_t k) { BLITFRAMESTRETCHED(14, k, 110, 110, -16, 16); }, 94, 110, 16,
       16, [](int32_t px, int32_t py) { return std::pair{15 - px, py}; }},
  };
  for (const Case& c : cases) {
    for (int32_t k = 0; k < 6; ++k) {
      ClearScreen();
      SETSMOOTHING(c.smoothing);
      c.draw(k);
      EXPECT_EQ(Area(c.left, c.top, c.w, c.h), FrameDrawn(k, c.w, c.h, c.at)) << c.name << ", frame " << k;
      EXPECT_EQ(DrawnOutside(c.left, c.top, c.w, c.h), 0) << c.name << ", frame " << k;
    }
  }
}

void SpriteDrawingTest::LoadPatternStrip(int32_t n, int32_t w, int32_t h) {
  Rows strip;
  for (int32_t y = 0; y < 2 * h; ++y) {
    std::string row;
    for (int32_t x = 0; x < 3 * w; ++x) row += PatternTexel(x / w + 3 * (y / h), x % w, y % h);
    strip.push_back(row);
  }
  ASSERT_EQ(LOADFRAMESTRIP(WritePicture("pattern.bmp", strip).c_str(), n, w, h), 1.0);
}

// A frame turned by 0 at zoom 1, or stretched to its own size, is the
// blit's picture, smoothed or not: every edge texel whole and in place, no
// texel of a neighbour. Frames of 16 fill their texture; frames of 13 leave
// part of it bare; frames wider than tall, or taller than wide, cut each
// side by its own length.
TEST_F(SpriteDrawingTest, FramesAtTheirOwnSizeDrawTheBlitsPixels) {
  struct Size {
    int32_t w, h;
  };
  for (const Size size : {Size{16, 16}, Size{13, 13}, Size{16, 8}, Size{8, 16}, Size{13, 7}}) {
    const int32_t w = size.w, h = size.h;
    LoadPatternStrip(15, w, h);
    if (HasFatalFailure()) return;
    struct Case {
      const char* name;
      std::function<void(int32_t, double)> draw;
    };
    const Case cases[] = {
        {"turned", [](int32_t k, double x) { BLITFRAMEROTOZOOM(15, k, x, 80, 0, 1); }},
        {"stretched", [w, h](int32_t k, double x) { BLITFRAMESTRETCHED(15, k, x, 80, w, h); }},
    };
    for (double smoothing : {1.0, 0.0}) {
      for (const Case& c : cases) {
        int32_t differ = 0;
        int32_t worst = 0;
        for (int32_t k = 0; k < 6; ++k) {
          for (double x : {100.0, 99.6}) {
            ClearScreen();
            SETSMOOTHING(smoothing);
            BLITFRAME(15, k, x, 80);
            const Picture blit = Screen();
            ClearScreen();
            SETSMOOTHING(smoothing);
            c.draw(k, x);
            const Picture drawn = Screen();
            int32_t pixels = 0;
            for (size_t i = 0; i < blit.rgba.size(); i += 4)
              pixels += !std::equal(&blit.rgba[i], &blit.rgba[i + 4], &drawn.rgba[i]);
            differ += pixels;
            worst = std::max(worst, pixels);
          }
        }
        EXPECT_EQ(differ, 0) << c.name << " " << w << " x " << h << ", smoothing " << smoothing
                             << ": at most " << worst << " of " << w * h << " pixels differ";
      }
    }
  }
}

// Smoothed at their own size, frames wider than tall and taller than wide
// show every texel whole in its place turned by quarter turns or mirrored
// either way: each side is cut by the frame's own length along it, wherever
// the turn puts it on the screen.
TEST_F(SpriteDrawingTest, SmoothedOblongFramesTurnedOrMirroredShowEveryTexelInItsPlace) {
  struct Size {
    int32_t w, h;
  };
  for (const Size size : {Size{16, 8}, Size{8, 16}, Size{13, 7}}) {
    const int32_t w = size.w, h = size.h;
    LoadPatternStrip(16, w, h);
    if (HasFatalFailure()) return;
    struct Case {
      const char* name;
      std::function<void(int32_t)> draw;
      int32_t left, top, w, h;
      std::function<std::pair<int32_t, int32_t>(int32_t, int32_t)> at;
    };
    // Turned a quarter, the frame keeps its centre (100 + w / 2, 100 + h / 2).
    const int32_t left = 100 + w / 2 - h / 2, top = 100 + h / 2 - w / 2;
    const Case cases[] = {
        {"turned 90", [](int32_t k) { BLITFRAMEROTOZOOM(16, k, 100, 100, 90, 1); }, left, top, h, w,
         [w](int32_t px, int32_t py) { return std::pair{w - 1 - py, px}; }},
        {"turned 180", [](int32_t k) { BLITFRAMEROTOZOOM(16, k, 100, 100, 180, 1); }, 100, 100, w, h,
         [w, h](int32_t px, int32_t py) { return std::pair{w - 1 - px, h - 1 - py}; }},
        {"turned 270", [](int32_t k) { BLITFRAMEROTOZOOM(16, k, 100, 100, 270, 1); }, left, top, h, w,
         [h](int32_t px, int32_t py) { return std::pair{py, h - 1 - px}; }},
        {"mirrored", [w, h](int32_t k) { BLITFRAMESTRETCHED(16, k, 110, 110, -w, h); }, 110 - w, 110, w, h,
         [w](int32_t px, int32_t py) { return std::pair{w - 1 - px, py}; }},
        {"flipped", [w, h](int32_t k) { BLITFRAMESTRETCHED(16, k, 110, 110, w, -h); }, 110, 110 - h, w, h,
         [h](int32_t px, int32_t py) { return std::pair{px, h - 1 - py}; }},
    };
    for (const Case& c : cases) {
      for (int32_t k = 0; k < 6; ++k) {
        ClearScreen();
        SETSMOOTHING(1);
        c.draw(k);
        EXPECT_EQ(Area(c.left, c.top, c.w, c.h), FrameDrawn(k, c.w, c.h, c.at))
            << c.name << ", " << w << " x " << h << ", frame " << k;
        EXPECT_EQ(DrawnOutside(c.left, c.top, c.w, c.h), 0) << c.name << ", " << w << " x " << h << ", frame " << k;
      }
    }
  }
}

TEST_F(SpriteDrawingTest, FramesOutsideTheStripDrawNothing) {
  const std::string path = WritePicture("strip.bmp", kStrip);
  ASSERT_EQ(LOADSPRITE(path.c_str(), 7), 1.0);  // no frame size
  ASSERT_EQ(LOADFRAMESTRIP(path.c_str(), 8, 2, 2), 1.0);
  ASSERT_EQ(LOADFRAMESTRIP(path.c_str(), 9, 7, 2), 1.0);  // wider than the image
  ASSERT_EQ(LOADFRAMESTRIP(path.c_str(), 10, 2, 0), 1.0);
  for (int32_t k : {0, 1}) {
    BLITFRAME(7, k, 0, 0);
    BLITFRAME(9, k, 0, 0);
    BLITFRAME(10, k, 0, 0);
    BLITFRAMESTRETCHED(9, k, 0, 0, 10, 10);
    BLITFRAMEROTOZOOM(10, k, 0, 0, 10, 1);
  }
  for (double k : {-1.0, 6.0, 1e10}) {
    BLITFRAME(8, k, 0, 0);
    BLITFRAMESTRETCHED(8, k, 0, 0, 10, 10);
    BLITFRAMEROTOZOOM(8, k, 0, 0, 10, 1);
  }
  for (double n : {-1.0, 65536.0}) {
    BLITSPRITE(n, 0, 0);
    BLITFRAME(n, 0, 0, 0);
  }
  EXPECT_EQ(DrawnOutside(0, 0, 0, 0), 0);
}

// Texture 0 would draw as a box of the current colour (white).
TEST_F(SpriteDrawingTest, AFreeSlotDrawsNothing) {
  // Slot 30 was never loaded; 31 failed to load and keeps its frame size.
  EXPECT_EQ(LOADFRAMESTRIP("missing.bmp", 31, 8, 8), 0.0);
  for (double n : {30.0, 31.0}) {
    BLITSPRITE(n, 0, 0);
    BLITSPRITESTRETCHED(n, 10, 10, 50, 40);
    BLITSPRITESCALED(n, 10, 10, 3, 3);
    BLITSPRITEROTOZOOM(n, 100, 100, 30, 2);
    BLITFRAME(n, 0, 0, 0);
    BLITFRAMESTRETCHED(n, 0, 10, 10, 50, 40);
    BLITFRAMEROTOZOOM(n, 0, 100, 100, 30, 2);
  }
  EXPECT_EQ(DrawnOutside(0, 0, 0, 0), 0);
}

TEST_F(SpriteDrawingTest, BlendModesMixWithThePicture) {
  Load(11, Rows(4, std::string(4, '4')), "grey.bmp");  // 100, 100, 100
  Load(12, Rows(4, std::string(4, 'W')), "white.bmp");
  auto drawOver = [&](double mode) {
    ClearScreen();
    SETBLENDMODE(0);
    BLITSPRITE(11, 0, 0);
    SETBLENDMODE(mode);
    BLITSPRITE(12, 0, 0);
    return Screen().At(1, 1)[0];
  };
  struct Case {
    double mode;
    int expected;
  };
  for (const Case& c : {Case{0.5, 228}, Case{0.1, 126}, Case{3, 255}, Case{-2, 255},
                        Case{-0.25, 139}, Case{std::nan(""), 255}, Case{0.04, 100}}) {
    EXPECT_NEAR(drawOver(c.mode), c.expected, 1) << "mode " << c.mode;
  }
  SETBLENDMODE(0);
  EXPECT_FLOAT_EQ(renderer->currentAlpha, 1.0f);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  // Blending on: the key's pixels still leave the picture as it was.
  Load(13, {"W.", "WW"}, "holed.bmp");
  ClearScreen();
  SETBLENDMODE(-1);
  BLITSPRITE(13, 0, 0);
  EXPECT_EQ(Area(0, 0, 2, 2), (Rows{"WK", "WW"}));
}

// Blits draw only the cells that hold a pixel, sample the nearest texel
// and skip the modulation by white; the pixels must be those of the plain
// path: one quad, linear filtering, modulation.
TEST_F(SpriteDrawingTest, BlitsDrawThePixelsOfThePlainPath) {
  // 70 x 40: some 16 x 16 cells clear, the rest busy with keyed holes.
  Rows picture;
  const std::string colours = "RGBWYCM.123456789K";
  for (int y = 0; y < 40; ++y) {
    std::string row;
    for (int x = 0; x < 70; ++x) {
      const bool clear = (x / 16 + y / 16) % 3 == 1 || (x >= 64 && y < 16);
      row += clear ? '.' : colours[(x * 5 + y * 7 + x * y * 3) % colours.size()];
    }
    picture.push_back(row);
  }
  Load(20, picture, "busy.bmp");
  ASSERT_EQ(LOADFRAMESTRIP(WritePicture("busy.bmp", picture).c_str(), 21, 7, 10), 1.0);
  ASSERT_NE(renderer->spriteTextures[20].drawn.cells, nullptr);
  // Opaque throughout: its blits leave out the alpha test.
  Rows solid = picture;
  for (std::string& row : solid) std::replace(row.begin(), row.end(), '.', 'K');
  Load(24, solid, "solid.bmp");
  ASSERT_EQ(LOADFRAMESTRIP(WritePicture("solid.bmp", solid).c_str(), 25, 7, 10), 1.0);
  ASSERT_TRUE(renderer->spriteTextures[24].opaque);
  ASSERT_FALSE(renderer->spriteTextures[20].opaque);
  LOADGLYPHSHEET("", 0);
  auto scene = [&] {
    ClearScreen();
    BLITSPRITESTRETCHED(20, 0, 0, 320, 240);  // a backdrop, filtered
    for (double mode : {0.0, 0.5, -0.7, -1.0, -0.03, 0.0}) {
      SETBLENDMODE(mode);
      const double at = 30 + 40 * (mode + 1);
      BLITSPRITE(24, at - 20, 200);
      BLITFRAME(25, 9, at + 25, 17);
      BLITSPRITE(20, at + 0.3, 17.9);
      BLITFRAME(21, 4, at, 60.01);
      BLITFRAME(21, 12, at + 10, 60);
      BLITFRAME(21, 37, at + 20, 60);
      DRAWTEXTAT("Hit!", at, 90);
      BLITSPRITESTRETCHED(20, at, 110, 30, 25);
      BLITFRAME(21, 1, at - 0.99, 150);
      BLITSPRITEROTATED(20, at, 180, 30);
    }
    SETBLENDMODE(0);
    return Screen();
  };
  const Picture fast = scene();
  DenyGlEntryPoint("glBindSampler");
  LoadGlEntryPoints(*platform);
  ASSERT_EQ(glEntryPoints.glBindSampler, nullptr);
  for (int32_t n : {20, 21, 24, 25}) renderer->ForgetSpriteContents(n);
  const Picture plain = scene();
  int32_t differ = 0;
  for (size_t i = 0; i < fast.rgba.size(); ++i) differ += fast.rgba[i] != plain.rgba[i];
  EXPECT_EQ(differ, 0);
  EXPECT_NE(plain.Colour(100, 100), 0u);
}

// A picture written into a loaded sprite's texture by other means (as a
// grab does) is drawn whole: a resized texture is noticed, a same-sized
// one is announced with ForgetSpriteContents.
TEST_F(SpriteDrawingTest, TexturesWrittenAfterTheLoadAreDrawnWhole) {
  Rows half(16, std::string(8, '.') + std::string(8, 'R'));
  Load(22, half, "half.bmp");
  const std::vector<uint8_t> green(16 * 16 * 4, 255);
  std::vector<uint8_t> texels = green;
  for (size_t i = 0; i < texels.size(); i += 4) texels[i] = texels[i + 2] = 0;
  glBindTexture(GL_TEXTURE_2D, renderer->spriteTextures[22].texture);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  renderer->ForgetSpriteContents(22);
  BLITSPRITE(22, 0, 0);
  EXPECT_EQ(Area(0, 0, 16, 1), Rows{std::string(16, 'G')});

  Load(23, half, "half.bmp");
  RgbaImage image;
  ASSERT_TRUE(ReadImageFile(image, WritePicture("green.bmp", Rows(16, std::string(20, 'G'))).c_str(),
                            kDefaultSpriteKey));
  uint32_t texture = renderer->spriteTextures[23].texture;
  ASSERT_TRUE(renderer->UploadSpriteTexture(image, 0, 0, 0, 0, &texture, nullptr, false, true));
  renderer->spriteTextures[23].texture = texture;
  renderer->sprites[23].textureWidth = 32;
  ClearScreen();
  BLITSPRITE(23, 0, 0);
  EXPECT_EQ(Area(0, 0, 16, 1), Rows{std::string(16, 'G')});
}

TEST(SpriteQuads, FrameAndImageEdgesInTextureCoordinates) {
  SpriteRecord strip;
  strip.imageWidth = 256;
  strip.imageHeight = 64;
  strip.textureWidth = 256;
  strip.textureHeight = 64;
  strip.frameWidth = 64;
  strip.frameHeight = 32;
  FrameCoords frame;
  ASSERT_TRUE(FindFrameCoords(strip, 5, frame));  // column 1, row 1
  EXPECT_FLOAT_EQ(frame.left, 0.25f);
  EXPECT_FLOAT_EQ(frame.right, 0.5f);
  EXPECT_FLOAT_EQ(frame.bottom, 0.0f);
  EXPECT_FLOAT_EQ(frame.top, 0.5f);

  SpriteRecord sprite;
  sprite.imageWidth = 100;
  sprite.imageHeight = 50;
  sprite.textureWidth = 128;
  sprite.textureHeight = 64;
  const TexturedQuad quad = ImageRectQuad(sprite, {0, 0, 100, 50}, 11.0f, 5.0f);
  EXPECT_FLOAT_EQ(quad.corners[0].x, 111.0f);
  EXPECT_FLOAT_EQ(quad.corners[0].s, 0.78125f);
  EXPECT_FLOAT_EQ(quad.corners[0].t, 0.78125f);
  EXPECT_FLOAT_EQ(quad.corners[2].y, 55.0f);
  EXPECT_FLOAT_EQ(quad.corners[2].t, 0.0f);
}

}  // namespace
