#include <gtest/gtest.h>

#include <string>

#include "desktop/font/builtin_font.h"

namespace {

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
  EXPECT_EQ(count, 5);
}

TEST(BuiltinFont, CellsStartAtTheThirdRowOfTheSheet) {
  int x = -1, y = -1;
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

}  // namespace
