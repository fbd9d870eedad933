// The rasterizer object: clip rectangle, dispatch and configuration.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "swr/clip_rect.h"
#include "tests/swr/raster_canvas.h"

namespace {

using swr::RasterizerSubdivAffine;
using swr::RasterizerTemplateShaderBase;
using swr::ShaderKind;
using swr_test::kOne;
using swr_test::MakeVertex;
using swr_test::RasterRig;

// Each case is checked twice against a 320 x 240 buffer: once through ClampClipRect directly and
// once through a fresh rasterizer's SetClipRect, and both must give the same four edges. Only the
// start edges are raised to 0; they are never pulled back inside the buffer.
TEST(RasterizerObject, ClipRectangleStartsAtZeroAndIsHeldInsideTheBuffers) {
  struct Case {
    int32_t x, y, w, h;
    int32_t x0, y0, x1, y1;
  };
  // Each end edge is x + w (or y + h) held between 0 and the buffer size, and the sum never wraps.
  // {10, 20, 320, 240} would end at 330 and 260 and is held to 320 and 240. INT32_MAX + INT32_MAX
  // still gives 320. INT32_MIN + INT32_MAX is -1, which gives 0. An end below its start, such as 0
  // against 5, marks an empty rectangle.
  const Case cases[] = {
      {-10, -5, 30, 20, 0, 0, 20, 15},
      {5, 5, -10, -10, 5, 5, 0, 0},  // empty
      {0, 0, 320, 240, 0, 0, 320, 240},
      {10, 20, 320, 240, 10, 20, 320, 240},  // would reach column 330 and row 260
      {300, 200, 100, 100, 300, 200, 320, 240},
      {400, 300, 10, 10, 400, 300, 320, 240},  // wholly right of and below the buffers
      {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 320, 240},
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0, 0, 0, 0},
      {-5, -5, INT32_MIN, 7, 0, 0, 0, 2},
  };
  for (const Case& c : cases) {
    const swr::ClipRect clip = swr::ClampClipRect(c.x, c.y, c.w, c.h, 320, 240);
    EXPECT_EQ(clip.x0, c.x0) << c.x << " " << c.y << " " << c.w << " " << c.h;
    EXPECT_EQ(clip.y0, c.y0) << c.x << " " << c.y << " " << c.w << " " << c.h;
    EXPECT_EQ(clip.x1, c.x1) << c.x << " " << c.y << " " << c.w << " " << c.h;
    EXPECT_EQ(clip.y1, c.y1) << c.x << " " << c.y << " " << c.w << " " << c.h;

    // A new canvas and rasterizer for every case, so the check before SetClipRect always sees the
    // starting state.
    swr_test::RasterCanvas canvas(320, 240);
    RasterizerSubdivAffine rasterizer(canvas.state);
    EXPECT_EQ(rasterizer.clipX1, 0);  // nothing visible before a rectangle is set
    rasterizer.SetClipRect(c.x, c.y, c.w, c.h);
    EXPECT_EQ(rasterizer.clipX0, c.x0);
    EXPECT_EQ(rasterizer.clipY0, c.y0);
    EXPECT_EQ(rasterizer.clipX1, c.x1);
    EXPECT_EQ(rasterizer.clipY1, c.y1);
  }
}

// The clip asks for 300..400 by 200..300, which the buffers cut to columns 300..319 and rows
// 200..239. Every draw below reaches past the buffers.
TEST(RasterizerObject, ClippedBeyondTheBuffersDrawsOnlyInsideThem) {
  swr_test::RasterCanvas canvas(320, 240);
  RasterizerSubdivAffine rasterizer(canvas.state);
  rasterizer.SetClipRect(300, 200, 100, 100);
  rasterizer.ConfigurePlainZ();
  // These are 28.4 positions, so the triangle runs from pixel -62.5 to 1000 and covers the whole
  // clipped corner. Its a, b, c order is the winding that draws, as SlotsKeepTheVertexOrder shows.
  const swr::Vertex a = MakeVertex(-1000, -1000);
  const swr::Vertex b = MakeVertex(-1000, 16000);
  const swr::Vertex c = MakeVertex(16000, -1000);
  rasterizer.DrawTriangle(a, b, c);
  // This line runs from pixel (300, 200) to (400, 300), so most of its steps fall outside the
  // buffers. The point lands at pixel (312.5, 206.25).
  rasterizer.DrawLine(MakeVertex(4800, 3200), MakeVertex(6400, 4800));
  rasterizer.DrawPoint(MakeVertex(5000, 3300));
  EXPECT_TRUE(canvas.GuardsIntact());
  // Pixel (319, 239) is inside both the triangle and the clip. Pixel (299, 239) is one column left
  // of the clip, so it keeps its cleared 0.
  EXPECT_EQ(canvas.Color(319, 239), 0xFFFF);
  EXPECT_EQ(canvas.Color(299, 239), 0);
}

// A rasterizer that was never configured has 0 varyings and defaults to subdivide 1 with minimum
// area 0. Calls through the IRasterizer interface then write nothing.
TEST(RasterizerObject, AnUnconfiguredRasterizerDrawsNothing) {
  RasterRig rig(8, 8);
  swr::IRasterizer& r = rig.rasterizer;
  EXPECT_EQ(r.GetVaryingCount(), 0);
  EXPECT_EQ(rig.rasterizer.subdivide, 1);
  EXPECT_EQ(rig.rasterizer.subdivideMinArea, 0);
  r.DrawTriangle(MakeVertex(0, 0), MakeVertex(0, 128), MakeVertex(128, 0));
  r.DrawLine(MakeVertex(0, 0), MakeVertex(64, 64));
  r.DrawPoint(MakeVertex(16, 16));
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) ASSERT_EQ(rig.canvas.Color(x, y), 0);
}

// Every kind and depth mode, as the configuration table gives them.
TEST(RasterizerObject, ConfigurationTable) {
  using Point = RasterizerTemplateShaderBase::PointFunction;
  using Line = RasterizerTemplateShaderBase::LineFunction;
  using Triangle = RasterizerSubdivAffine::TriangleFunction;
  using B = RasterizerTemplateShaderBase;
  using S = RasterizerSubdivAffine;
  // Each row lists the derived and base configure methods, the varying count they must set and the
  // three draw functions they must install.
  struct Row {
    void (S::*configure)();
    void (B::*configureBase)();
    int32_t count;
    Point point;
    Line line;
    Triangle triangle;
  };
  // Rows go by variant = kind * 2 + depth flag, the same order VariantName and ConfigureVariant
  // use. The count adds 2 for texture u and v, 3 for colour and 1 for light, so TexColorLit gets 2
  // + 3 + 1 = 6.
  const Row rows[16] = {
      {&S::ConfigurePlain, &B::ConfigurePlain, 0, &B::DrawPointPlain, &B::DrawLinePlain,
       &S::DrawTrianglePlain},
      {&S::ConfigurePlainZ, &B::ConfigurePlainZ, 0, &B::DrawPointPlainZ, &B::DrawLinePlainZ,
       &S::DrawTrianglePlainZ},
      {&S::ConfigureLit, &B::ConfigureLit, 1, &B::DrawPointLit, &B::DrawLineLit,
       &S::DrawTriangleLit},
      {&S::ConfigureLitZ, &B::ConfigureLitZ, 1, &B::DrawPointLitZ, &B::DrawLineLitZ,
       &S::DrawTriangleLitZ},
      {&S::ConfigureColor, &B::ConfigureColor, 3, &B::DrawPointColor, &B::DrawLineColor,
       &S::DrawTriangleColor},
      {&S::ConfigureColorZ, &B::ConfigureColorZ, 3, &B::DrawPointColorZ, &B::DrawLineColorZ,
       &S::DrawTriangleColorZ},
      {&S::ConfigureColorLit, &B::ConfigureColorLit, 4, &B::DrawPointColorLit, &B::DrawLineColorLit,
       &S::DrawTriangleColorLit},
      {&S::ConfigureColorLitZ, &B::ConfigureColorLitZ, 4, &B::DrawPointColorLitZ,
       &B::DrawLineColorLitZ, &S::DrawTriangleColorLitZ},
      {&S::ConfigureTex, &B::ConfigureTex, 2, &B::DrawPointTex, &B::DrawLineTex,
       &S::DrawTriangleTex},
      {&S::ConfigureTexZ, &B::ConfigureTexZ, 2, &B::DrawPointTexZ, &B::DrawLineTexZ,
       &S::DrawTriangleTexZ},
      {&S::ConfigureTexLit, &B::ConfigureTexLit, 3, &B::DrawPointTexLit, &B::DrawLineTexLit,
       &S::DrawTriangleTexLit},
      {&S::ConfigureTexLitZ, &B::ConfigureTexLitZ, 3, &B::DrawPointTexLitZ, &B::DrawLineTexLitZ,
       &S::DrawTriangleTexLitZ},
      {&S::ConfigureTexColor, &B::ConfigureTexColor, 5, &B::DrawPointTexColor, &B::DrawLineTexColor,
       &S::DrawTriangleTexColor},
      {&S::ConfigureTexColorZ, &B::ConfigureTexColorZ, 5, &B::DrawPointTexColorZ,
       &B::DrawLineTexColorZ, &S::DrawTriangleTexColorZ},
      {&S::ConfigureTexColorLit, &B::ConfigureTexColorLit, 6, &B::DrawPointTexColorLit,
       &B::DrawLineTexColorLit, &S::DrawTriangleTexColorLit},
      {&S::ConfigureTexColorLitZ, &B::ConfigureTexColorLitZ, 6, &B::DrawPointTexColorLitZ,
       &B::DrawLineTexColorLitZ, &S::DrawTriangleTexColorLitZ},
  };
  for (int variant = 0; variant < 16; ++variant) {
    const Row& row = rows[variant];
    // For example, variant 11 gives kind 5 (TexLit), and its odd variant number makes it the
    // depth-tested one.
    const auto kind = static_cast<ShaderKind>(variant / 2);
    RasterRig rig(4, 4);
    (rig.rasterizer.*row.configure)();
    // The count must agree in four places: the configured object, VaryingCount, and both views of
    // VaryingCountTable.
    EXPECT_EQ(rig.rasterizer.GetVaryingCount(), row.count) << variant;
    EXPECT_EQ(swr::VaryingCount(kind), row.count) << variant;
    EXPECT_EQ(swr::VaryingCountTable.byKind[variant / 2], row.count) << variant;
    EXPECT_EQ(swr::VaryingCountTable.byVariant[variant], row.count) << variant;
    EXPECT_TRUE(rig.rasterizer.drawPoint == row.point) << variant;
    EXPECT_TRUE(rig.rasterizer.drawLine == row.line) << variant;
    EXPECT_TRUE(rig.rasterizer.drawTriangle == row.triangle) << variant;

    // The base's operations leave the triangle slot alone.
    RasterRig base(4, 4);
    (static_cast<B&>(base.rasterizer).*row.configureBase)();
    // A base configure sets the count and the point and line slots, but its triangle slot stays
    // null. Only the derived configure, or Configure, fills that slot.
    EXPECT_EQ(base.rasterizer.varyingCount, row.count) << variant;
    EXPECT_TRUE(base.rasterizer.drawPoint == row.point) << variant;
    EXPECT_TRUE(base.rasterizer.drawLine == row.line) << variant;
    EXPECT_TRUE(base.rasterizer.drawTriangle == nullptr) << variant;

    RasterRig byKind(4, 4);
    // Choosing by kind and depth flag must install the same triangle function as the named method
    // does.
    byKind.rasterizer.Configure(kind, variant % 2 == 1);
    EXPECT_TRUE(byKind.rasterizer.drawTriangle == row.triangle) << variant;
  }
}

// The dispatch slots hand the vertices over in the order received: a
// triangle given clockwise draws nothing, and a line draws from a to b.
TEST(RasterizerObject, SlotsKeepTheVertexOrder) {
  RasterRig rig(8, 8);
  rig.rasterizer.ConfigurePlain();
  const swr::Vertex a = MakeVertex(0, 0);
  const swr::Vertex b = MakeVertex(0, 128);
  const swr::Vertex c = MakeVertex(128, 0);
  // The order a, c, b has the opposite winding, so it draws nothing. The same three vertices in
  // the order a, b, c then fill pixel (0, 0).
  rig.rasterizer.DrawTriangle(a, c, b);
  EXPECT_EQ(rig.canvas.Color(0, 0), 0);
  rig.rasterizer.DrawTriangle(a, b, c);
  EXPECT_EQ(rig.canvas.Color(0, 0), 0xFFFF);

  rig.canvas.Clear(0, 0xFFFF);
  // The line walks from pixel 0 to pixel 3 of row 0. It leaves its first pixel unwritten and
  // writes its last one.
  rig.rasterizer.DrawLine(MakeVertex(0, 0), MakeVertex(48, 0));
  EXPECT_EQ(rig.canvas.Color(0, 0), 0);
  EXPECT_EQ(rig.canvas.Color(3, 0), 0xFFFF);
}

// With w differing between the vertices the two paths give different u; the
// subdivided one is taken from subdivideMinArea = D on, and never with
// subdivide cleared.
TEST(RasterizerObject, SubdivideAndItsMinimumAreaChooseThePath) {
  // Each texel holds its own index (row * 64 + column), so each drawn colour shows which texel was
  // read.
  const std::vector<uint16_t> texture = [] {
    std::vector<uint16_t> t(64 * 64);
    for (int i = 0; i < 64 * 64; ++i) t[static_cast<size_t>(i)] = static_cast<uint16_t>(i);
    return t;
  }();
  // Vertex p0 has w = 1.0 and the other two have 8.0. Without this difference the two paths would
  // give the same picture, and the test could not tell which one ran.
  const swr::Vertex p0 = MakeVertex(0, 0, 0, {0, 0}, kOne);
  const swr::Vertex p1 = MakeVertex(0, 16 * 32, 0, {0, kOne / 2}, 8 * kOne);
  const swr::Vertex p2 = MakeVertex(16 * 32, 0, 0, {kOne / 2, 0}, 8 * kOne);
  // The legs are 512 in 28.4 units, so area = 512 * 512 = 262144. That is the largest
  // subdivideMinArea that still takes the subdivided path for this triangle.
  const int32_t area = 2 * 16 * 32 * 16 * 32 / 2 * 2 / 2;  // (32 * 16)^2
  auto draw = [&](uint8_t subdivide, int32_t minArea) {
    RasterRig rig(32, 32);
    rig.canvas.BindTexture(texture, 64, 64);
    rig.rasterizer.ConfigureTex();
    rig.rasterizer.subdivide = subdivide;
    rig.rasterizer.subdivideMinArea = minArea;
    rig.rasterizer.DrawTriangle(p0, p1, p2);
    std::vector<uint16_t> pixels;
    for (int32_t y = 0; y < 32; ++y)
      for (int32_t x = 0; x < 32; ++x) pixels.push_back(rig.canvas.Color(x, y));
    return pixels;
  };
  const std::vector<uint16_t> affine = draw(0, 0);
  const std::vector<uint16_t> subdivided = draw(1, 0);
  // The two paths must differ, or the comparisons below could not show which path was taken.
  ASSERT_NE(affine, subdivided);
  // A minimum equal to the area still subdivides, and one unit more falls back to the affine
  // result.
  EXPECT_EQ(draw(1, area), subdivided);
  EXPECT_EQ(draw(1, area + 1), affine);
  // With subdivide cleared, even the lowest minimum keeps the affine path.
  EXPECT_EQ(draw(0, INT32_MIN), affine);
}

}  // namespace
