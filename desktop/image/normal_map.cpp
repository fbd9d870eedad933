/*
 * Turns heights into a normal map. Each texel's Sobel gradient over its eight wrapped neighbours
 * is normalized and written into a fresh image. That image is swapped in only once it is complete,
 * so every height is read from the unchanged buffer.
 */
#include "desktop/image/normal_map.h"

#include <algorithm>
#include <cmath>

namespace {

struct HeightField {
  const RgbaImage& buffer;
  float At(int32_t x, int32_t y) const {
    // The double modulo wraps negative coordinates as well: x = -1 in a width of 8 gives (-1 % 8 +
    // 8) % 8 = 7.
    const int32_t wx = (x % buffer.width + buffer.width) % buffer.width;
    const int32_t wy = (y % buffer.height + buffer.height) % buffer.height;
    return static_cast<float>(buffer.PixelAt(wx, wy)[2]) / 255.0f;
  }
};

// Takes a component already shifted into 0..2, multiplies it by 127.5, truncates and clamps. So a
// component of 0 (argument 1) gives 127, and 1 (argument 2) gives 255.
uint8_t ToByte(double unit) {
  return static_cast<uint8_t>(std::clamp(std::trunc(unit * 0.5 * 255), 0.0, 255.0));
}

}  // namespace

bool HeightMapToNormalMap(RgbaImage& buffer) {
  RgbaImage normals;
  if (!SizeImage(normals, buffer.width, buffer.height)) return false;
  const HeightField h{buffer};
  for (int32_t y = 0; y < buffer.height; ++y) {
    for (int32_t x = 0; x < buffer.width; ++x) {
      const float nx = -((h.At(x + 1, y - 1) + 2 * h.At(x + 1, y) + h.At(x + 1, y + 1)) -
                         (h.At(x - 1, y - 1) + 2 * h.At(x - 1, y) + h.At(x - 1, y + 1)));
      const float ny = (h.At(x - 1, y + 1) + 2 * h.At(x, y + 1) + h.At(x + 1, y + 1)) -
                       (h.At(x - 1, y - 1) + 2 * h.At(x, y - 1) + h.At(x + 1, y - 1));
      const float q = 1.0f / std::sqrt(nx * nx + ny * ny + 1.0f);
      uint8_t* out = normals.PixelAt(x, y);
      out[0] = ToByte(nx * q + 1);
      out[1] = ToByte(ny * q + 1);
      out[2] = ToByte(q + 1);
      out[3] = buffer.PixelAt(x, y)[3];
    }
  }
  SwapImages(buffer, normals);
  return true;
}
