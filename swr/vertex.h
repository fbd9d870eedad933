#pragma once
// The vertex the geometry pipeline hands to the rasterizer: twelve 32-bit
// words, read only by the drawing functions.

#include <cstdint>

namespace swr {

struct Vertex {
  int32_t x = 0;   // screen x, 28.4 (16 units a pixel) after projection
  int32_t y = 0;   // screen y, 28.4, growing downward
  uint32_t z = 0;  // screen depth; the depth buffer keeps z >> 16
  int32_t w = 0;   // clip w, 16.16; read only by the subdivided path
  // 16.16 varyings packed from slot 0 in the order u, v, r, g, b, light,
  // each only when the shading kind has it.
  int32_t varying[8] = {};
};

static_assert(sizeof(Vertex) == 48);

}  // namespace swr
