#pragma once
// The pixel step every drawing function ends in: depth test, texel, colour
// key and the kind's RGB565 formula. Internal to the rasterizer; each
// variant compiles its own kind and depth mode in, so no pixel branches on
// the kind.

#include <cstddef>
#include <cstdint>

#include "swr/force_inline.h"
#include "swr/render_state.h"
#include "swr/shader_kind.h"
#include "swr/unrolled.h"

namespace swr::detail {

// The render state as one primitive reads it, fetched once.
struct PixelTarget {
  uint16_t* color;
  uint16_t* depth;
  ptrdiff_t pitch;
  const uint16_t* textureBottom = nullptr;  // first texel of the last row
  ptrdiff_t textureStride = 0;              // texels from one row to the next
  uint32_t columnScale = 0;                 // width
  uint32_t rowScale = 0;                    // height
  uint32_t key = 0x10000;                   // the colour key, or a value no texel has

  PixelTarget(const RenderState& state, bool textured)
      : color(state.colorBuffer), depth(state.depthBuffer), pitch(state.pitch) {
    if (!textured) return;
    // A state filled with pixels, width and height only has rows of the width.
    textureStride = state.textureStride != 0 ? state.textureStride : state.textureWidth;
    columnScale = static_cast<uint32_t>(state.textureWidth);
    rowScale = static_cast<uint32_t>(state.textureHeight);
    textureBottom = state.texturePixels + static_cast<ptrdiff_t>(rowScale - 1) * textureStride;
    if (state.colorKeyEnabled != 0) key = state.colorKey;
  }

  ptrdiff_t Index(int32_t x, int32_t y) const { return static_cast<ptrdiff_t>(y) * pitch + x; }

  // Nearest texel, wrapping on the 16-bit fractions of u and v, which come
  // in the top 16 bits (u << 16): the column is (width * (u & 0xFFFF)) >> 16,
  // the high word of one 32 x 32 to 64-bit product, so u from 0 up to 1.0
  // meets every column once, the last one too; v = 0 is the last row in
  // memory and v just below 1.0 the first. The fraction is below 1.0, so the
  // fetch never leaves the texture.
  SWR_INLINE uint32_t Texel(uint32_t uFraction, uint32_t vFraction) const {
    const auto column = static_cast<ptrdiff_t>((uint64_t{uFraction} * columnScale) >> 32);
    const auto rowsUp = static_cast<ptrdiff_t>((uint64_t{vFraction} * rowScale) >> 32);
    return textureBottom[column - rowsUp * textureStride];
  }
};

// A colour channel below 0 (floor-rounded gradients give one next to a
// black vertex) reads as 0; above 1.0 it keeps its carry into the next field.
SWR_INLINE uint32_t Channel(uint32_t value) { return static_cast<int32_t>(value) < 0 ? 0 : value; }

// The light level: the integer part, held to 0..255.
SWR_INLINE uint32_t LightLevel(uint32_t light) {
  const int32_t level = static_cast<int32_t>(light) >> 16;
  return level < 0 ? 0 : level > 255 ? 255 : static_cast<uint32_t>(level);
}

// Fields added, not OR-ed: a field grown past its width carries upward.
SWR_INLINE uint32_t Pack565(uint32_t r5, uint32_t g6, uint32_t b5) {
  return (r5 << 11) + (g6 << 5) + b5;
}

// Colour of an untextured kind; var points at the kind's varyings.
template <ShaderKind K>
SWR_INLINE uint32_t UntexturedColor(const uint32_t* var) {
  if constexpr (K == ShaderKind::Plain) {
    return 0xFFFF;
  } else if constexpr (K == ShaderKind::Lit) {
    const uint32_t f = 255 * LightLevel(var[0]);
    return Pack565(f >> 11, f >> 10, f >> 11);
  } else if constexpr (K == ShaderKind::Color) {
    return Pack565((Channel(var[0]) * 255) >> 19, (Channel(var[1]) * 255) >> 18,
                   (Channel(var[2]) * 255) >> 19);
  } else {
    static_assert(K == ShaderKind::ColorLit);
    const uint32_t level = LightLevel(var[3]);
    return Pack565((((Channel(var[0]) * 255) >> 16) * level) >> 11,
                   (((Channel(var[1]) * 255) >> 16) * level) >> 10,
                   (((Channel(var[2]) * 255) >> 16) * level) >> 11);
  }
}

// Colour of a textured kind from its texel; var points at the varyings
// after u and v.
template <ShaderKind K>
SWR_INLINE uint32_t TexturedColor(uint32_t texel, const uint32_t* var) {
  if constexpr (K == ShaderKind::Tex || K == ShaderKind::TexLit) {
    return texel;
  } else {
    const uint32_t r8 = (texel >> 11) << 3;
    const uint32_t g8 = ((texel >> 5) & 0x3F) << 2;
    const uint32_t b8 = (texel & 0x1F) << 3;
    if constexpr (K == ShaderKind::TexColor) {
      return Pack565((Channel(var[0]) * r8) >> 19, (Channel(var[1]) * g8) >> 18,
                     (Channel(var[2]) * b8) >> 19);
    } else {
      static_assert(K == ShaderKind::TexColorLit);
      const uint32_t level = LightLevel(var[3]);
      return Pack565((level * ((Channel(var[0]) * r8) >> 16)) >> 11,
                     (level * ((Channel(var[1]) * g8) >> 16)) >> 10,
                     (level * ((Channel(var[2]) * b8) >> 16)) >> 11);
    }
  }
}

// Number of interpolated values of a variant: z first when depth-tested,
// then the kind's varyings.
template <ShaderKind K, bool Z>
inline constexpr int kValueCount = (Z ? 1 : 0) + VaryingCount(K);

// Shades pixel `index` of both buffers with values laid out as above. The
// depth is stored before the texel is keyed, so a keyed texel still hides
// what lies behind it.
template <ShaderKind K, bool Z>
SWR_INLINE void ShadePixel(const PixelTarget& target, ptrdiff_t index, const uint32_t* values) {
  if constexpr (Z) {
    const uint32_t depth = values[0] >> 16;
    if (target.depth[index] < depth) return;
    target.depth[index] = static_cast<uint16_t>(depth);
  }
  const uint32_t* var = values + (Z ? 1 : 0);
  uint32_t colour;
  if constexpr (HasTexture(K)) {
    const uint32_t texel = target.Texel(var[0] << 16, var[1] << 16);
    if (texel == target.key) return;
    colour = TexturedColor<K>(texel, var + 2);
  } else {
    colour = UntexturedColor<K>(var);
  }
  target.color[index] = static_cast<uint16_t>(colour);
}

// Shades `count` pixels of a row from `index` on, the values starting at
// `start` and stepping by `steps` after every pixel, drawn or not. u and v
// are carried as the texel fetch takes them, shifted up by 16 bits: u << 16
// stepped by du << 16 has the same fraction as u stepped by du.
template <ShaderKind K, bool Z>
SWR_ROW_LOOP void ShadeRow(const PixelTarget& shared, ptrdiff_t index, ptrdiff_t count,
                           const uint32_t* start, const uint32_t* steps) {
  constexpr int kCount = kValueCount<K, Z>;
  constexpr int kU = Z ? 1 : 0;  // where u sits, in the textured kinds
  const PixelTarget target = shared;
  uint32_t values[kCount > 0 ? kCount : 1];
  uint32_t step[kCount > 0 ? kCount : 1];
  Unrolled<kCount>([&](auto i) {
    constexpr bool kFraction = HasTexture(K) && (i == kU || i == kU + 1);
    values[i] = kFraction ? start[i] << 16 : start[i];
    step[i] = kFraction ? steps[i] << 16 : steps[i];
  });
  // The step of the loop is its end test: it counts up to 0 from below.
  const ptrdiff_t stop = index + count;
  for (ptrdiff_t i = -count; i < 0; ++i) {
    [&]() SWR_INLINE_LAMBDA {
      const ptrdiff_t at = stop + i;
      if constexpr (Z) {
        const uint32_t d = values[0] >> 16;
        if (target.depth[at] < d) return;
        target.depth[at] = static_cast<uint16_t>(d);
      }
      uint32_t colour;
      if constexpr (HasTexture(K)) {
        const uint32_t texel = target.Texel(values[kU], values[kU + 1]);
        if (texel == target.key) return;
        colour = TexturedColor<K>(texel, values + kU + 2);
      } else {
        colour = UntexturedColor<K>(values + kU);
      }
      target.color[at] = static_cast<uint16_t>(colour);
    }();
    Unrolled<kCount>([&](auto k) { values[k] += step[k]; });
  }
}

}  // namespace swr::detail
