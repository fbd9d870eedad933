/*
 * Draws in RGB565 on a ScreenDevice back buffer. SetBlendLevel stores the level and picks
 * pixelWriter. MixPixel and AddPixel read the level back from TheScreenDevice, so they use that
 * device's level whichever buffer they write. Lines first limit their walk to the steps whose
 * major coordinate is on screen, then test each pixel. Rectangles are clipped to the view area and
 * go to the blitter when unblended, else through pixelWriter pixel by pixel.
 */
#include "handheld/graphics/pixel_writers.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The red, green and blue masks. Each field is weighted in place, and the mask drops the bits that
// the shift moves into the next lower field.
constexpr uint32_t kFields[] = {0xF800, 0x07E0, 0x001F};

void Plot(ScreenDevice& d, int32_t x, int32_t y, uint16_t colour) {
  // The view offset is added in 64 bits so that the sum cannot overflow.
  const int64_t X = int64_t{x} + d.viewX;
  const int64_t Y = int64_t{y} + d.viewY;
  if (X < 0 || X >= d.width || Y < 0 || Y >= d.height) return;
  d.pixelWriter(d.backBuffer + Y * d.width + X, colour);
}

int32_t Sign(int64_t v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Walks one line along its major axis from step k0 to k1 (inclusive),
// entering Bresenham's walk at k0 in closed form: after k steps the minor
// axis has moved floor((2 minor k + major - 1) / (2 major)) times.
void WalkLine(ScreenDevice& d, int64_t majorStart, int64_t minorStart, int64_t major,
              int64_t minor, int32_t majorStep, int32_t minorStep, bool xMajor, int64_t k0,
              int64_t k1, uint16_t colour) {
  // 2 minor k0 passes 64 bits; minor k0 (both below 2^32) does not, so the
  // quotient is taken in two steps, on 32-bit machines too.
  const uint64_t product = static_cast<uint64_t>(minor) * static_cast<uint64_t>(k0);
  const uint64_t m = static_cast<uint64_t>(major);
  // Worked: minor 1, major 3, k0 2 gives product 2, rest 2*2 + 2 = 6 and moved 0 + 6/6 = 1. That
  // equals floor((4 + 2) / 6).
  const uint64_t rest = 2 * (product % m) + m - 1;  // below 3 major
  const uint64_t moved = product / m + rest / (2 * m);
  // e = 2 minor - major + 2 k0 minor - 2 major moved, where the last two
  // terms are the remainder less major - 1.
  int64_t e = 2 * minor - 2 * major + 1 + static_cast<int64_t>(rest % (2 * m));
  int64_t a = majorStart + majorStep * k0;
  int64_t b = minorStart + minorStep * static_cast<int64_t>(moved);
  for (int64_t k = k0; k <= k1; ++k) {
    const int64_t x = xMajor ? a : b;
    const int64_t y = xMajor ? b : a;
    const int64_t X = x + d.viewX;
    const int64_t Y = y + d.viewY;
    if (X >= 0 && X < d.width && Y >= 0 && Y < d.height) {
      d.pixelWriter(d.backBuffer + Y * d.width + X, colour);
    }
    // When e is exactly 0 the minor axis does not move.
    if (e > 0) {
      b += minorStep;
      e += 2 * minor - 2 * major;
    } else {
      e += 2 * minor;
    }
    a += majorStep;
  }
}

}  // namespace


void SetBlendLevel(ScreenDevice& d, int16_t level) {
  // Levels clamp to -255..255, so MixRgb565 never gets a weight of 256. The writer is chosen by
  // sign, which the clamp keeps.
  d.blendLevel = level <= -256 ? -255 : (level >= 255 ? 255 : level);
  d.pixelWriter = level == 0 ? StorePixel : (level > 0 ? AddPixel : MixPixel);
}

uint16_t MixRgb565(uint16_t destination, uint16_t colour, int32_t a) {
  const uint32_t c = colour;
  const uint32_t d = destination;
  const uint32_t wa = static_cast<uint32_t>(a);
  uint32_t out = 0;
  // Worked: colour 0xF800, destination 0, a = 128 gives (0xF800 * 128) >> 8 = 0x7C00, masked to
  // 0x7800, which is red 15 of 31.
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
    // A sum above the mask has overflowed its field, so the field is set to full.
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
  // The differences are taken in 64 bits, so ends at opposite extremes do not overflow.
  const int64_t dx = std::llabs(int64_t{x2} - x1);
  const int64_t dy = std::llabs(int64_t{y2} - y1);
  if (dx == 0 && dy == 0) {
    Plot(d, x1, y1, colour);
    return;
  }
  // When dx equals dy the line is walked along y.
  const bool xMajor = dx > dy;
  const int64_t major = xMajor ? dx : dy;
  const int64_t minor = xMajor ? dy : dx;
  const int64_t start = xMajor ? x1 : y1;
  const int32_t step = Sign(xMajor ? int64_t{x2} - x1 : int64_t{y2} - y1);
  // Only the steps whose major coordinate lies on the screen are walked.
  const int64_t origin = xMajor ? d.viewX : d.viewY;
  const int64_t limit = xMajor ? d.width : d.height;
  int64_t k0 = 0;
  int64_t k1 = major;
  if (step > 0) {
    // Worked: step +1, origin 0, start -5 and width 320 give k0 = 5 and k1 = min(major, 324).
    k0 = std::max<int64_t>(k0, -origin - start);
    k1 = std::min<int64_t>(k1, limit - 1 - origin - start);
  } else {
    // With step -1 the coordinate at step k is start - k, which is on screen while 0 <= start +
    // origin - k <= limit - 1.
    k0 = std::max<int64_t>(k0, start + origin - (limit - 1));
    k1 = std::min<int64_t>(k1, start + origin);
  }
  // No step of the major axis lands on screen; the minor axis is still tested per pixel inside the
  // walk.
  if (k0 > k1) return;
  WalkLine(d, start, xMajor ? y1 : x1, major, minor, step,
           Sign(xMajor ? int64_t{y2} - y1 : int64_t{x2} - x1), xMajor, k0, k1, colour);
}

void FillRectRgb565(ScreenDevice& d, int32_t x, int32_t y, int32_t w, int32_t h,
                    uint16_t colour) {
  if (d.width == 0 || d.height == 0 || !d.backBuffer) return;
  int64_t X = x, Y = y, W = w, H = h;
  // A negative size reaches back from x or y: x becomes x + w and the width becomes |w|.
  if (W < 0) {
    X += W;
    W = -W;
  }
  if (H < 0) {
    Y += H;
    H = -H;
  }
  // Left and top are clipped at 0 in drawing-area coordinates, before the view offset is added.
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
  // The right and bottom edges are clamped to the view area's far edges.
  if (X + W > int64_t{d.viewX} + d.viewWidth) W = int64_t{d.viewX} + d.viewWidth - X;
  if (Y + H > int64_t{d.viewY} + d.viewHeight) H = int64_t{d.viewY} + d.viewHeight - Y;
  if (W <= 0 || H <= 0) return;
  const int32_t px = static_cast<int32_t>(X);
  const int32_t py = static_cast<int32_t>(Y);
  const int32_t pw = static_cast<int32_t>(W);
  const int32_t ph = static_cast<int32_t>(H);
  // Blended fills go through pixelWriter row by row, and each row starts at (py + r) times the
  // full screen width.
  if (d.blendLevel == 0) {
    BlitterFillRect(d, px, py, pw, ph, colour);
    return;
  }
  for (int32_t r = 0; r < ph; ++r) {
    uint16_t* row = d.backBuffer + static_cast<int64_t>(py + r) * d.width + px;
    for (int32_t c = 0; c < pw; ++c) d.pixelWriter(row + c, colour);
  }
}
