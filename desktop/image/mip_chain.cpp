#include "desktop/image/mip_chain.h"

#include <cstddef>
#include <cstring>

namespace {

// Eight byte averages at once, each (a + b) / 2 truncated: the common bits
// plus half the differing ones, with no carry across bytes.
uint64_t AverageBytes(uint64_t a, uint64_t b) {
  return (a & b) + (((a ^ b) >> 1) & 0x7F7F7F7F7F7F7F7Full);
}

uint8_t* RowOf(RgbaImage& buffer, int32_t width, int32_t y) {
  return buffer.pixels + int64_t{y} * width * 4;
}

// Texel x of the new row pairs texels 2x and 2x + 1 of the old one; it lies
// at or before them, so the row can be rewritten in place from the left.
void HalveWidth(RgbaImage& buffer) {
  const int32_t old = buffer.width;
  buffer.width /= 2;
  const size_t bytes = static_cast<size_t>(buffer.width) * 4;
  for (int32_t y = 0; y < buffer.height; ++y) {
    const uint8_t* in = RowOf(buffer, old, y);
    uint8_t* out = RowOf(buffer, buffer.width, y);
    // Two texels in, one out: the low and high halves of eight bytes.
    for (size_t i = 0; i < bytes; i += 4) {
      uint64_t pair = 0;
      std::memcpy(&pair, in + 2 * i, 8);
      const uint32_t average = static_cast<uint32_t>(AverageBytes(pair, pair >> 32));
      std::memcpy(out + i, &average, 4);
    }
  }
}

// Row y pairs rows 2y and 2y + 1; only row 0 overlaps its sources, byte for
// byte at the same place.
void HalveHeight(RgbaImage& buffer) {
  buffer.height /= 2;
  const int32_t w = buffer.width;
  const size_t bytes = static_cast<size_t>(w) * 4;
  for (int32_t y = 0; y < buffer.height; ++y) {
    const uint8_t* a = RowOf(buffer, w, 2 * y);
    const uint8_t* b = RowOf(buffer, w, 2 * y + 1);
    uint8_t* out = RowOf(buffer, w, y);
    size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
      uint64_t upper = 0, lower = 0;
      std::memcpy(&upper, a + i, 8);
      std::memcpy(&lower, b + i, 8);
      const uint64_t average = AverageBytes(upper, lower);
      std::memcpy(out + i, &average, 8);
    }
    for (; i < bytes; ++i) out[i] = static_cast<uint8_t>((a[i] + b[i]) / 2);
  }
}

// In place is safe: texel (x, y) of the new level is written after every
// old texel at or before its position has been read, texel by texel.
void ReduceRow(RgbaImage& buffer, int32_t old, int32_t side, int32_t y) {
  const uint8_t* top = RowOf(buffer, old, 2 * y);
  uint8_t* out = RowOf(buffer, side, y);
  if (y == side - 1) {
    for (int32_t x = 0; x + 1 < side; ++x, top += 8, out += 4) {
      for (int k = 0; k < 4; ++k) out[k] = static_cast<uint8_t>((2 * top[k] + top[k + 4]) / 3);
    }
    for (int k = 0; k < 4; ++k) out[k] = top[k];
    return;
  }
  const uint8_t* below = RowOf(buffer, old, 2 * y + 2);
  for (int32_t x = 0; x + 1 < side; ++x, top += 8, below += 8, out += 4) {
    for (int k = 0; k < 4; ++k) {
      out[k] = static_cast<uint8_t>((4 * top[k] + 2 * top[k + 4] + 2 * below[k + 4] + below[k]) / 9);
    }
  }
  for (int k = 0; k < 4; ++k) out[k] = static_cast<uint8_t>((2 * top[k] + below[k]) / 3);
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
  for (int32_t y = 0; y < side; ++y) ReduceRow(buffer, old, side, y);
  buffer.width = side;
  buffer.height = side;
  return true;
}
