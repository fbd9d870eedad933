#pragma once
// The built-in font: 5 x 6 pixel glyphs with a dark outline in 8 x 8 cells,
// 16 x 8 cells (codes 0..127, 0..31 empty), used whenever a font image
// cannot be read.

#include <cstdint>

inline constexpr int32_t kDefaultFontWidth = 128;
inline constexpr int32_t kDefaultFontHeight = 64;
inline constexpr int32_t kDefaultFontBytes = kDefaultFontWidth * kDefaultFontHeight * 4;

// Fills rgba (kDefaultFontBytes, rows from the top) with the built-in font.
void BuildDefaultFontImage(uint8_t* rgba);
