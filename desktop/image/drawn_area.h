#pragma once
// The drawn area of a sprite: which cells of 8 x 8 image pixels hold a
// pixel that can show (alpha not 0). A one-to-one blit draws only those
// cells; every pixel it leaves out would have failed the alpha test, so the
// picture is the same, for much less work on a mostly clear sprite.

#include <cstdint>

#include "desktop/image/rgba_image.h"

inline constexpr int32_t kDrawnCellSide = 8;

struct DrawnArea {
  uint8_t* cells = nullptr;  // columns x rows, row 0 at the image's top; 1 = drawn
  int32_t columns = 0;
  int32_t rows = 0;
  int32_t imageWidth = 0;    // the picture the cells were found in
  int32_t imageHeight = 0;

  DrawnArea() = default;
  DrawnArea(const DrawnArea&) = delete;
  DrawnArea& operator=(const DrawnArea&) = delete;
  ~DrawnArea() { delete[] cells; }
};

// A rectangle of image pixels, top-left (x, y).
struct ImageRect {
  int32_t x, y, w, h;
};

// Finds the drawn cells of the top-left w x h part of image (rows from the
// top). False, with area empty, when memory cannot be had.
bool FindDrawnArea(const RgbaImage& image, int32_t w, int32_t h, DrawnArea& area);

// Frees the cells; area becomes empty.
void EmptyDrawnArea(DrawnArea& area);

// Calls draw(rect) for rectangles that together cover every drawn cell
// inside region (clipped to it), each pixel once: runs of drawn cells along
// a cell row, runs repeated on the rows below merged into one rectangle.
template <typename Draw>
void ForEachDrawnRect(const DrawnArea& area, const ImageRect& region, Draw&& draw);

// The same for a region that lies inside the area's picture.
template <typename Draw>
void ForEachDrawnRectInside(const DrawnArea& area, const ImageRect& region, Draw&& draw);

// --- implementation of the template ---

namespace drawn_area_detail {

// The runs of drawn cells of one cell row within [first, last] columns.
struct Runs {
  int32_t count = 0;
  int32_t start[8];
  int32_t end[8];  // exclusive; a row with more runs counts as one run
};

Runs RunsOfRow(const DrawnArea& area, int32_t row, int32_t first, int32_t last);
bool SameRuns(const Runs& a, const Runs& b);

}  // namespace drawn_area_detail

template <typename Draw>
void ForEachDrawnRect(const DrawnArea& area, const ImageRect& region, Draw&& draw) {
  if (!area.cells) return;
  const int32_t x = region.x > 0 ? region.x : 0;
  const int32_t y = region.y > 0 ? region.y : 0;
  const int32_t right =
      region.x + region.w < area.imageWidth ? region.x + region.w : area.imageWidth;
  const int32_t bottom =
      region.y + region.h < area.imageHeight ? region.y + region.h : area.imageHeight;
  if (right <= x || bottom <= y) return;
  const ImageRect clipped{x, y, right - x, bottom - y};
  ForEachDrawnRectInside(area, clipped, draw);
}

template <typename Draw>
void ForEachDrawnRectInside(const DrawnArea& area, const ImageRect& region, Draw&& draw) {
  using drawn_area_detail::Runs;
  const int32_t right = region.x + region.w;
  const int32_t bottom = region.y + region.h;
  const int32_t firstColumn = region.x / kDrawnCellSide;
  const int32_t lastColumn = (right - 1) / kDrawnCellSide;
  const int32_t firstRow = region.y / kDrawnCellSide;
  const int32_t lastRow = (bottom - 1) / kDrawnCellSide;
  auto emit = [&](const Runs& runs, int32_t fromRow, int32_t toRow) {
    const int32_t top = fromRow * kDrawnCellSide > region.y ? fromRow * kDrawnCellSide : region.y;
    const int32_t end = (toRow + 1) * kDrawnCellSide < bottom ? (toRow + 1) * kDrawnCellSide : bottom;
    for (int32_t i = 0; i < runs.count; ++i) {
      const int32_t left = runs.start[i] * kDrawnCellSide > region.x ? runs.start[i] * kDrawnCellSide
                                                                      : region.x;
      const int32_t stop = runs.end[i] * kDrawnCellSide < right ? runs.end[i] * kDrawnCellSide : right;
      if (stop > left && end > top) draw(ImageRect{left, top, stop - left, end - top});
    }
  };
  Runs open;
  int32_t openFrom = firstRow;
  for (int32_t row = firstRow; row <= lastRow; ++row) {
    const Runs runs = drawn_area_detail::RunsOfRow(area, row, firstColumn, lastColumn);
    if (row > firstRow && drawn_area_detail::SameRuns(runs, open)) continue;
    if (row > firstRow) emit(open, openFrom, row - 1);
    open = runs;
    openFrom = row;
  }
  emit(open, openFrom, lastRow);
}
