#include <gtest/gtest.h>

#include <string>

#include "desktop/font/builtin_font.h"
#include "tests/mediagen/media_reading.h"

namespace {

bool InPreview(int x, int y) { return x >= 81 && x <= 280 && y >= 48 && y <= 197; }

TEST(Overlays, SelectionIsTransparentExactlyOverThePreview) {
  const MediaPicture& image = MediaImage("misc/selection.png");
  int wrong = 0;
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 320; ++x) {
      // Inside the preview nothing is drawn; the frame around it is solid.
      const bool framing = x >= 77 && x <= 284 && y >= 44 && y <= 201;
      if (InPreview(x, y)) wrong += image.Solid(x, y);
      else if (framing) wrong += !image.Solid(x, y);
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(Overlays, PauseIsAPanelOverTheFight) {
  const MediaPicture& image = MediaImage("misc/pause.png");
  int solid = 0;
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 320; ++x) solid += image.Solid(x, y);
  }
  EXPECT_LT(solid, 320 * 240 / 3);
  EXPECT_TRUE(image.Solid(160, 120));
  EXPECT_FALSE(image.Solid(5, 5));
  EXPECT_FALSE(image.Solid(314, 234));
}

// Both font sheets are the built-in font: white glyphs, (8, 8, 8) outline.
TEST(Overlays, FontSheetsHoldTheBuiltInGlyphs) {
  for (const char* name : {"smalfont.bmp", "misc/smalfont.png"}) {
    const MediaPicture& sheet = MediaImage(name);
    ASSERT_EQ(sheet.width, 128) << name;
    int wrong = 0;
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 128; ++x) {
        const int code = 16 * (y / 8) + x / 8;
        const BuiltinCellPixel want = code < 32 ? BuiltinCellPixel::kEmpty : BuiltinCellPixelAt(code, x % 8, y % 8);
        const uint8_t* p = sheet.Pixel(x, y);
        switch (want) {
          case BuiltinCellPixel::kEmpty: wrong += sheet.Solid(x, y); break;
          case BuiltinCellPixel::kGlyph: wrong += !(p[3] && p[0] == 255 && p[1] == 255 && p[2] == 255); break;
          case BuiltinCellPixel::kOutline: wrong += !(p[3] && p[0] == 8 && p[1] == 8 && p[2] == 8); break;
        }
      }
    }
    EXPECT_EQ(wrong, 0) << name;
  }
}

TEST(Overlays, ShadowIsASolidRoundedRectangle) {
  const MediaPicture& shadow = MediaImage("misc/shadow.png");
  ASSERT_EQ(shadow.width, 28);
  ASSERT_EQ(shadow.height, 14);
  for (auto [x, y] : {std::pair{0, 0}, {27, 0}, {0, 13}, {27, 13}}) EXPECT_FALSE(shadow.Solid(x, y));
  const uint8_t* colour = shadow.Pixel(14, 7);
  for (int y = 0; y < 14; ++y) {
    // One run per row, and every solid pixel the same dark colour.
    int runs = 0;
    for (int x = 0; x < 28; ++x) {
      runs += shadow.Solid(x, y) && !shadow.Solid(x - 1, y);
      if (!shadow.Solid(x, y)) continue;
      const uint8_t* p = shadow.Pixel(x, y);
      EXPECT_TRUE(p[0] == colour[0] && p[1] == colour[1] && p[2] == colour[2]) << x << "," << y;
    }
    EXPECT_EQ(runs, 1) << "row " << y;
    EXPECT_TRUE(shadow.Solid(14, y));
  }
  for (int x = 0; x < 28; ++x) EXPECT_TRUE(shadow.Solid(x, 7));
  EXPECT_LT(colour[0] + colour[1] + colour[2], 3 * 64);
}

// Fighter 2 stops within 20 (steering) + 1 (truncation) pixels across and
// 10 + 1 rows in depth of fighter 1; there the shadows must overlap, so the
// opponent engages. Far apart in depth they never do.
TEST(Overlays, ShadowsOverlapWhereTheOpponentStops) {
  if (!GameRendererReady()) GTEST_SKIP() << "no offscreen OpenGL context on this machine";
  const std::string shadow = "misc/shadow.png";
  for (int dx = -21; dx <= 21; ++dx) {
    for (int dy = -11; dy <= 11; ++dy) {
      EXPECT_TRUE(MediaSpritesCollide(shadow, 0, 0, shadow, dx, dy)) << dx << "," << dy;
    }
  }
  for (int d = -40; d <= 40; ++d) {
    EXPECT_FALSE(MediaSpritesCollide(shadow, 0, 0, shadow, d, 14)) << d;
    EXPECT_FALSE(MediaSpritesCollide(shadow, 0, 0, shadow, 28, d)) << d;
  }
  // The depth test places both shadows at the same x.
  for (int dy = -13; dy <= 13; ++dy) EXPECT_TRUE(MediaSpritesCollide(shadow, 0, 0, shadow, 0, dy)) << dy;
}

TEST(Overlays, DefendEffectSitsInFrontOfTheFigure) {
  const MediaPicture& strip = MediaImage("misc/defend.png");
  for (int f = 0; f < 84; ++f) {
    const MediaPicture frame = FrameOf(strip, f);
    int solid = 0;
    long sumX = 0;
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 48; ++x) {
        if (!frame.Solid(x, y)) continue;
        ++solid;
        sumX += x;
      }
    }
    ASSERT_GT(solid, 0) << f;
    EXPECT_LT(solid, 48 * 48 / 4) << f;
    const double meanX = static_cast<double>(sumX) / solid;
    if (f < 42) EXPECT_LT(meanX, 20.0) << f;  // facing left
    else EXPECT_GT(meanX, 27.0) << f;         // facing right
  }
}

}  // namespace
