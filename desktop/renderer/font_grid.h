#pragma once
// The glyph grid of a font picture: 16 columns; 16 rows of 256 characters
// when the picture is taller than wide, else 8 rows of 128. Texture
// coordinates count rows from the bottom, as the picture's bottom row is in
// texture row 0.

#include <cstdint>

#include "desktop/renderer/zeza_ro_zaderozi.h"

struct FontGrid {
  int32_t rows;
  int32_t codes;
  float ds;  // one glyph's width in texture coordinates
  float dt;  // one glyph's height in texture coordinates

  static FontGrid Of(const SpriteRecord& font) {
    const bool tall = font.imageWidth < font.imageHeight;
    FontGrid grid;
    grid.rows = tall ? 16 : 8;
    grid.codes = tall ? 256 : 128;
    grid.ds = static_cast<float>(font.imageWidth) / static_cast<float>(font.textureWidth) / 16.0f;
    grid.dt = static_cast<float>(font.imageHeight) / static_cast<float>(font.textureHeight) /
              static_cast<float>(grid.rows);
    return grid;
  }

  // Lower-left texture coordinates of the glyph of byte c.
  void GlyphCorner(uint8_t c, float* s0, float* t0) const {
    const int32_t code = c % codes;
    *s0 = static_cast<float>(code % 16) * ds;
    *t0 = static_cast<float>(rows - 1 - code / 16) * dt;
  }
};
