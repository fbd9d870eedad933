/*
 * Rasterises the built-in font into a 128 x 64 RGBA picture. Each of the 96 packed glyphs for
 * codes 32..127 is expanded into its own 8 x 8 cell, starting at the third cell row, so the first
 * two rows stay empty. Glyph pixels become opaque white, and pixels beside them get an opaque
 * near-black outline. Everything else stays fully transparent from the initial clear.
 */
#include "desktop/renderer/default_font.h"

#include <cstring>

namespace {

// Codes 32..127; bit (5 * row + column) set where the glyph has a pixel.
constexpr uint32_t kGlyphs[96] = {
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

// Any coordinate outside the 5 x 6 glyph answers false, so the outline test can probe past the
// glyph's edges without special cases; row 2, column 3 is bit 13.
bool GlyphPixel(uint32_t glyph, int32_t column, int32_t row) {
  if (column < 0 || column > 4 || row < 0 || row > 5) return false;
  return ((glyph >> (5 * row + column)) & 1u) != 0;
}

// Pixels are 4 bytes, in rows of kDefaultFontWidth from the top; nothing is bounds-checked, so x
// and y must lie inside the picture.
void SetPixel(uint8_t* rgba, int32_t x, int32_t y, uint8_t grey) {
  uint8_t* p = rgba + (static_cast<size_t>(y) * kDefaultFontWidth + static_cast<size_t>(x)) * 4;
  p[0] = grey;
  p[1] = grey;
  p[2] = grey;
  p[3] = 255;
}

}  // namespace

void BuildDefaultFontImage(uint8_t* rgba) {
  // The clear is what leaves every pixel not written below transparent black.
  std::memset(rgba, 0, kDefaultFontBytes);
  for (int32_t j = 0; j < 96; ++j) {
    const uint32_t glyph = kGlyphs[j];
    // Cell j lies at column j % 16, cell row 2 + j / 16. For example, j = 33 (code 65) starts at x
    // 8, y 32, which is cell 65 of the 16-column grid, so a code's cell number equals the code.
    const int32_t cellX = 8 * (j % 16);
    const int32_t cellY = 8 * (2 + j / 16);
    for (int32_t l = 0; l < 7; ++l) {
      for (int32_t m = 0; m < 8; ++m) {
        // The glyph is drawn one pixel right and down, so the 7 x 8 loop covers it together with a
        // one-pixel border on every side for the outline.
        if (GlyphPixel(glyph, l - 1, m - 1)) {
          SetPixel(rgba, cellX + l, cellY + m, 255);
        } else if (GlyphPixel(glyph, l, m - 1) || GlyphPixel(glyph, l - 2, m - 1) ||
                   GlyphPixel(glyph, l - 1, m - 2) || GlyphPixel(glyph, l - 1, m)) {
          // This pixel is not in the glyph, but the glyph has a pixel directly right of, left of,
          // above or below it, so it gets grey 8.
          SetPixel(rgba, cellX + l, cellY + m, 8);
        }
      }
    }
  }
}
