/*
 * Tests the font commands on a bare GL renderer: the built-in sheet against its glyph table, a
 * font file that cannot be read, font pictures whose height gives 256 or 128 characters, and
 * numbers drawn as their string form. Each test draws, then reads the back buffer with Screen and
 * compares pixels or character rows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine_settings.h"
#include "desktop/font/builtin_font.h"
#include "desktop/font_commands.h"
#include "tests/desktop/drawing_fixture.h"

namespace {

using Rows = std::vector<std::string>;

class FontTest : public DrawingFixture {
 protected:
  // Pixels outside the rectangle that are not black.
  int32_t DrawnOutside(const Picture& screen, int32_t x, int32_t y, int32_t w, int32_t h) const {
    // Any non-zero colour counts, so a glyph that spills past its cells shows up as a count above
    // 0.
    int32_t count = 0;
    for (int32_t py = 0; py < screen.height; ++py)
      for (int32_t px = 0; px < screen.width; ++px)
        if ((px < x || px >= x + w || py < y || py >= y + h) && screen.Colour(px, py) != 0) ++count;
    return count;
  }
};

// Every printable character of the built-in font, drawn six lines of
// sixteen, matches the glyph table pixel for pixel: glyphs white, the
// outline (8, 8, 8), the rest of each cell untouched.
TEST_F(FontTest, TheBuiltInFontDrawsItsGlyphTablePixelForPixel) {
  LOADGLYPHSHEET("", 0);
  EXPECT_EQ(engineSettings.currentFont, 0);
  double w = 0;
  double h = 0;
  QUERYFONTSIZE(&w, &h);
  EXPECT_EQ(w, 8);
  EXPECT_EQ(h, 8);
  for (int line = 0; line < 6; ++line) {
    std::string text;
    for (int c = 0; c < 16; ++c) text += static_cast<char>(32 + 16 * line + c);
    DRAWTEXTAT(text.c_str(), 10.2, 5.7 + 8 * line);  // rounded up to (11, 6)
  }
  const Picture screen = Screen();
  int32_t wrong = 0;
  for (int32_t y = 0; y < 48; ++y) {
    for (int32_t x = 0; x < 128; ++x) {
      const int code = 32 + 16 * (y / 8) + x / 8;
      const uint8_t* p = screen.At(11 + x, 6 + y);
      uint8_t want = 0;
      switch (BuiltinCellPixelAt(code, x % 8, y % 8)) {
        case BuiltinCellPixel::kGlyph: want = 255; break;
        case BuiltinCellPixel::kOutline: want = kBuiltinOutlineLevel; break;
        case BuiltinCellPixel::kEmpty: want = 0; break;
      }
      // One wrong count a pixel, however many of its three channels differ.
      wrong += p[0] != want || p[1] != want || p[2] != want;
    }
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(DrawnOutside(screen, 11, 6, 128, 48), 0);
}

TEST_F(FontTest, AFontThatCannotBeReadBecomesTheBuiltInOne) {
  LOADGLYPHSHEET((folder + "/missing.png").c_str(), 40);
  // Slot 40 is out of range and lands on 31, the highest slot.
  EXPECT_EQ(engineSettings.currentFont, 31);
  // The fallback is the built-in sheet: 128 x 64 holds 16 x 8 cells of 8 x 8.
  EXPECT_EQ(renderer->sprites[FirstFontSprite + 31].imageWidth, 128);
  EXPECT_EQ(renderer->sprites[FirstFontSprite + 31].imageHeight, 64);
  // Fractions go toward zero and negatives to 0: -3.7 selects 0, 31.9 selects 31.
  SELECTFONT(-3.7);
  EXPECT_EQ(engineSettings.currentFont, 0);
  SELECTFONT(31.9);
  EXPECT_EQ(engineSettings.currentFont, 31);
  DRAWTEXTAT("AB", 0, 0);  // two glyphs: 16 x 8
  const Picture screen = Screen();
  EXPECT_EQ(DrawnOutside(screen, 0, 0, 16, 8), 0);
  EXPECT_NE(screen.Colour(2, 1), 0u);   // 'A'
  EXPECT_NE(screen.Colour(10, 1), 0u);  // 'B'
}

// A font picture of 16 x 16 cells: all green but the cell of one
// character, which is red.
Rows FontPicture(int32_t width, int32_t height, int32_t rows, int code) {
  // Cells are a sixteenth of the width and a `rows`-th of the height: 32 x 64 with 16 rows gives 2
  // x 4 cells, and code 200 fills x 16..17, y 48..51.
  const int32_t cw = width / 16;
  const int32_t ch = height / rows;
  Rows picture(static_cast<size_t>(height), std::string(static_cast<size_t>(width), 'G'));
  for (int32_t y = 0; y < ch; ++y)
    for (int32_t x = 0; x < cw; ++x)
      picture[static_cast<size_t>((code / 16) * ch + y)][static_cast<size_t>((code % 16) * cw + x)] = 'R';
  return picture;
}

TEST_F(FontTest, TallPicturesHold256CharactersAndSquareOnes128) {
  // 32 x 64: 2 x 4 cells; character 200 in column 8, row 12.
  LOADGLYPHSHEET(WritePicture("tall.png", FontPicture(32, 64, 16, 200)).c_str(), 3);
  double w = 0;
  double h = 0;
  QUERYFONTSIZE(&w, &h);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 4);
  DRAWTEXTAT("\xC8", 5, 5);
  // Palette "KRG": black, red, green; all red means only the one cell was drawn.
  EXPECT_EQ(Screen().Rows(5, 5, 2, 4, "KRG"), (Rows{"RR", "RR", "RR", "RR"}));

  // 32 x 32 counts as 128 characters of 2 x 4: byte 200 draws character 72.
  ClearScreen();
  LOADGLYPHSHEET(WritePicture("square.png", FontPicture(32, 32, 8, 72)).c_str(), 4);
  QUERYFONTSIZE(&w, &h);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 4);
  DRAWTEXTAT("\xC8", 5, 5);
  EXPECT_EQ(Screen().Rows(5, 5, 2, 4, "KRG"), (Rows{"RR", "RR", "RR", "RR"}));
}

TEST_F(FontTest, NumbersDrawAsTheStringTypeWritesThem) {
  LOADGLYPHSHEET("", 0);
  DRAWNUMBERAT(0.5, 0, 0);
  DRAWTEXTAT("0.5", 0, 20);
  DRAWNUMBERAT(1234567890123.0, 0, 40);
  DRAWTEXTAT(BasicString(1234567890123.0), 0, 60);
  const Picture screen = Screen();
  EXPECT_EQ(screen.Rows(0, 0, 24, 8, "KW?"), screen.Rows(0, 20, 24, 8, "KW?"));
  EXPECT_EQ(screen.Rows(0, 40, 128, 8, "KW?"), screen.Rows(0, 60, 128, 8, "KW?"));
  // Columns 24 to 31 hold the fourth character cell; all black means nothing was drawn there.
  EXPECT_EQ(screen.Rows(24, 0, 8, 8, "K?"), Rows(8, std::string(8, 'K'))) << "0.5 is three characters";
}

}  // namespace
