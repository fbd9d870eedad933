// Which pixels a triangle writes, against the exact fill rule evaluated per
// pixel: every variant, both paths, under clip rectangles and row masks.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/swr/coverage_probe.h"
#include "tests/swr/triangle_cases.h"

namespace {

using swr_test::CoverageProbe;
using swr_test::Region;
using swr_test::Triangle;
using swr_test::TriangleCases;

// x runs from -20 to 300, y from -20 to 220, the width from -10 to 300 and the height from -10 to
// 250. So the rectangle may pass the 320 x 240 target on any side, or be empty.
void SetRandomClip(swr::RasterizerSubdivAffine& r, TriangleCases& cases) {
  const int32_t x = cases.Between(-20, 300);
  const int32_t y = cases.Between(-20, 220);
  const int32_t w = cases.Between(-10, 300);
  const int32_t h = cases.Between(-10, 250);
  r.SetClipRect(x, y, w, h);
}

TEST(TriangleCoverage, EveryVariantOnBothPathsWritesExactlyTheCoveredPixels) {
  CoverageProbe probe(320, 240);
  TriangleCases cases(2024);
  std::vector<uint16_t> texture(64);
  for (uint16_t& texel : texture) texel = static_cast<uint16_t>(cases.Next());
  probe.rig.canvas.BindTexture(texture, 8, 8);
  swr::RasterizerSubdivAffine& r = probe.rig.rasterizer;
  int64_t covered = 0;
  // Each block of 32 trials pairs all 16 variants with both the affine and the subdivided path.
  for (int trial = 0; trial < 4000; ++trial) {
    const int variant = trial % 16;
    const bool subdivided = (trial / 16) % 2 != 0;
    // 11 shares no factor with 16, so the clockwise trials fall on every variant in turn.
    const bool clockwise = trial % 11 == 0;
    Triangle t = cases.Shape(static_cast<int>(cases.Next() % 8), clockwise);
    // Any rotation of the vertex order keeps the winding.
    const int turn = static_cast<int>(cases.Next() % 3);
    const swr::Vertex& a = t.v[turn];
    const swr::Vertex& b = t.v[(turn + 1) % 3];
    const swr::Vertex& c = t.v[(turn + 2) % 3];

    swr_test::ConfigureVariant(r, variant);
    r.subdivide = subdivided;
    // One trial in three clips to the whole target.
    if (trial % 3 == 0)
      r.SetClipRect(0, 0, 320, 240);
    else
      SetRandomClip(r, cases);
    // Mask 1 keeps every other row and mask 3 one row in four. Example: mask 3 with offset 1 keeps
    // y = 3, 7, 11, because (y + 1) & 3 is 0 there.
    r.rowMask = trial % 4 == 0 ? (trial % 8 == 0 ? 1 : 3) : 0;
    r.rowOffset = cases.Between(0, 3);

    // The probe reports the box row by row, so i below advances with x in the inner loop.
    const Region box = swr_test::BoxAround(a, b, c, 320, 240);
    const swr_test::FillRule rule(a, b, c);
    const std::vector<uint8_t> written = probe.Written(box, [&] { r.DrawTriangle(a, b, c); });
    ASSERT_FALSE(probe.outsideWritten) << "trial " << trial;
    size_t i = 0;
    for (int32_t y = box.y0; y < box.y1; ++y) {
      for (int32_t x = box.x0; x < box.x1; ++x, ++i) {
        // A pixel counts as visible only inside the half-open clip ranges and on a row the mask
        // keeps.
        const bool visible = x >= r.clipX0 && x < r.clipX1 && y >= r.clipY0 && y < r.clipY1 &&
                             ((y + r.rowOffset) & r.rowMask) == 0;
        const bool expected = visible && rule.Covers(x, y);
        covered += expected;
        ASSERT_EQ(written[i] != 0, expected)
            << "trial " << trial << " " << swr_test::VariantName(variant)
            << (subdivided ? " subdivided" : " affine") << " pixel " << x << "," << y
            << " vertices " << a.x << "," << a.y << " " << b.x << "," << b.y << " " << c.x << ","
            << c.y;
      }
    }
  }
  EXPECT_GT(covered, 1000000);  // the cases reach a good part of the target
}

}  // namespace
