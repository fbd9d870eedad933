#pragma once
// The clip rectangle of the rasterizer, kept inside the buffers it guards.

#include <cstdint>

namespace swr {

struct ClipRect {
  int32_t x0 = 0;  // first visible column
  int32_t y0 = 0;  // first visible row
  int32_t x1 = 0;  // first column right of the visible area
  int32_t y1 = 0;  // first row below the visible area
};

// The rectangle (x, y, width, height) as far as it lies on buffers of
// `pitch` columns and `rows` rows: x0 = max(x, 0), y0 = max(y, 0), x1 = x +
// width and y1 = y + height (summed without overflow) held between 0 and the
// pitch and the rows. An empty or negative size gives x1 <= x0 or y1 <= y0,
// which draws nothing. Both the rasterizer's SetClipRect and the front
// end's viewport use this.
ClipRect ClampClipRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t pitch,
                       int32_t rows);

}  // namespace swr
