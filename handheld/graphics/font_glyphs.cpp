/*
 * Sets up, frees and empties a font's 256 glyph images; only clearing stops at the glyph count.
 */
#include "handheld/graphics/font_glyphs.h"

void InitFontGlyphs(FontGlyphs& font) {
  for (SoftImage& glyph : font.glyphs) InitSoftImage(glyph);
  font.glyphCount = 128;
  font.glyphWidth = 0;
  font.glyphHeight = 0;
}

void FreeFontGlyphs(FontGlyphs& font) {
  for (int32_t i = 255; i >= 0; --i) FreeSoftImage(font.glyphs[i]);
}

void ClearFontGlyphs(FontGlyphs& font) {
  // The i < 256 test keeps a larger count inside the array.
  for (int32_t i = 0; i < font.glyphCount && i < 256; ++i) FreeSoftImage(font.glyphs[i]);
  font.glyphWidth = 0;
  font.glyphHeight = 0;
}
