#pragma once
// Which pixels a triangle covers: the exact half-open rule in 64-bit
// integers, and what a draw really writes, found by drawing it twice over
// two backgrounds (a written pixel holds the same value both times).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/swr/raster_canvas.h"

namespace swr_test {

// Sample point (16 px, 16 py) lies in the triangle by the fill rule: top.y
// <= 16 py < bottom.y and xl <= 16 px < xr at the exact left and right side.
// Only counter-clockwise triangles with a doubled area of 16 or more count.
class FillRule {
 public:
  FillRule(const swr::Vertex& p0, const swr::Vertex& p1, const swr::Vertex& p2)
      : v_{{p0.x, p0.y}, {p1.x, p1.y}, {p2.x, p2.y}} {
    const int64_t area =
        (v_[2].y - v_[0].y) * (v_[0].x - v_[1].x) - (v_[0].y - v_[1].y) * (v_[2].x - v_[0].x);
    drawn_ = area > 15;
    std::sort(v_, v_ + 3, [](const Point& a, const Point& b) { return a.y < b.y; });
    middleLeft_ =
        (v_[1].x - v_[0].x) * (v_[2].y - v_[0].y) - (v_[1].y - v_[0].y) * (v_[2].x - v_[0].x) < 0;
  }

  bool Covers(int32_t px, int32_t py) const {
    const int64_t x = 16 * static_cast<int64_t>(px);
    const int64_t y = 16 * static_cast<int64_t>(py);
    if (!drawn_ || y < v_[0].y || y >= v_[2].y) return false;
    const bool upper = y < v_[1].y;
    const bool rightOfShort = OnOrRight(v_[upper ? 0 : 1], v_[upper ? 1 : 2], x, y);
    const bool rightOfLong = OnOrRight(v_[0], v_[2], x, y);
    return middleLeft_ ? rightOfShort && !rightOfLong : rightOfLong && !rightOfShort;
  }

 private:
  struct Point {
    int64_t x, y;
  };
  // Whether (x, y) lies on or right of the edge from s to e (s.y < e.y).
  static bool OnOrRight(const Point& s, const Point& e, int64_t x, int64_t y) {
    return (x - s.x) * (e.y - s.y) >= (e.x - s.x) * (y - s.y);
  }

  Point v_[3];
  bool drawn_;
  bool middleLeft_;
};

inline bool Covers(const swr::Vertex& p0, const swr::Vertex& p1, const swr::Vertex& p2, int32_t px,
                   int32_t py) {
  return FillRule(p0, p1, p2).Covers(px, py);
}

// Pixels of a region of the canvas, row by row.
struct Region {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int32_t width() const { return std::max(x1 - x0, 0); }
  int32_t height() const { return std::max(y1 - y0, 0); }
  bool Contains(int32_t x, int32_t y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

// The whole-pixel box around three vertices, one pixel wider each way,
// clamped to a canvas.
inline Region BoxAround(const swr::Vertex& a, const swr::Vertex& b, const swr::Vertex& c,
                        int32_t width, int32_t height) {
  Region r;
  r.x0 = std::clamp((std::min({a.x, b.x, c.x}) >> 4) - 1, 0, width);
  r.y0 = std::clamp((std::min({a.y, b.y, c.y}) >> 4) - 1, 0, height);
  r.x1 = std::clamp((std::max({a.x, b.x, c.x}) >> 4) + 2, 0, width);
  r.y1 = std::clamp((std::max({a.y, b.y, c.y}) >> 4) + 2, 0, height);
  return r;
}

class CoverageProbe {
 public:
  CoverageProbe(int32_t width, int32_t height)
      : rig(width, height), first_(static_cast<size_t>(width * height)) {}

  // Draws twice and returns, for each pixel of `region`, whether the draw
  // wrote it; a write outside the region fails the probe (outsideWritten).
  template <class Draw>
  std::vector<uint8_t> Written(const Region& region, Draw&& draw) {
    RasterCanvas& canvas = rig.canvas;
    const size_t bytes = first_.size() * sizeof(uint16_t);
    std::memset(canvas.state.depthBuffer, 0xFF, bytes);
    std::memset(canvas.state.colorBuffer, 0x00, bytes);
    draw();
    std::memcpy(first_.data(), canvas.state.colorBuffer, bytes);
    std::memset(canvas.state.depthBuffer, 0xFF, bytes);
    std::memset(canvas.state.colorBuffer, 0xFF, bytes);
    draw();
    outsideWritten = !OutsideUntouched(region);
    std::vector<uint8_t> written(static_cast<size_t>(region.width() * region.height()));
    size_t i = 0;
    for (int32_t y = region.y0; y < region.y1; ++y)
      for (int32_t x = region.x0; x < region.x1; ++x)
        written[i++] = first_[Index(x, y)] == canvas.state.colorBuffer[Index(x, y)];
    return written;
  }

  RasterRig rig;
  bool outsideWritten = false;

 private:
  size_t Index(int32_t x, int32_t y) const {
    return static_cast<size_t>(y) * static_cast<size_t>(rig.canvas.width()) +
           static_cast<size_t>(x);
  }

  // Background 0 in the first run and 0xFFFF in the second, compared a
  // stretch of a row at a time.
  bool OutsideUntouched(const Region& region) const {
    const int32_t width = rig.canvas.width();
    if (zeros_.size() != static_cast<size_t>(width)) {
      zeros_.assign(static_cast<size_t>(width), 0);
      ones_.assign(static_cast<size_t>(width), 0xFFFF);
    }
    auto same = [&](int32_t y, int32_t x0, int32_t x1) {
      if (x1 <= x0) return true;
      const size_t bytes = static_cast<size_t>(x1 - x0) * sizeof(uint16_t);
      return std::memcmp(&first_[Index(x0, y)], zeros_.data(), bytes) == 0 &&
             std::memcmp(&rig.canvas.state.colorBuffer[Index(x0, y)], ones_.data(), bytes) == 0;
    };
    for (int32_t y = 0; y < rig.canvas.height(); ++y) {
      const bool inRows = y >= region.y0 && y < region.y1;
      if (!inRows && !same(y, 0, width)) return false;
      if (inRows && (!same(y, 0, region.x0) || !same(y, region.x1, width))) return false;
    }
    return true;
  }

  std::vector<uint16_t> first_;
  mutable std::vector<uint16_t> zeros_;
  mutable std::vector<uint16_t> ones_;
};

}  // namespace swr_test
