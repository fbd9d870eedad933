/*
 * Reads the built-in font's glyphs from one 32-bit word per character code 32..127, one bit per
 * pixel of a 5 x 6 glyph, and places each glyph in an 8 x 8 cell of the font sheet.
 * BuiltinCellPixelAt shifts the glyph one pixel in and derives the outline from the four
 * neighbours of each glyph pixel.
 */
#include "desktop/font/builtin_font.h"

namespace {

constexpr uint32_t kGlyphWords[96] = {
    0,        134353024, 10560,     368409920, 149297604, 337781056, 248583392, 4224,
    136382592, 71438400, 156718208, 138875008, 71303168,  458752,    134217728, 69345536,
    15018318, 4329668,   14760206,  14956814,  8665418,   14956622,  15022158,  4333838,
    15022414, 14956878,  131200,    2228352,   8521864,   459200,    2236546,   4206862,
    14726438, 10828110,  15014222,  15010126,  15018310,  14760014,  2177102,   15018062,
    10828106, 14815374,  15016204,  10819914,  14747714,  22730431,  10824014,  15018318,
    2177358,  15897767,  10819918,  14956622,  4329614,   15018314,  4532554,   33216181,
    10817866, 4340042,   14749966,  6359110,   17043521,  6426758,   324,       14680064,
    130,      15020032,  15022146,  14759936,  15022344,  136787968, 4339848,   143079424,
    10819650, 4329476,   71438340,  10692674,  4329604,   22723584,  10819584,  15022080,
    82122752, 283455488, 2439168,   14944704,  12728452,  12920832,  4532224,   15389696,
    10627072, 478619648, 14754240,  8525960,   4329604,   2240642,   174080,    1058588223,
};

}  // namespace

uint32_t BuiltinGlyphWord(int code) {
  // Codes outside the table read as an empty glyph rather than indexing past the array.
  if (code < kBuiltinFirstCode || code > kBuiltinLastCode) return 0;
  return kGlyphWords[code - kBuiltinFirstCode];
}

bool BuiltinGlyphPixel(int code, int column, int row) {
  if (column < 0 || column >= kBuiltinGlyphColumns || row < 0 || row >= kBuiltinGlyphRows) {
    return false;
  }
  // Row 1, column 2 reads bit 5 x 1 + 2 = 7.
  return (BuiltinGlyphWord(code) >> (kBuiltinGlyphColumns * row + column)) & 1u;
}

BuiltinCellPixel BuiltinCellPixelAt(int code, int x, int y) {
  // Cell pixel 0 maps to glyph column -1, which is always unset, so the first column and row of a
  // cell can only be outline.
  const int column = x - 1;
  const int row = y - 1;
  if (BuiltinGlyphPixel(code, column, row)) return BuiltinCellPixel::kGlyph;
  // Cell column 6 is glyph column 5, outside the glyph, but its left neighbour is column 4, so it
  // can be outline; cell column 7 is always empty.
  if (BuiltinGlyphPixel(code, column + 1, row) || BuiltinGlyphPixel(code, column - 1, row) ||
      BuiltinGlyphPixel(code, column, row - 1) || BuiltinGlyphPixel(code, column, row + 1)) {
    return BuiltinCellPixel::kOutline;
  }
  return BuiltinCellPixel::kEmpty;
}

void BuiltinCellOrigin(int code, int* x, int* y) {
  const int index = code - kBuiltinFirstCode;
  *x = kBuiltinCellSize * (index % 16);
  *y = kBuiltinCellSize * (2 + index / 16);
}
