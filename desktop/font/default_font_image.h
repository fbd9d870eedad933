#pragma once
// The built-in font as a picture: the font slot's image when a font file
// cannot be read, and the generator's font sheets.

#include "desktop/image/rgba_image.h"

// Sizes image to the 128 x 64 sheet and paints every glyph of codes 32..127
// into its cell: glyph pixels white, the outline (8, 8, 8), both opaque; the
// rest transparent black. False, with the image emptied, without memory.
bool BuildDefaultFontImage(RgbaImage& image);
