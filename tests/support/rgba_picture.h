#pragma once
// Pixels read back for a test: a frame, a back buffer or a texture level,
// RGBA, four bytes a pixel, row after row.

#include <cstddef>
#include <cstdint>
#include <vector>

struct RgbaPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgba;

  const uint8_t* At(int32_t x, int32_t row) const {
    return &rgba[(static_cast<size_t>(row) * width + x) * 4];
  }
  // 0x00BBGGRR, as the engine's colours.
  uint32_t Colour(int32_t x, int32_t row) const {
    const uint8_t* p = At(x, row);
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
  }
};
