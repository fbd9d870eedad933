#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "desktop/font/builtin_font.h"
#include "tools/mediagen/pixel_text.h"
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

// The selection's last line names only the buttons both programs have
// (the handheld has no F): read back from the picture glyph by glyph, and
// nothing else of its colour on the line.
TEST(Overlays, SelectionHelpNamesTheFightButtonsBothProgramsHave) {
  const MediaPicture& image = MediaImage("misc/selection.png");
  const std::string text = "A / D / CTRL / ENTER  FIGHT!";
  const int left = 160 - TextWidth(text, 1) / 2;
  constexpr int kTop = 231;
  // The line's yellow, not the outline's black or the backdrop's blue.
  auto lettered = [&](int x, int y) {
    const uint8_t* p = image.Pixel(x, y);
    return p[3] != 0 && p[0] >= 0xC0 && p[2] < p[0];
  };
  int wrong = 0;
  for (int y = kTop; y < kTop + kBuiltinGlyphRows; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int i = (x - left) / (kBuiltinGlyphColumns + 1);
      const int column = (x - left) % (kBuiltinGlyphColumns + 1);
      const bool inText = x >= left && i < static_cast<int>(text.size());
      const bool want = inText && LetteringPixel(static_cast<unsigned char>(text[i]), column,
                                                 y - kTop);
      wrong += lettered(x, y) != want;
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

// An oval, not a slab: narrow at the top and bottom, full width across the
// middle, one run a row.
TEST(Overlays, ShadowIsASolidOval) {
  const MediaPicture& shadow = MediaImage("misc/shadow.png");
  ASSERT_EQ(shadow.width, 28);
  ASSERT_EQ(shadow.height, 14);
  const uint8_t* colour = shadow.Pixel(14, 7);
  std::vector<int> widths;
  for (int y = 0; y < 14; ++y) {
    int runs = 0, width = 0;
    for (int x = 0; x < 28; ++x) {
      runs += shadow.Solid(x, y) && !shadow.Solid(x - 1, y);
      if (!shadow.Solid(x, y)) continue;
      ++width;
      EXPECT_TRUE(shadow.Solid(27 - x, y)) << x << "," << y;  // centred
      const uint8_t* p = shadow.Pixel(x, y);
      EXPECT_TRUE(p[0] == colour[0] && p[1] == colour[1] && p[2] == colour[2]) << x << "," << y;
    }
    EXPECT_EQ(runs, 1) << "row " << y;
    widths.push_back(width);
  }
  for (int y = 0; y < 7; ++y) {
    EXPECT_EQ(widths[y], widths[13 - y]) << "row " << y;
    if (y > 0) {
      EXPECT_GE(widths[y], widths[y - 1]) << "row " << y;
    }
  }
  EXPECT_LE(widths[0], 16);
  EXPECT_LE(widths[1], 22);
  EXPECT_EQ(widths[7], 28);
  EXPECT_LT(colour[0] + colour[1] + colour[2], 3 * 64);
}

// The pictures' lettering peaks its "A", which the built-in font draws
// with a flat top like its "R".
TEST(Overlays, TheLetteringsAIsNoR) {
  int differ = 0;
  for (int row = 0; row < kBuiltinGlyphRows; ++row) {
    for (int column = 0; column < kBuiltinGlyphColumns; ++column) {
      differ += LetteringPixel('A', column, row) != LetteringPixel('R', column, row);
      // Every other letter is the built-in font's.
      EXPECT_EQ(LetteringPixel('R', column, row), BuiltinGlyphPixel('R', column, row));
    }
  }
  EXPECT_GE(differ, 3);
  EXPECT_FALSE(LetteringPixel('A', 1, 0));  // a peak, not a bar
  EXPECT_TRUE(LetteringPixel('A', 2, 0));
  EXPECT_FALSE(LetteringPixel('A', 3, 0));
}

// Fighter 2 stops within 20 (steering) + 1 (truncation) pixels across and
// 10 + 1 rows in depth of fighter 1; there the shadows must overlap, so the
// opponent engages. Far apart in depth they never do.
TEST(Overlays, ShadowsOverlapWhereTheOpponentStops) {
  ASSERT_TRUE(GameRendererReady()) << "no offscreen OpenGL context (Mesa's EGL)";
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
