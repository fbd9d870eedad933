// Dots, lines and filled rectangles of the handheld renderer, through the
// screen device's writers: they follow the blend level and make no key test.
#include "core/basic_number.h"
#include "handheld/graphics/pixel_writers.h"
#include "handheld/graphics/soft_renderer.h"

void SoftRenderer::DrawDot(float x, float y, int32_t color) {
  ScreenDevice& d = screen;
  const int64_t X = int64_t{ToInt32(x)} + d.viewX;
  const int64_t Y = int64_t{ToInt32(y)} + d.viewY;
  if (!d.backBuffer || X < 0 || X >= d.width || Y < 0 || Y >= d.height) return;
  d.pixelWriter(d.backBuffer + Y * d.width + X, Rgb565FromColor(static_cast<uint32_t>(color)));
}

void SoftRenderer::DrawLine(float x1, float y1, float x2, float y2, int32_t color) {
  DrawLineRgb565(screen, ToInt32(x1), ToInt32(y1), ToInt32(x2), ToInt32(y2),
                 Rgb565FromColor(static_cast<uint32_t>(color)));
}

void SoftRenderer::FillRect(float x, float y, float w, float h, int32_t color) {
  // A negative size still holds the pixel at x (or y).
  if (w < 0) {
    x += w + 1.0f;
    w = -w;
  }
  if (h < 0) {
    y += h + 1.0f;
    h = -h;
  }
  FillRectRgb565(screen, ToInt32(x), ToInt32(y), ToInt32(w), ToInt32(h),
                 Rgb565FromColor(static_cast<uint32_t>(color)));
}
