#pragma once
// The mipmap chain of a sprite's second texture, built in place in the
// texel buffer one level at a time, so a load needs no buffer per level:
//
//   SquareMipBase(buffer);         // upload as level 0
//   while (NextMipLevel(buffer))   // upload as the next level
//
// Every byte of a texel (alpha too) is averaged alike, with truncating
// integer division.

#include "desktop/image/rgba_image.h"

// Halves the longer side, pairing neighbouring texels, until the buffer is
// square (side = the shorter side).
void SquareMipBase(RgbaImage& buffer);

// Replaces a square level by the next one, half the side: texel (x, y) is
// (4a + 2b + 2c + d) / 9 of a = (2x, 2y), b = (2x + 1, 2y),
// c = (2x + 1, 2y + 2), d = (2x, 2y + 2); (2a + d) / 3 in the last column,
// (2a + b) / 3 in the last row, a in the last texel. False, with nothing
// changed, when the buffer is already 1 x 1 (or not square).
bool NextMipLevel(RgbaImage& buffer);
