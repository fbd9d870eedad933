// The triangle set-up: area threshold, gradients, the exact edge stepper
// and the values it starts from.

#include "swr/triangle_setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "tests/swr/coverage_probe.h"
#include "tests/swr/raster_canvas.h"
#include "tests/swr/triangle_cases.h"

namespace {

using swr_test::kOne;
using swr_test::MakeVertex;
using swr_test::RasterRig;

int CountWritten(const swr_test::RasterCanvas& canvas) {
  int count = 0;
  for (int32_t y = 0; y < canvas.height(); ++y)
    for (int32_t x = 0; x < canvas.width(); ++x) count += canvas.Color(x, y) != 0;
  return count;
}

TEST(TriangleSetUp, DoubledAreaOfSixteenIsDrawnFifteenAndClockwiseAreNot) {
  struct Case {
    swr::Vertex p0, p1, p2;
    int written;
  };
  const Case cases[] = {
      {MakeVertex(0, 0), MakeVertex(0, 4), MakeVertex(4, 0), 1},    // D = 16
      {MakeVertex(0, 0), MakeVertex(0, 5), MakeVertex(3, 0), 0},    // D = 15
      {MakeVertex(0, 0), MakeVertex(4, 0), MakeVertex(0, 4), 0},    // clockwise
      {MakeVertex(0, 0), MakeVertex(0, 64), MakeVertex(0, 32), 0},  // degenerate
      {MakeVertex(1, 1), MakeVertex(1, 15), MakeVertex(15, 1), 0},  // no sample point inside
  };
  for (const Case& c : cases) {
    for (uint8_t subdivide : {0, 1}) {
      for (int variant = 0; variant < 16; ++variant) {
        RasterRig rig(4, 4);
        const std::vector<uint16_t> texture(1, 0x1234);
        rig.canvas.BindTexture(texture, 1, 1);
        swr_test::ConfigureVariant(rig.rasterizer, variant);
        rig.rasterizer.subdivide = subdivide;
        swr::Vertex p0 = c.p0, p1 = c.p1, p2 = c.p2;
        for (swr::Vertex* v : {&p0, &p1, &p2})
          for (int32_t& value : v->varying) value = kOne * 200;
        rig.rasterizer.DrawTriangle(p0, p1, p2);
        EXPECT_EQ(CountWritten(rig.canvas), c.written) << swr_test::VariantName(variant);
      }
    }
  }
}

// Stepping many rows at once lands where stepping one by one does, on the
// exact edge position.
TEST(TriangleSetUp, AdvancingManyRowsLandsWhereSteppingDoes) {
  const swr::AffineGradients none{};
  swr::AffineEdge stepped{}, advanced{};
  const swr::Vertex a = MakeVertex(-917, 3), b = MakeVertex(5021, 16 * 300 + 7);
  swr::detail::SetUpEdge(&stepped, a, b, 1, 300);
  advanced = stepped;
  for (int i = 0; i < 137; ++i) swr::detail::StepEdge<9, 0>(&stepped, none);
  swr::detail::AdvanceEdge<9, 0>(&advanced, none, 137);
  EXPECT_EQ(advanced.column, stepped.column);
  EXPECT_EQ(advanced.error, stepped.error);
  EXPECT_EQ(advanced.row, stepped.row);
  EXPECT_EQ(advanced.rowsLeft, 300 - 137);
  const double y = 16.0 * stepped.row;
  const double x = a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
  EXPECT_EQ(stepped.column, static_cast<int32_t>(std::ceil(x / 16)));
}

TEST(TriangleSetUp, RowsThroughTheTopVertexAreDrawnThroughTheBottomOneNot) {
  RasterRig rig(8, 8);
  rig.rasterizer.ConfigurePlain();
  // Top vertex on row 1, bottom vertex on row 5: rows 1 to 4.
  rig.rasterizer.DrawTriangle(MakeVertex(0, 16), MakeVertex(0, 80), MakeVertex(96, 16));
  for (int32_t y = 0; y < 8; ++y) EXPECT_EQ(rig.canvas.Color(0, y) != 0, y >= 1 && y <= 4) << y;
  // The left edge's sample points are drawn, the right edge's are not.
  EXPECT_NE(rig.canvas.Color(0, 1), 0);
  EXPECT_NE(rig.canvas.Color(5, 1), 0);
  EXPECT_EQ(rig.canvas.Color(6, 1), 0);  // on the right edge
}

// A steep depth slope with the start column far from the edge's vertex: the
// offset product passes 32 bits, and the stored depth must still be the
// plane's.
TEST(TriangleSetUp, DepthStartsOnThePlaneForSteepSlopesOnShallowEdges) {
  const uint32_t base = 0x20000000;
  const uint32_t perPixel = 0x00800000;
  auto depthAt = [&](int32_t x) {
    return base + static_cast<uint32_t>(static_cast<uint64_t>(x) * perPixel / 16);
  };
  const swr::Vertex a = MakeVertex(640, 1, depthAt(640));
  const swr::Vertex b = MakeVertex(0, 17, depthAt(0));
  const swr::Vertex c = MakeVertex(700, 320, depthAt(700));
  for (uint8_t subdivide : {0, 1}) {
    RasterRig rig(48, 24);
    rig.rasterizer.ConfigurePlainZ();
    rig.rasterizer.subdivide = subdivide;
    rig.rasterizer.DrawTriangle(a, b, c);
    ASSERT_NE(rig.canvas.Depth(3, 1), 0xFFFF);  // the row's first pixel
    for (int32_t y = 1; y < 20; ++y)
      for (int32_t x = 0; x < 48; ++x) {
        if (rig.canvas.Depth(x, y) == 0xFFFF) continue;
        EXPECT_NEAR(rig.canvas.Depth(x, y), depthAt(16 * x) >> 16, 1) << x << "," << y;
      }
  }
}

// Slivers whose depth runs across the whole range within a fraction of a
// pixel: the gradient per pixel passes 32 bits, and the start values must
// still lie on the plane (within the reciprocal's 2^-12 of the 2^30
// spread), not 2^28 off.
TEST(TriangleSetUp, SliversWithGradientsBeyondThirtyTwoBitsStartOnThePlane) {
  swr_test::TriangleCases cases(77);
  int checked = 0;
  RasterRig rig(320, 240);
  rig.rasterizer.ConfigurePlainZ();
  for (int trial = 0; trial < 300; ++trial) {
    swr_test::Triangle t = cases.Shape(4);
    for (swr::Vertex& v : t.v) v.z = static_cast<uint32_t>(cases.Between(0, 0x3FFFFFFE));
    rig.canvas.Clear(0, 0xFFFF);
    rig.rasterizer.subdivide = trial % 2;
    rig.rasterizer.DrawTriangle(t.v[0], t.v[1], t.v[2]);
    const double x0 = t.v[0].x, y0 = t.v[0].y, x1 = t.v[1].x, y1 = t.v[1].y;
    const double x2 = t.v[2].x, y2 = t.v[2].y;
    const double z0 = t.v[0].z, z1 = t.v[1].z, z2 = t.v[2].z;
    const double det = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
    const double a = ((z1 - z0) * (y2 - y0) - (z2 - z0) * (y1 - y0)) / det;
    const double b = ((z2 - z0) * (x1 - x0) - (z1 - z0) * (x2 - x0)) / det;
    const swr_test::Region box = swr_test::BoxAround(t.v[0], t.v[1], t.v[2], 320, 240);
    for (int32_t y = box.y0; y < box.y1; ++y)
      for (int32_t x = box.x0; x < box.x1; ++x) {
        if (rig.canvas.Depth(x, y) == 0xFFFF) continue;
        const double z = z0 + a * (16.0 * x - x0) + b * (16.0 * y - y0);
        ASSERT_NEAR(rig.canvas.Depth(x, y), z / 65536, 16) << "trial " << trial;
        ++checked;
      }
  }
  EXPECT_GT(checked, 200);
}

TEST(TriangleSetUp, OutsideTheClipRectangleOrBeyondTheCoordinateLimitDrawsNothing) {
  RasterRig rig(8, 8);
  rig.rasterizer.ConfigurePlain();
  rig.rasterizer.SetClipRect(2, 2, 4, 4);
  // The box ends one sixteenth before column 2.
  rig.rasterizer.DrawTriangle(MakeVertex(0, 0), MakeVertex(0, 120), MakeVertex(31, 0));
  EXPECT_EQ(CountWritten(rig.canvas), 0);
  rig.rasterizer.DrawTriangle(MakeVertex(0, 0), MakeVertex(0, 120), MakeVertex(120, 0));
  EXPECT_GT(CountWritten(rig.canvas), 0);

  rig.canvas.Clear(0, 0xFFFF);
  const int32_t far = 1 << 24;
  rig.rasterizer.DrawTriangle(MakeVertex(0, 0), MakeVertex(0, 120), MakeVertex(far, 0));
  EXPECT_EQ(CountWritten(rig.canvas), 0);
  rig.rasterizer.DrawTriangle(MakeVertex(0, 0), MakeVertex(0, 120), MakeVertex(far - 1, 0));
  EXPECT_GT(CountWritten(rig.canvas), 0);
}

}  // namespace
