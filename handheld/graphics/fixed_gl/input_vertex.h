#pragma once
// A vertex as the front end stores it in its draw lists: eleven 16.16
// values with nothing between them, read by the vertex stage with a stride
// of 44 bytes.

#include <cstdint>

namespace swr {

struct InputVertex {
  int32_t x, y, z;     // position in object space
  int32_t nx, ny, nz;  // normal, read only by the lit kinds
  int32_t r, g, b;     // colour, 1.0 = full intensity
  int32_t u, v;        // texture coordinates; their fraction picks the texel
};

static_assert(sizeof(InputVertex) == 44);

}  // namespace swr
