// Points and lines: which pixels they draw and the values they carry.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "tests/swr/raster_canvas.h"

namespace {

using swr::ShaderKind;
using swr_test::kOne;
using swr_test::MakeVertex;
using swr_test::PixelVertex;
using swr_test::RasterRig;

using PixelSet = std::set<std::pair<int32_t, int32_t>>;

// The pixels written on a canvas whose origin is pixel (ox, oy).
PixelSet Written(const swr_test::RasterCanvas& canvas, int32_t ox, int32_t oy) {
  PixelSet pixels;
  for (int32_t y = 0; y < canvas.height(); ++y)
    for (int32_t x = 0; x < canvas.width(); ++x)
      if (canvas.Color(x, y) != 0) pixels.insert({x - ox, y - oy});
  return pixels;
}

TEST(Lines, ValuesStepByExactFloorsAndReachTheLastEndpointExactly) {
  // Depth 10 down to 0 over four pixels: 10 + floor(-10k / 4).
  RasterRig rig(8, 8);
  rig.rasterizer.ConfigurePlainZ();
  rig.rasterizer.DrawLine(PixelVertex(0, 1, 10u << 16), PixelVertex(4, 1, 0));
  EXPECT_EQ(rig.canvas.Depth(1, 1), 7);
  EXPECT_EQ(rig.canvas.Depth(2, 1), 5);
  EXPECT_EQ(rig.canvas.Depth(3, 1), 2);
  EXPECT_EQ(rig.canvas.Depth(4, 1), 0);
  rig.rasterizer.DrawLine(PixelVertex(0, 2, 0), PixelVertex(4, 2, 10u << 16));
  EXPECT_EQ(rig.canvas.Depth(1, 2), 2);
  EXPECT_EQ(rig.canvas.Depth(3, 2), 7);
  EXPECT_EQ(rig.canvas.Depth(4, 2), 10);

  // Red from 0 to 1.0 over four pixels, across and down: 0.25, 0.5, 0.75, 1.0.
  rig.rasterizer.ConfigureColor();
  rig.rasterizer.DrawLine(PixelVertex(0, 0, 0, {0, 0, 0}), PixelVertex(4, 0, 0, {kOne, 0, 0}));
  rig.rasterizer.DrawLine(PixelVertex(7, 3, 0, {0, 0, 0}), PixelVertex(7, 7, 0, {kOne, 0, 0}));
  const uint16_t reds[4] = {7 << 11, 15 << 11, 23 << 11, 31 << 11};
  for (int32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(rig.canvas.Color(1 + k, 0), reds[k]) << k;
    EXPECT_EQ(rig.canvas.Color(7, 4 + k), reds[k]) << k;
  }
}

TEST(Lines, TexturedLinesReachTheLastTexelAndKeyLikeTriangles) {
  std::vector<uint16_t> texture(8);
  for (int i = 0; i < 8; ++i) texture[static_cast<size_t>(i)] = static_cast<uint16_t>(0x100 + i);
  texture[3] = 0xF810;
  RasterRig rig(8, 2);
  rig.canvas.BindTexture(texture, 8, 1);
  rig.canvas.state.colorKeyEnabled = 1;
  rig.rasterizer.ConfigureTexZ();
  // u from 0 to a little past 7/8 over 7 pixels: pixel x samples column x
  // (the last one too), the key at column 3.
  rig.rasterizer.DrawLine(PixelVertex(0, 0, 0x00050000, {0, 0}),
                          PixelVertex(7, 0, 0x00050000, {7 * kOne / 8 + 7, 0}));
  for (int32_t x = 1; x < 8; ++x) {
    EXPECT_EQ(rig.canvas.Depth(x, 0), 5) << x;
    EXPECT_EQ(rig.canvas.Color(x, 0), x == 3 ? 0 : 0x100 + x) << x;
  }
  EXPECT_EQ(rig.canvas.Color(0, 0), 0);
}

TEST(Lines, DepthTestedLineSkipsHiddenPixelsAndGoesOn) {
  RasterRig rig(8, 1);
  rig.rasterizer.ConfigureColorZ();
  rig.canvas.SetDepth(2, 0, 0x0100);
  rig.canvas.SetDepth(3, 0, 0x0100);
  rig.rasterizer.DrawLine(PixelVertex(0, 0, 0x02000000, {kOne, kOne, kOne}),
                          PixelVertex(6, 0, 0x02000000, {kOne, kOne, kOne}));
  for (int32_t x = 1; x <= 6; ++x) {
    const bool hidden = x == 2 || x == 3;
    EXPECT_EQ(rig.canvas.Color(x, 0), hidden ? 0 : 0xFFFF) << x;
    EXPECT_EQ(rig.canvas.Depth(x, 0), hidden ? 0x0100 : 0x0200) << x;
  }
}

TEST(Points, ClipRectangleAndRowMask) {
  RasterRig rig(16, 16);
  rig.rasterizer.ConfigurePlain();
  rig.rasterizer.SetClipRect(0, 2, 16, 10);                // rows 2 to 11
  rig.rasterizer.DrawPoint(MakeVertex(-1, 5 * 16));        // column -1
  rig.rasterizer.DrawPoint(MakeVertex(15, 5 * 16));        // column 0
  rig.rasterizer.DrawPoint(MakeVertex(16, 1 * 16 + 15));   // row 1
  rig.rasterizer.DrawPoint(MakeVertex(32, 2 * 16));        // row 2
  rig.rasterizer.DrawPoint(MakeVertex(48, 11 * 16 + 15));  // row 11
  rig.rasterizer.DrawPoint(MakeVertex(64, 12 * 16));       // row 12
  EXPECT_EQ(Written(rig.canvas, 0, 0), (PixelSet{{0, 5}, {2, 2}, {3, 11}}));

  rig.canvas.Clear(0, 0xFFFF);
  rig.rasterizer.SetClipRect(0, 0, 16, 16);
  rig.rasterizer.rowMask = 1;
  for (int32_t y = 0; y < 4; ++y) rig.rasterizer.DrawPoint(PixelVertex(0, y));
  rig.rasterizer.DrawLine(PixelVertex(2, 0), PixelVertex(2, 4));
  EXPECT_EQ(Written(rig.canvas, 0, 0), (PixelSet{{0, 0}, {0, 2}, {2, 2}, {2, 4}}));
  rig.rasterizer.rowOffset = 1;
  rig.canvas.Clear(0, 0xFFFF);
  rig.rasterizer.DrawLine(PixelVertex(4, 0), PixelVertex(4, 4));
  EXPECT_EQ(Written(rig.canvas, 0, 0), (PixelSet{{4, 1}, {4, 3}}));
}

// Lines of any length and direction against a step-by-step reference of
// the closed form: pixel k at a + s * k on the major axis, a + floor(k * d /
// n) on the minor one and in its depth; only the clip rectangle and the
// row mask leave pixels out. The walk starts at the first visible step, so
// lines from far away must land on exactly the same pixels.
TEST(Lines, MatchTheClosedFormUnderClipRectanglesAndRowMasks) {
  std::mt19937 random(103);
  auto coordinate = [&](int32_t span) {
    return static_cast<int32_t>(random() % static_cast<uint32_t>(2 * span)) - span / 2;
  };
  for (int trial = 0; trial < 400; ++trial) {
    RasterRig rig(40, 30);
    const int32_t span = trial % 4 == 0 ? 1 << 22 : 96;
    swr::Vertex a, b;
    a.x = coordinate(span) * 16 + 7;
    a.y = coordinate(span) * 16;
    a.z = random();
    b.x = coordinate(span) * 16;
    b.y = coordinate(span) * 16 + 3;
    b.z = random();
    const int32_t cx = static_cast<int32_t>(random() % 20);
    const int32_t cy = static_cast<int32_t>(random() % 15);
    rig.rasterizer.SetClipRect(cx, cy, static_cast<int32_t>(random() % 30),
                               static_cast<int32_t>(random() % 30));
    rig.rasterizer.rowMask = static_cast<int32_t>(random() % 4);
    rig.rasterizer.rowOffset = static_cast<int32_t>(random() % 4);
    rig.rasterizer.ConfigurePlainZ();
    rig.rasterizer.DrawLine(a, b);

    const int64_t x0 = a.x >> 4, y0 = a.y >> 4;
    const int64_t dx = (b.x >> 4) - x0, dy = (b.y >> 4) - y0;
    const bool xMajor = std::llabs(dx) > std::llabs(dy);
    const int64_t n = xMajor ? std::llabs(dx) : std::llabs(dy);
    const auto dz = static_cast<int64_t>(static_cast<int32_t>(b.z - a.z));
    auto floorDiv = [](int64_t p, int64_t q) { return p / q - (p % q < 0 ? 1 : 0); };
    std::vector<uint16_t> expected(40 * 30, 0xFFFF);
    const swr::RasterizerSubdivAffine& r = rig.rasterizer;
    // Every pixel of the canvas along the major axis, as step k of the line.
    const int64_t majorStart = xMajor ? x0 : y0;
    const int64_t majorSign = (xMajor ? dx : dy) > 0 ? 1 : -1;
    for (int64_t m = 0; m < (xMajor ? 40 : 30); ++m) {
      const int64_t k = (m - majorStart) * majorSign;
      if (k < 1 || k > n) continue;
      const int64_t x = xMajor ? x0 + (dx > 0 ? k : -k) : x0 + floorDiv(k * dx, n);
      const int64_t y = xMajor ? y0 + floorDiv(k * dy, n) : y0 + (dy > 0 ? k : -k);
      if (x < r.clipX0 || x >= r.clipX1 || y < r.clipY0 || y >= r.clipY1) continue;
      if (((y + r.rowOffset) & r.rowMask) != 0) continue;
      const uint32_t z = a.z + static_cast<uint32_t>(floorDiv(k * dz, n));
      expected[static_cast<size_t>(y * 40 + x)] = static_cast<uint16_t>(z >> 16);
    }
    for (int32_t y = 0; y < 30; ++y)
      for (int32_t x = 0; x < 40; ++x)
        ASSERT_EQ(rig.canvas.Depth(x, y), expected[static_cast<size_t>(y * 40 + x)])
            << "trial " << trial << " pixel " << x << "," << y;
    ASSERT_TRUE(rig.canvas.GuardsIntact());
  }
}

}  // namespace
