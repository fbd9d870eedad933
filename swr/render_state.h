#pragma once
// What the rasterizer draws into and samples from. The front end owns this
// record (its context holds it and sets its fields); the rasterizer only
// reads it, on every pixel.

#include <cstdint>

namespace swr {

struct RenderState {
  uint16_t* colorBuffer = nullptr;  // RGB565
  uint16_t* depthBuffer = nullptr;  // one unsigned depth value a pixel
  // Pixels a row of both buffers: pixel (x, y) is element y * pitch + x.
  int32_t pitch = 0;
  // Rows of both buffers; the clip rectangle never reaches past them.
  int32_t rowCount = 0;
  // The bound texture (RGB565, first row first, textureWidth x
  // textureHeight texels, textureStride texels from one row to the next,
  // 0 meaning textureWidth); the textured kinds need one of at least 1 x 1
  // texels. A stride wider than the texture binds a rectangle of a larger
  // picture: a strip's frame.
  const uint16_t* texturePixels = nullptr;
  int32_t textureWidth = 0;
  int32_t textureHeight = 0;
  int32_t textureStride = 0;
  uint16_t colorKey = 0xF810;   // texels of this value are not drawn...
  uint8_t colorKeyEnabled = 1;  // ...while this is non-zero
};

}  // namespace swr
