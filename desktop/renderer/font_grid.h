#pragma once
// The glyph grid of a font picture: 16 columns; 16 rows of 256 characters
// when the picture is taller than wide, else 8 rows of 128. Texture
// coordinates count rows from the bottom, as the picture's bottom row is in
// texture row 0.

#include <cstddef>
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

  // One quad a byte of text in vertices, quad(v, s0, t0) placing the four
  // corners of the next glyph, whose lower-left texture corner is (s0, t0).
  // False when the array cannot hold them.
  template <typename Quad>
  bool LayOut(const char* text, size_t length, GrowArray<TextVertex>& vertices, Quad quad) const {
    if (length > static_cast<size_t>(INT32_MAX / 4) ||
        !vertices.Ensure(static_cast<int32_t>(length) * 4)) {
      return false;
    }
    vertices.count = static_cast<int32_t>(length) * 4;
    TextVertex* v = vertices.items;
    for (size_t i = 0; i < length; ++i, v += 4) {
      float s0 = 0;
      float t0 = 0;
      GlyphCorner(static_cast<uint8_t>(text[i]), &s0, &t0);
      quad(v, s0, t0);
    }
    return true;
  }
};
