#pragma once
// Bump maps: a height field (the blue byte of each texel) becomes a normal
// map with a Sobel gradient, neighbours wrapping around the edges.

#include "desktop/image/rgba_image.h"

// Replaces the texel buffer by the normal map of its heights: red and green
// the normal's x and y, blue its z, each mapped from -1..1 to 0..255; alpha
// is kept. Rows are buffer rows (row y + 1 is one row higher in the image).
// False, with the buffer unchanged, when memory cannot be had.
bool HeightMapToNormalMap(RgbaImage& buffer);
