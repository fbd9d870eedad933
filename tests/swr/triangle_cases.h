#pragma once
// Seeded random triangles in and around a 320 x 240 target, of the shapes
// where a fill rule goes wrong: pixel-aligned vertices, shared x or y,
// slivers, the smallest drawn areas, flat tops and bottoms.

#include <cstdint>
#include <random>
#include <utility>

#include "swr/vertex.h"

namespace swr_test {

struct Triangle {
  swr::Vertex v[3];
};

class TriangleCases {
 public:
  explicit TriangleCases(uint32_t seed) : random_(seed) {}

  uint32_t Next() { return static_cast<uint32_t>(random_()); }
  // A whole number in [low, high].
  int32_t Between(int32_t low, int32_t high) {
    return low + static_cast<int32_t>(Next() % static_cast<uint32_t>(high - low + 1));
  }

  // A vertex at 28.4 (x, y) with any depth, any varyings and w in 0.5..4.0.
  swr::Vertex Vertex(int32_t x, int32_t y) {
    swr::Vertex v;
    v.x = x;
    v.y = y;
    v.z = Next();
    v.w = Between(0x8000, 0x40000);
    for (int32_t& value : v.varying) value = static_cast<int32_t>(Next());
    return v;
  }

  // Varyings within the ranges the pixel formulas are made for: u and v of
  // a few turns, colours 0 to 1.0, light 0 to 255.
  void TameVaryings(swr::Vertex* v) {
    for (int i = 0; i < 6; ++i) v->varying[i] = Between(0, 0x10000);
    v->varying[0] = Between(-0x30000, 0x30000);
    v->varying[1] = Between(-0x30000, 0x30000);
    v->varying[5] = Between(0, 255 << 16);
  }

  // Shape by `kind` (0 to 7); counter-clockwise unless `clockwise`.
  Triangle Shape(int kind, bool clockwise = false) {
    Triangle t;
    const int32_t cx = Between(-40 * 16, 360 * 16);
    const int32_t cy = Between(-40 * 16, 280 * 16);
    // Arguments are evaluated in no fixed order: each draw gets its own
    // statement, so every compiler makes the same cases.
    auto at = [&](int32_t xLow, int32_t xHigh, int32_t yLow, int32_t yHigh) {
      const int32_t x = Between(xLow, xHigh);
      const int32_t y = Between(yLow, yHigh);
      return Vertex(x, y);
    };
    auto near = [&](int32_t reach) { return at(cx - reach, cx + reach, cy - reach, cy + reach); };
    switch (kind) {
      case 0:  // anywhere over and around the target
        for (swr::Vertex& v : t.v) v = at(-640, 5760, -640, 4480);
        break;
      case 1:  // small
        for (swr::Vertex& v : t.v) v = near(30 * 16);
        break;
      case 2:  // on whole pixels
        for (swr::Vertex& v : t.v) {
          v = near(20 * 16);
          v.x &= ~15;
          v.y &= ~15;
        }
        break;
      case 3:  // two vertices share x, or y
        for (swr::Vertex& v : t.v) v = near(25 * 16);
        if (Next() % 2 != 0)
          t.v[1].x = t.v[0].x;
        else
          t.v[1].y = t.v[0].y;
        break;
      case 4:  // a sliver: nearly collinear
        t.v[0] = near(60 * 16);
        t.v[1] = near(60 * 16);
        t.v[2] = at((t.v[0].x + t.v[1].x) / 2 - 3, (t.v[0].x + t.v[1].x) / 2 + 3,
                    (t.v[0].y + t.v[1].y) / 2 - 3, (t.v[0].y + t.v[1].y) / 2 + 3);
        break;
      case 5:  // the smallest areas: a few sixteenths of a pixel
        for (swr::Vertex& v : t.v) v = near(6);
        break;
      case 6:  // flat top or flat bottom
        for (swr::Vertex& v : t.v) v = near(25 * 16);
        t.v[2].y = t.v[Next() % 2].y;
        break;
      default:  // long and thin across the target
        t.v[0] = at(-640, 5760, -640, 4480);
        t.v[1] = at(-640, 5760, -640, 4480);
        t.v[2] = at(t.v[0].x - 40, t.v[0].x + 40, t.v[0].y - 40, t.v[0].y + 40);
        break;
    }
    const int64_t area = static_cast<int64_t>(t.v[2].y - t.v[0].y) * (t.v[0].x - t.v[1].x) -
                         static_cast<int64_t>(t.v[0].y - t.v[1].y) * (t.v[2].x - t.v[0].x);
    if ((area < 0) != clockwise) std::swap(t.v[1], t.v[2]);
    return t;
  }

 private:
  std::mt19937 random_;
};

}  // namespace swr_test
