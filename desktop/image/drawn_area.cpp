/*
 * FindDrawnArea marks each 8 x 8 cell that holds a non-zero alpha, and the area owns that array
 * until EmptyDrawnArea or its destructor frees it; RunsOfRow and SameRuns serve the header's
 * template, which turns cell rows into runs and merges equal runs on consecutive rows into
 * rectangles.
 */
#include "desktop/image/drawn_area.h"

#include <algorithm>
#include <new>

namespace {

bool CellHasPixel(const RgbaImage& image, int32_t x0, int32_t y0, int32_t w, int32_t h) {
  // Edge cells are clipped to the picture: with w = 20 the third column covers x 16 to 19 only.
  const int32_t x1 = std::min(x0 + kDrawnCellSide, w);
  const int32_t y1 = std::min(y0 + kDrawnCellSide, h);
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x)
      if (image.PixelAt(x, y)[3] != 0) return true;
  return false;
}

}  // namespace

bool FindDrawnArea(const RgbaImage& image, int32_t w, int32_t h, DrawnArea& area) {
  // Emptied first so the previous array is freed and a failed call leaves no stale cells behind.
  EmptyDrawnArea(area);
  w = std::min(w, image.width);
  h = std::min(h, image.height);
  if (w <= 0 || h <= 0) return false;
  const int32_t columns = (w + kDrawnCellSide - 1) / kDrawnCellSide;
  const int32_t rows = (h + kDrawnCellSide - 1) / kDrawnCellSide;
  uint8_t* cells = new (std::nothrow) uint8_t[static_cast<size_t>(columns) * static_cast<size_t>(rows)];
  if (!cells) return false;
  for (int32_t r = 0; r < rows; ++r)
    for (int32_t c = 0; c < columns; ++c)
      cells[r * columns + c] =
          CellHasPixel(image, c * kDrawnCellSide, r * kDrawnCellSide, w, h) ? 1 : 0;
  area.cells = cells;
  area.columns = columns;
  area.rows = rows;
  area.imageWidth = w;
  area.imageHeight = h;
  return true;
}

void EmptyDrawnArea(DrawnArea& area) {
  delete[] area.cells;
  area.cells = nullptr;
  area.columns = area.rows = area.imageWidth = area.imageHeight = 0;
}

namespace drawn_area_detail {

Runs RunsOfRow(const DrawnArea& area, int32_t row, int32_t first, int32_t last) {
  Runs runs;
  const uint8_t* cells = area.cells + static_cast<size_t>(row) * area.columns;
  for (int32_t c = first; c <= last; ++c) {
    if (!cells[c]) continue;
    int32_t stop = c + 1;
    while (stop <= last && cells[stop]) ++stop;
    if (runs.count == 8) {  // too many: the last run reaches to this one's end
      runs.end[7] = stop;
    } else {
      runs.start[runs.count] = c;
      runs.end[runs.count] = stop;
      ++runs.count;
    }
    // stop is a clear cell or past last, so the loop's ++c skipping it loses no run start.
    c = stop;
  }
  return runs;
}

bool SameRuns(const Runs& a, const Runs& b) {
  if (a.count != b.count) return false;
  for (int32_t i = 0; i < a.count; ++i)
    if (a.start[i] != b.start[i] || a.end[i] != b.end[i]) return false;
  return true;
}

}  // namespace drawn_area_detail
