#include "desktop/image/mip_chain.h"

namespace {

// Texel (x, y) of a buffer seen with the given width.
uint8_t* Texel(RgbaImage& buffer, int32_t width, int32_t x, int32_t y) {
  return buffer.pixels + (int64_t{y} * width + x) * 4;
}

void HalveWidth(RgbaImage& buffer) {
  const int32_t old = buffer.width;
  buffer.width /= 2;
  for (int32_t y = 0; y < buffer.height; ++y)
    for (int32_t x = 0; x < buffer.width; ++x) {
      const uint8_t* a = Texel(buffer, old, 2 * x, y);
      const uint8_t* b = Texel(buffer, old, 2 * x + 1, y);
      uint8_t* out = Texel(buffer, buffer.width, x, y);
      for (int c = 0; c < 4; ++c) out[c] = static_cast<uint8_t>((a[c] + b[c]) / 2);
    }
}

void HalveHeight(RgbaImage& buffer) {
  buffer.height /= 2;
  const int32_t w = buffer.width;
  for (int32_t y = 0; y < buffer.height; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t* a = Texel(buffer, w, x, 2 * y);
      const uint8_t* b = Texel(buffer, w, x, 2 * y + 1);
      uint8_t* out = Texel(buffer, w, x, y);
      for (int c = 0; c < 4; ++c) out[c] = static_cast<uint8_t>((a[c] + b[c]) / 2);
    }
}

// In place is safe: texel (x, y) of the new level is written after every
// old texel at or before its position has been read.
void ReduceTexel(RgbaImage& buffer, int32_t old, int32_t side, int32_t x, int32_t y) {
  const uint8_t* a = Texel(buffer, old, 2 * x, 2 * y);
  const uint8_t* b = Texel(buffer, old, 2 * x + 1, 2 * y);
  const bool lastColumn = x == side - 1;
  const bool lastRow = y == side - 1;
  const uint8_t* c = lastRow ? a : Texel(buffer, old, 2 * x + 1, 2 * y + 2);
  const uint8_t* d = lastRow ? a : Texel(buffer, old, 2 * x, 2 * y + 2);
  uint8_t value[4];
  for (int k = 0; k < 4; ++k) {
    if (lastColumn && lastRow) value[k] = a[k];
    else if (lastColumn) value[k] = static_cast<uint8_t>((2 * a[k] + d[k]) / 3);
    else if (lastRow) value[k] = static_cast<uint8_t>((2 * a[k] + b[k]) / 3);
    else value[k] = static_cast<uint8_t>((4 * a[k] + 2 * b[k] + 2 * c[k] + d[k]) / 9);
  }
  uint8_t* out = Texel(buffer, side, x, y);
  for (int k = 0; k < 4; ++k) out[k] = value[k];
}

}  // namespace

void SquareMipBase(RgbaImage& buffer) {
  while (buffer.width > buffer.height) HalveWidth(buffer);
  while (buffer.height > buffer.width) HalveHeight(buffer);
}

bool NextMipLevel(RgbaImage& buffer) {
  if (buffer.width != buffer.height || buffer.width < 2) return false;
  const int32_t old = buffer.width;
  const int32_t side = old / 2;
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x) ReduceTexel(buffer, old, side, x, y);
  buffer.width = side;
  buffer.height = side;
  return true;
}
