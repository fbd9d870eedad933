#include "handheld/graphics/pixel_writers.h"

#include <cstdlib>

namespace {

constexpr uint32_t kFields[] = {0xF800, 0x07E0, 0x001F};

void Plot(ScreenDevice& d, int32_t x, int32_t y, uint16_t colour) {
  const int64_t X = int64_t{x} + d.viewX;
  const int64_t Y = int64_t{y} + d.viewY;
  if (X < 0 || X >= d.width || Y < 0 || Y >= d.height) return;
  d.pixelWriter(d.backBuffer + Y * d.width + X, colour);
}

int32_t Sign(int64_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

}  // namespace

void SetBlendLevel(ScreenDevice& d, int16_t level) {
  d.blendLevel = level <= -256 ? -255 : (level >= 255 ? 255 : level);
  d.pixelWriter = level == 0 ? StorePixel : (level > 0 ? AddPixel : MixPixel);
}

uint16_t MixRgb565(uint16_t destination, uint16_t colour, int32_t a) {
  const uint32_t c = colour;
  const uint32_t d = destination;
  const uint32_t wa = static_cast<uint32_t>(a);
  uint32_t out = 0;
  for (uint32_t f : kFields) out |= ((((c & f) * wa) >> 8) + (((d & f) * (256 - wa)) >> 8)) & f;
  return static_cast<uint16_t>(out);
}

uint16_t AddRgb565(uint16_t destination, uint16_t colour, int32_t a) {
  const uint32_t c = colour;
  const uint32_t d = destination;
  const uint32_t wa = static_cast<uint32_t>(a);
  uint32_t out = 0;
  for (uint32_t f : kFields) {
    const uint32_t t = (d & f) + (((c & f) * wa) >> 8);
    out |= t <= f ? (t & f) : f;
  }
  return static_cast<uint16_t>(out);
}

void MixPixel(uint16_t* destination, uint16_t colour) {
  *destination = MixRgb565(*destination, colour, -TheScreenDevice().blendLevel);
}

void AddPixel(uint16_t* destination, uint16_t colour) {
  *destination = AddRgb565(*destination, colour, TheScreenDevice().blendLevel);
}

void DrawLineRgb565(ScreenDevice& d, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    uint16_t colour) {
  if (!d.backBuffer) return;
  // 64-bit steps: far-off end points must not overflow the error terms.
  const int64_t dx = std::llabs(int64_t{x2} - x1);
  const int64_t dy = std::llabs(int64_t{y2} - y1);
  const int32_t sx = Sign(int64_t{x2} - x1);
  const int32_t sy = Sign(int64_t{y2} - y1);
  int64_t x = x1;
  int64_t y = y1;
  auto plot = [&] {
    if (x >= INT32_MIN && x <= INT32_MAX && y >= INT32_MIN && y <= INT32_MAX)
      Plot(d, static_cast<int32_t>(x), static_cast<int32_t>(y), colour);
  };
  if (dx == 0 && dy == 0) {
    plot();
    return;
  }
  if (dx <= dy) {
    int64_t e = 2 * dx - dy;
    for (int64_t i = 0; i <= dy; ++i) {
      plot();
      if (e > 0) {
        x += sx;
        e += 2 * dx - 2 * dy;
      } else {
        e += 2 * dx;
      }
      y += sy;
    }
    return;
  }
  int64_t e = 2 * dy - dx;
  for (int64_t i = 0; i <= dx; ++i) {
    plot();
    if (e > 0) {
      y += sy;
      e += 2 * dy - 2 * dx;
    } else {
      e += 2 * dy;
    }
    x += sx;
  }
}

void FillRectRgb565(ScreenDevice& d, int32_t x, int32_t y, int32_t w, int32_t h,
                    uint16_t colour) {
  if (d.width == 0 || d.height == 0 || !d.backBuffer) return;
  int64_t X = x, Y = y, W = w, H = h;
  if (W < 0) {
    X += W;
    W = -W;
  }
  if (H < 0) {
    Y += H;
    H = -H;
  }
  if (X < 0) {
    W += X;
    X = 0;
  }
  if (Y < 0) {
    H += Y;
    Y = 0;
  }
  X += d.viewX;
  Y += d.viewY;
  if (X + W > int64_t{d.viewX} + d.viewWidth) W = int64_t{d.viewX} + d.viewWidth - X;
  if (Y + H > int64_t{d.viewY} + d.viewHeight) H = int64_t{d.viewY} + d.viewHeight - Y;
  if (W <= 0 || H <= 0) return;
  const int32_t px = static_cast<int32_t>(X);
  const int32_t py = static_cast<int32_t>(Y);
  const int32_t pw = static_cast<int32_t>(W);
  const int32_t ph = static_cast<int32_t>(H);
  if (d.blendLevel == 0) {
    BlitterFillRect(d, px, py, pw, ph, colour);
    return;
  }
  for (int32_t r = 0; r < ph; ++r) {
    uint16_t* row = d.backBuffer + static_cast<int64_t>(py + r) * d.width + px;
    for (int32_t c = 0; c < pw; ++c) d.pixelWriter(row + c, colour);
  }
}
