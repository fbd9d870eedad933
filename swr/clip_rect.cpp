/*
 * Turns a caller's rectangle into the half-open bounds the drawing loops test pixels against,
 * clamped to the buffer size.
 */
#include "swr/clip_rect.h"

#include <algorithm>

namespace swr {
namespace {

int32_t ClampedEnd(int32_t start, int32_t size, int32_t limit) {
  const int64_t end = static_cast<int64_t>(start) + size;
  // A negative limit clamps to 0; start 100, size 50 and limit 120 give 120.
  return static_cast<int32_t>(std::clamp<int64_t>(end, 0, std::max(limit, 0)));
}

}  // namespace

ClipRect ClampClipRect(int32_t x, int32_t y, int32_t width, int32_t height, int32_t pitch,
                       int32_t rows) {
  return {std::max(x, 0), std::max(y, 0), ClampedEnd(x, width, pitch), ClampedEnd(y, height, rows)};
}

}  // namespace swr
