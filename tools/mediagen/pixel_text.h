#pragma once
// Text in the built-in 5 x 6 glyphs, scaled up, for the overlay pictures.

#include <string>

#include "tools/mediagen/colour.h"

struct TextStyle {
  int scale = 1;           // pixels per glyph pixel
  Colour top = Hex(0xffffff);
  Colour bottom = Hex(0xffffff);  // vertical gradient across the glyph
  Colour outline = Hex(0x080808);
  int outlineWidth = 1;    // pixels around every glyph pixel
  bool dropShadow = false; // an extra outline copy one glyph pixel down-right
};

// The lettering's glyph pixel: the built-in font's, but for a peaked "A".
bool LetteringPixel(int code, int column, int row);

// Advance of one character: five glyph pixels and one of spacing.
int TextWidth(const std::string& text, int scale);

void DrawText(ArtImage* image, int x, int y, const std::string& text, const TextStyle& style);
void DrawTextCentred(ArtImage* image, int centreX, int y, const std::string& text,
                     const TextStyle& style);
