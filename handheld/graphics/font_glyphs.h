#pragma once
// FontGlyphs: one font of the handheld renderer: a glyph image per
// character code (code mod glyph count), all of one cell size.

#include <cstdint>

#include "handheld/graphics/soft_image.h"

struct FontGlyphs {
  int16_t glyphWidth = 0;  // also the advance; 0 while empty
  int16_t glyphHeight = 0;
  SoftImage glyphs[256];
  int32_t glyphCount = 128;  // 256 or 128
};

// Empty, 128 glyphs.
void InitFontGlyphs(FontGlyphs& font);
// Every glyph freed, from the last.
void FreeFontGlyphs(FontGlyphs& font);
// Glyphs below the count freed, the size 0; the count stays.
void ClearFontGlyphs(FontGlyphs& font);

struct RgbaImage;
// Empties the font, reads the file (BMP, else PNG) with the key and cuts it;
// false, the font empty, when neither reader can.
bool LoadFontFile(FontGlyphs& font, const char* path, int32_t key);
// Cuts the picture into glyphs, keyed on black: 8 rows of 16 cells (128
// glyphs), or 16 rows (256) when it is taller than wide.
bool BuildFontFromImage(FontGlyphs& font, const RgbaImage& image);
