// What a triangle writes does not change under whole-pixel translation,
// under a rotation of its vertex order (coverage), or when it is clipped
// (the rest of it).

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/swr/coverage_probe.h"
#include "tests/swr/triangle_cases.h"

namespace {

using swr_test::RasterRig;
using swr_test::Triangle;
using swr_test::TriangleCases;

constexpr int32_t kWidth = 160;
constexpr int32_t kHeight = 120;

// Copies of one draw's full colour and depth buffers, compared pixel by pixel against another
// draw.
struct Drawn {
  std::vector<uint16_t> color;
  std::vector<uint16_t> depth;
};

// Everything a draw is configured with: a variant index for ConfigureVariant, the clip as x, y,
// width and height, and a row mask under which row y is drawn only when (y + rowOffset) & rowMask
// is 0; the defaults clip to the whole canvas and mask nothing.
struct DrawSetting {
  int variant = 0;
  bool subdivided = false;
  int32_t clip[4] = {0, 0, kWidth, kHeight};
  int32_t rowMask = 0;
  int32_t rowOffset = 0;
};

Drawn DrawOnce(const DrawSetting& s, const std::vector<uint16_t>& texture, const swr::Vertex& a,
               const swr::Vertex& b, const swr::Vertex& c) {
  // A fresh rig per draw, so two draws share no buffers or state and an unwritten pixel keeps the
  // background.
  RasterRig rig(kWidth, kHeight);
  rig.canvas.BindTexture(texture, 16, 8);
  swr::RasterizerSubdivAffine& r = rig.rasterizer;
  swr_test::ConfigureVariant(r, s.variant);
  r.subdivide = s.subdivided;
  r.SetClipRect(s.clip[0], s.clip[1], s.clip[2], s.clip[3]);
  r.rowMask = s.rowMask;
  r.rowOffset = s.rowOffset;
  r.DrawTriangle(a, b, c);
  // A write outside the buffers disturbs the guards and fails the test here.
  EXPECT_TRUE(rig.canvas.GuardsIntact());
  const size_t size = static_cast<size_t>(kWidth * kHeight);
  return {{rig.canvas.state.colorBuffer, rig.canvas.state.colorBuffer + size},
          {rig.canvas.state.depthBuffer, rig.canvas.state.depthBuffer + size}};
}

std::vector<uint16_t> Texture(TriangleCases& cases) {
  std::vector<uint16_t> texture(16 * 8);
  // Setting the low bit keeps every texel nonzero.
  for (uint16_t& texel : texture) texel = static_cast<uint16_t>(cases.Next() | 1);
  return texture;
}

// A triangle of the given shape placed inside the canvas, away from its
// edges by `margin` pixels.
Triangle Inside(TriangleCases& cases, int32_t margin) {
  // Retries until a shape fits: the remainders fold coordinates onto the canvas, and a negative
  // remainder fails the margin test.
  for (;;) {
    Triangle t = cases.Shape(static_cast<int>(cases.Next() % 8));
    bool inside = true;
    for (swr::Vertex& v : t.v) {
      v.x = v.x % (kWidth * 16);
      v.y = v.y % (kHeight * 16);
      inside = inside && v.x >= margin * 16 && v.x < (kWidth - margin) * 16 && v.y >= margin * 16 &&
               v.y < (kHeight - margin) * 16;
    }
    const int64_t area = static_cast<int64_t>(t.v[2].y - t.v[0].y) * (t.v[0].x - t.v[1].x) -
                         static_cast<int64_t>(t.v[0].y - t.v[1].y) * (t.v[2].x - t.v[0].x);
    // Swapping two vertices makes the area non-negative, so every returned triangle has the same
    // winding, and zero area is rejected.
    if (area < 0) std::swap(t.v[1], t.v[2]);
    if (inside && area != 0) return t;
  }
}

TEST(Metamorphic, WholePixelTranslationMovesEveryWrittenValue) {
  TriangleCases cases(41);
  const std::vector<uint16_t> texture = Texture(cases);
  for (int trial = 0; trial < 160; ++trial) {
    DrawSetting s;
    s.variant = trial % 16;
    s.subdivided = (trial / 16) % 2 != 0;
    const Triangle t = Inside(cases, 30);
    // With a 30-pixel margin and shifts of at most 29, the moved vertices stay on the canvas, from
    // pixel 1 to below pixel 159.
    const int32_t dx = cases.Between(-29, 29), dy = cases.Between(-29, 29);
    Triangle moved = t;
    for (swr::Vertex& v : moved.v) {
      v.x += 16 * dx;
      v.y += 16 * dy;
    }
    const Drawn here = DrawOnce(s, texture, t.v[0], t.v[1], t.v[2]);
    const Drawn there = DrawOnce(s, texture, moved.v[0], moved.v[1], moved.v[2]);
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        const int32_t mx = x + dx, my = y + dy;
        // Pixels whose shifted place leaves the canvas have nothing to compare with.
        if (mx < 0 || mx >= kWidth || my < 0 || my >= kHeight) continue;
        const size_t i = static_cast<size_t>(y * kWidth + x);
        const size_t m = static_cast<size_t>(my * kWidth + mx);
        if (here.color[i] == there.color[m] && here.depth[i] == there.depth[m]) continue;
        FAIL() << "trial " << trial << " " << swr_test::VariantName(s.variant)
               << (s.subdivided ? " subdivided" : " affine") << " pixel " << x << "," << y;
      }
  }
}

TEST(Metamorphic, RotatingTheVertexOrderKeepsTheCoverage) {
  TriangleCases cases(42);
  swr_test::CoverageProbe probe(kWidth, kHeight);
  swr::RasterizerSubdivAffine& r = probe.rig.rasterizer;
  r.SetClipRect(0, 0, kWidth, kHeight);
  const swr_test::Region all{0, 0, kWidth, kHeight};
  for (int trial = 0; trial < 96; ++trial) {
    swr_test::ConfigureVariant(r, trial % 16 & ~14);  // Plain and PlainZ
    // Subdivision toggles every two trials, so each of the two variants meets both paths.
    r.subdivide = (trial / 2) % 2;
    const Triangle t = Inside(cases, 0);
    const auto first = probe.Written(all, [&] { r.DrawTriangle(t.v[0], t.v[1], t.v[2]); });
    const auto second = probe.Written(all, [&] { r.DrawTriangle(t.v[1], t.v[2], t.v[0]); });
    const auto third = probe.Written(all, [&] { r.DrawTriangle(t.v[2], t.v[0], t.v[1]); });
    ASSERT_EQ(first, second) << "trial " << trial;
    ASSERT_EQ(first, third) << "trial " << trial;
  }
}

// Clipped or row-masked, a triangle writes what the unclipped one writes
// inside the rectangle and on the rows left, value for value, and nothing
// else. A span starts its runs at the first visible column, so on the
// subdivided path only rows the clip columns do not cut are compared by
// value.
TEST(Metamorphic, ClippedDrawIsTheUnclippedDrawRestricted) {
  TriangleCases cases(43);
  const std::vector<uint16_t> texture = Texture(cases);
  for (int trial = 0; trial < 192; ++trial) {
    DrawSetting whole;
    whole.variant = trial % 16;
    whole.subdivided = (trial / 16) % 2 != 0;
    Triangle t = cases.Shape(static_cast<int>(cases.Next() % 8));
    // Halving and moving 10 pixels up and left lets some triangles reach past the canvas's top and
    // left edges.
    for (swr::Vertex& v : t.v) {
      v.x = v.x / 2 - 10 * 16;
      v.y = v.y / 2 - 10 * 16;
    }
    DrawSetting clipped = whole;
    // The clip may start left of or above the canvas and may have zero width or height.
    clipped.clip[0] = cases.Between(-5, 100);
    clipped.clip[1] = cases.Between(-5, 80);
    clipped.clip[2] = cases.Between(0, 120);
    clipped.clip[3] = cases.Between(0, 100);
    // Every third trial draws only rows of one parity, chosen by the offset.
    clipped.rowMask = trial % 3 == 0 ? 1 : 0;
    clipped.rowOffset = cases.Between(0, 1);
    const Drawn full = DrawOnce(whole, texture, t.v[0], t.v[1], t.v[2]);
    const Drawn part = DrawOnce(clipped, texture, t.v[0], t.v[1], t.v[2]);
    // The clip rectangle limited to the canvas.
    const int32_t x0 = std::max(clipped.clip[0], 0), y0 = std::max(clipped.clip[1], 0);
    const int32_t x1 = std::min(clipped.clip[0] + clipped.clip[2], kWidth);
    const int32_t y1 = std::min(clipped.clip[1] + clipped.clip[3], kHeight);
    for (int32_t y = 0; y < kHeight; ++y) {
      // The row's extent in the unclipped draw (background 0 and 0xFFFF).
      int32_t first = kWidth, last = -1;
      for (int32_t x = 0; x < kWidth; ++x) {
        const size_t i = static_cast<size_t>(y * kWidth + x);
        if (full.color[i] != 0 || full.depth[i] != 0xFFFF) {
          first = std::min(first, x);
          last = x;
        }
      }
      // The unclipped row's written pixels reach outside the clip's columns.
      const bool rowCut = first < x0 || last >= x1;
      const bool rowShown = y >= y0 && y < y1 && ((y + clipped.rowOffset) & clipped.rowMask) == 0;
      for (int32_t x = 0; x < kWidth; ++x) {
        const size_t i = static_cast<size_t>(y * kWidth + x);
        const bool shown = rowShown && x >= x0 && x < x1;
        // Outside the clip or on a masked row, the pixel must keep the background.
        if (!shown) {
          if (part.color[i] == 0 && part.depth[i] == 0xFFFF) continue;
        } else if (whole.subdivided && rowCut) {
          continue;
        } else if (part.color[i] == full.color[i] && part.depth[i] == full.depth[i]) {
          continue;
        }
        // Reached only by a pixel that broke one of the three rules above.
        FAIL() << "trial " << trial << " " << swr_test::VariantName(whole.variant)
               << (whole.subdivided ? " subdivided" : " affine") << " pixel " << x << "," << y;
      }
    }
  }
}

}  // namespace
