/*
 * Checks the built-in font: glyphs of 5 by 6 pixels read row by row from one word per code, blank
 * for codes outside the table, each placed one pixel in from the corner of its cell with an
 * outline on the four neighbours of every glyph pixel. Cells lie 16 to a row, 8 pixels apart, on a
 * 128 by 64 sheet that starts at y = 16. The last test builds the sheet as an RGBA image and reads
 * one cell back as text.
 */
#include <gtest/gtest.h>

#include <string>

#include "desktop/font/builtin_font.h"
#include "desktop/font/default_font_image.h"

namespace {

// Renders one glyph row as '#' for set pixels and '.' for clear ones, kBuiltinGlyphColumns wide.
std::string GlyphRow(int code, int row) {
  std::string text;
  for (int column = 0; column < kBuiltinGlyphColumns; ++column) {
    text += BuiltinGlyphPixel(code, column, row) ? '#' : '.';
  }
  return text;
}

TEST(BuiltinFont, GlyphsReadRowByRow) {
  EXPECT_EQ(GlyphRow('A', 0), ".###.");
  EXPECT_EQ(GlyphRow('A', 1), ".#.#.");
  EXPECT_EQ(GlyphRow('A', 2), ".###.");
  EXPECT_EQ(GlyphRow('A', 3), ".#.#.");
  EXPECT_EQ(GlyphRow('A', 4), ".#.#.");
  EXPECT_EQ(GlyphRow('A', 5), ".....");
  EXPECT_EQ(BuiltinGlyphWord('A'), 10828110u);
  EXPECT_EQ(BuiltinGlyphWord(127), 1058588223u);
  // 'g' uses the sixth row for its descender.
  EXPECT_NE(GlyphRow('g', 5), ".....");
}

TEST(BuiltinFont, CodesOutsideTheTableAreBlank) {
  // Codes below 32 and from 128 up, negative ones included, have no glyph.
  for (int code : {-1, 0, 31, 128, 255, 1000}) {
    EXPECT_EQ(BuiltinGlyphWord(code), 0u) << code;
    EXPECT_FALSE(BuiltinGlyphPixel(code, 0, 0)) << code;
  }
  EXPECT_EQ(BuiltinGlyphWord(' '), 0u);
  // Positions outside the 5 x 6 grid are never set, even for a full glyph.
  EXPECT_FALSE(BuiltinGlyphPixel(127, 5, 0));
  EXPECT_FALSE(BuiltinGlyphPixel(127, -1, 0));
  EXPECT_FALSE(BuiltinGlyphPixel(127, 0, 6));
}

TEST(BuiltinFont, CellHasGlyphOffsetByOneAndFourNeighbourOutline) {
  // '.' (46) is the single pixel at column 2, row 5: cell pixel (3, 6).
  EXPECT_EQ(BuiltinCellPixelAt('.', 3, 6), BuiltinCellPixel::kGlyph);
  EXPECT_EQ(BuiltinCellPixelAt('.', 2, 6), BuiltinCellPixel::kOutline);
  EXPECT_EQ(BuiltinCellPixelAt('.', 4, 6), BuiltinCellPixel::kOutline);
  EXPECT_EQ(BuiltinCellPixelAt('.', 3, 5), BuiltinCellPixel::kOutline);
  EXPECT_EQ(BuiltinCellPixelAt('.', 3, 7), BuiltinCellPixel::kOutline);
  EXPECT_EQ(BuiltinCellPixelAt('.', 2, 5), BuiltinCellPixel::kEmpty);  // no diagonals
  EXPECT_EQ(BuiltinCellPixelAt('.', 0, 0), BuiltinCellPixel::kEmpty);
  int count = 0;
  for (int y = 0; y < kBuiltinCellSize; ++y) {
    for (int x = 0; x < kBuiltinCellSize; ++x) count += BuiltinCellPixelAt('.', x, y) != BuiltinCellPixel::kEmpty;
  }
  // One glyph pixel plus its four outline neighbours.
  EXPECT_EQ(count, 5);
}

TEST(BuiltinFont, CellsStartAtTheThirdRowOfTheSheet) {
  int x = -1, y = -1;
  // Cell j = code - 32 sits at column j % 16, row j / 16, 8 pixels apart from y = 16; e.g. 127
  // gives j = 95, column 15, row 5, so (120, 56).
  BuiltinCellOrigin(32, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 16);
  BuiltinCellOrigin('A', &x, &y);  // 65: column 1, row 4
  EXPECT_EQ(x, 8);
  EXPECT_EQ(y, 32);
  BuiltinCellOrigin(127, &x, &y);
  EXPECT_EQ(x, 120);
  EXPECT_EQ(y, 56);
}

// Rows of the 'A' cell (code 65: j = 33, cell at 8, 32) as '#' glyph,
// 'o' outline and '.' transparent.
TEST(BuiltinFont, PictureHasWhiteGlyphsWithADarkOutline) {
  RgbaImage image;
  ASSERT_TRUE(BuildDefaultFontImage(image));
  ASSERT_EQ(image.width, 128);
  ASSERT_EQ(image.height, 64);
  // '?' marks any colour that is neither the white glyph nor the (8, 8, 8) outline, so an
  // unexpected colour fails the row comparison.
  auto cell = [&](int32_t x, int32_t y) {
    const uint8_t* p = image.PixelAt(x, y);
    if (p[3] == 0) return '.';
    if (p[0] == 255 && p[1] == 255 && p[2] == 255) return '#';
    return p[0] == 8 && p[1] == 8 && p[2] == 8 ? 'o' : '?';
  };
  const char* expected[8] = {"..ooo..", ".o###o.", ".o#o#o.", ".o###o.",
                             ".o#o#o.", ".o#o#o.", "..o.o..", "......."};
  for (int32_t m = 0; m < 8; ++m) {
    std::string row;
    // Reads the seven columns from x = 8 over eight rows from y = 32.
    for (int32_t l = 0; l < 7; ++l) row += cell(8 + l, 32 + m);
    EXPECT_EQ(row, expected[m]) << "row " << m;
  }
  for (int32_t y = 0; y < 16; ++y) {  // codes 0..31 have no glyphs
    for (int32_t x = 0; x < image.width; ++x) ASSERT_EQ(cell(x, y), '.');
  }
}

}  // namespace
