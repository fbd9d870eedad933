#pragma once
// The 128 x 64 glyph sheet of the built-in font: white glyphs with the dark
// outline, 16 x 8 cells of 8 x 8, codes 32..127 in cell rows 2..7.

#include "tools/mediagen/art_image.h"

ArtImage PaintFontSheet();
