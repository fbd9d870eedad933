// Clipping in clip space: the cases by plane, vertices exactly on planes, the
// longest polygon, agreement with a clipper in real arithmetic, and a grid
// through the near and side planes drawn without a pixel twice or a crack.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "handheld/graphics/fixed_gl/geometry_pipeline.h"
#include "handheld/graphics/fixed_gl/projection_matrix.h"
#include "tests/fixed_gl/front_end_rig.h"

namespace fixed_gl_test {
namespace {

using swr::GeometryPipeline;

constexpr int32_t kHalf = kOne / 2;

// A point of clip space with w = 1.0: coordinate `axis` set to `value`, the
// other two to a and b in order.
swr::Vertex OnAxis(int axis, int32_t value, int32_t a, int32_t b) {
  int32_t c[3];
  c[axis] = value;
  c[(axis + 1) % 3] = a;
  c[(axis + 2) % 3] = b;
  return ClipVertex(c[0], c[1], c[2], kOne);
}

// Twice the signed area of a triangle of slots across `axis`.
int64_t AreaAcross(const GeometryPipeline& p, const int32_t* entries, int axis) {
  int64_t a[3], b[3];
  for (int k = 0; k < 3; ++k) {
    const swr::Vertex& v = p.slots[entries[k]];
    const int32_t c[3] = {v.x, v.y, static_cast<int32_t>(v.z)};
    a[k] = c[(axis + 1) % 3];
    b[k] = c[(axis + 2) % 3];
  }
  return (a[1] - a[0]) * (b[2] - b[0]) - (a[2] - a[0]) * (b[1] - b[0]);
}

TEST(ClipTriangles, CutsEachPlaneAsThePolygonRule) {
  struct Case {
    const char* name;
    int32_t outside;    // vertices strictly outside the plane
    int32_t triangles;  // triangles that survive
  };
  const Case cases[] = {{"one out", 1, 2}, {"two out", 2, 1}, {"all out", 3, 0}};
  for (int plane = 0; plane < 6; ++plane) {
    const int axis = plane / 2;
    const int32_t side = plane % 2 == 0 ? 1 : -1;  // the plane at +w or -w
    for (const Case& c : cases) {
      PipelineRig rig;
      const int32_t in = side * kHalf, out = side * 2 * kOne;
      const int32_t along[3][2] = {{-kHalf, -kHalf}, {kHalf, -kHalf}, {0, kHalf}};
      for (int v = 0; v < 3; ++v)
        *rig.pipeline->AllocVertex() =
            OnAxis(axis, v < c.outside ? out : in, along[v][0], along[v][1]);
      rig.Fill({}, {0, 1, 2});
      rig.pipeline->ClipTriangles();
      GeometryPipeline& p = *rig.pipeline;
      EXPECT_EQ(p.indexCount, 3 * std::max(c.triangles, 1)) << plane << " " << c.name;
      if (c.triangles == 0) {
        EXPECT_EQ(p.indexList[0], -1) << plane;
        EXPECT_EQ(p.indexList[2], -1) << plane;
        continue;
      }
      // Every surviving vertex lies inside the plane (on it, within a unit).
      for (int32_t k = 0; k < p.indexCount; ++k) {
        const swr::Vertex& v = p.slots[p.indexList[k]];
        const int32_t coordinate[3] = {v.x, v.y, static_cast<int32_t>(v.z)};
        EXPECT_LE(side * coordinate[axis], v.w + 1) << plane << " " << c.name;
      }
      // The fan keeps the winding of its triangle.
      for (int32_t start = 0; start < p.indexCount; start += 3)
        EXPECT_GT(AreaAcross(p, p.indexList + start, axis), 0) << plane << " " << c.name;
    }
  }
}

TEST(ClipTriangles, LeavesABatchInsideUntouchedAndRewritesTheRest) {
  PipelineRig rig;
  rig.Fill(
      {ClipVertex(0, 0, 0, kOne), ClipVertex(kHalf, 0, 0, kOne), ClipVertex(0, kHalf, 0, kOne)},
      {0, 1, 2, 2, 1, 0});
  rig.pipeline->ClipTriangles();
  EXPECT_EQ(rig.pipeline->indexCount, 6);
  EXPECT_EQ(rig.pipeline->slotCount, 3);
  EXPECT_EQ(rig.pipeline->indexList[3], 2);

  // One slot outside puts its planes in the batch code: the triangle inside
  // goes through them and keeps its own three slots.
  PipelineRig mixed;
  mixed.Fill({ClipVertex(0, 0, 0, kOne), ClipVertex(kHalf, 0, 0, kOne),
              ClipVertex(0, kHalf, 0, kOne), ClipVertex(3 * kOne, 0, 0, kOne)},
             {0, 1, 2});
  mixed.pipeline->ClipTriangles();
  EXPECT_EQ(mixed.pipeline->indexCount, 3);
  EXPECT_EQ(mixed.pipeline->slotCount, 4);
  EXPECT_EQ(mixed.pipeline->indexList[0], 0);
  EXPECT_EQ(mixed.pipeline->indexList[2], 2);
}

TEST(ClipTriangles, KeepsVerticesExactlyOnAPlaneWithZeroAreaCopies) {
  PipelineRig rig;
  // Vertex 0 on x = w; vertex 3 outside puts the plane in the batch code.
  rig.Fill({ClipVertex(kOne, 0, 0, kOne), ClipVertex(0, kHalf, 0, kOne),
            ClipVertex(0, -kHalf, 0, kOne), ClipVertex(2 * kOne, 0, 0, kOne)},
           {0, 1, 2});
  rig.pipeline->ClipTriangles();
  GeometryPipeline& p = *rig.pipeline;
  // Vertex 0 stays, with a copy at t = 0 and one at t = 1.0 up to error.
  EXPECT_EQ(p.slotCount, 6);
  EXPECT_EQ(p.indexCount, 3 * 3);
  EXPECT_EQ(p.slots[4].x, kOne);  // the copy from vertex 0 toward vertex 1
  EXPECT_NEAR(p.slots[5].x, kOne, 2);
  EXPECT_NEAR(p.slots[5].y, 0, 2);
}

// Distances of a few 16.16 units, where the reciprocal under the clip
// parameter has no mantissa bits to work with: each new vertex must still
// lie on its edge, between the two ends, never past them (a vertex beyond
// the inside end may have a negative w and project anywhere).
TEST(ClipTriangles, NewVerticesStayOnTheirEdgeForDistancesOfAFewUnits) {
  for (int32_t dp = -8; dp <= 8; ++dp) {
    for (int32_t dc = -8; dc <= 8; ++dc) {
      if ((dp > 0) == (dc > 0)) continue;  // no crossing
      PipelineRig rig;
      // Plane 0 (x <= w) at distances dp and dc; the far end four times
      // deeper so that a parameter outside [0, 1] shows in w.
      const swr::Vertex previous = ClipVertex(kOne - dp, kHalf, 0, kOne, {0, kOne});
      const swr::Vertex current = ClipVertex(4 * kOne - dc, -kHalf, kOne, 4 * kOne, {kOne, 0});
      rig.Fill({previous, current, ClipVertex(-kHalf, 0, 0, kOne), ClipVertex(3 * kOne, 0, 0, kOne)},
               {0, 1, 2});
      rig.recorder.varyingCount = 2;
      GeometryPipeline& p = *rig.pipeline;
      p.ClipTriangles();
      ASSERT_GT(p.slotCount, 4) << dp << " " << dc;
      for (int32_t s = 4; s < p.slotCount; ++s) {
        const swr::Vertex& v = p.slots[s];
        SCOPED_TRACE(::testing::Message() << "dp " << dp << " dc " << dc << " slot " << s);
        EXPECT_GE(v.w, kOne);
        EXPECT_LE(v.w, 4 * kOne);
        EXPECT_GE(v.y, -kHalf);
        EXPECT_LE(v.y, kHalf);
        for (int k = 0; k < 2; ++k) {
          EXPECT_GE(v.varying[k], 0);
          EXPECT_LE(v.varying[k], kOne);
        }
      }
    }
  }
}

// The slot a clipped edge makes carries every varying of the kind drawn,
// each where the position is: halfway along the edge.
TEST(ClipTriangles, NewVerticesInterpolateEveryVaryingOfTheKind) {
  for (int32_t varyings = 0; varyings <= 8; ++varyings) {
    PipelineRig rig;
    rig.recorder.varyingCount = varyings;
    const auto inside = {kOne, 2 * kOne, 3 * kOne, 4 * kOne, 5 * kOne, 6 * kOne, 7 * kOne, 8 * kOne};
    const auto outside = {3 * kOne, 6 * kOne, 9 * kOne, 12 * kOne, 15 * kOne, 18 * kOne, 21 * kOne, 24 * kOne};
    // Vertex 1 lies as far outside x = w as the others lie inside, so both
    // new vertices sit halfway, where varying k is 2 (k + 1).
    rig.Fill({ClipVertex(0, 0, 0, kOne, inside), ClipVertex(2 * kOne, kHalf, 0, kOne, outside),
              ClipVertex(0, kOne, 0, kOne, inside)},
             {0, 1, 2});
    GeometryPipeline& p = *rig.pipeline;
    p.ClipTriangles();
    ASSERT_EQ(p.slotCount, 5) << varyings;
    for (int32_t s = 3; s < 5; ++s) {
      EXPECT_NEAR(p.slots[s].x, kOne, 2) << varyings;
      for (int32_t k = 0; k < varyings; ++k)
        EXPECT_NEAR(p.slots[s].varying[k], 2 * (k + 1) * kOne, 16)
            << varyings << " varying " << k << " slot " << s;
    }
  }
}

TEST(ClipTriangles, HoldsAPolygonOfFifteenVertices) {
  // Every plane visited (slots 3 and 4 lie outside all six); the triangle
  // has two vertices on three planes and one on two, and each plane through
  // a vertex keeps it with a copy from each of its edges: 15 vertices in
  // all, past 12 + 1 working slots, and the longest fan the list holds.
  PipelineRig rig;
  rig.Fill({ClipVertex(kOne, kOne, kOne, kOne), ClipVertex(-kHalf, -kOne, -kOne, kOne),
            ClipVertex(-kOne, -kOne, -kOne, kOne), ClipVertex(3 * kOne, 3 * kOne, 3 * kOne, kOne),
            ClipVertex(-3 * kOne, -3 * kOne, -3 * kOne, kOne)},
           {0, 1, 2});
  rig.pipeline->ClipTriangles();
  GeometryPipeline& p = *rig.pipeline;
  EXPECT_EQ(p.indexCount, 3 + GeometryPipeline::kMaxFanEntries);  // a fan of 13 triangles
  for (int32_t k = 0; k < p.indexCount; ++k) {
    const swr::Vertex& v = p.slots[p.indexList[k]];
    for (int32_t c : {v.x, v.y, static_cast<int32_t>(v.z)}) EXPECT_LE(std::abs(c), v.w + 2);
  }
  p.ProjectVertices();
  p.FlushTriangles();
}

// Sutherland-Hodgman in real arithmetic with the same rules.
struct RealVertex {
  double c[4];  // x, y, z, w
};

double RealDistance(const RealVertex& v, int plane) {
  const double coordinate = v.c[plane / 2];
  return plane % 2 == 0 ? v.c[3] - coordinate : v.c[3] + coordinate;
}

std::vector<RealVertex> RealClip(std::vector<RealVertex> polygon, uint32_t planes) {
  for (int plane = 0; plane < 6 && polygon.size() >= 3; ++plane) {
    if ((planes & (1u << plane)) == 0) continue;
    std::vector<RealVertex> out;
    for (size_t e = 0; e < polygon.size(); ++e) {
      const RealVertex& p = polygon[e];
      const RealVertex& c = polygon[(e + 1) % polygon.size()];
      const double dp = RealDistance(p, plane), dc = RealDistance(c, plane);
      if (dp >= 0) out.push_back(p);
      if ((dp > 0) != (dc > 0)) {
        const double t = dp / (dp - dc);
        RealVertex made;
        for (int i = 0; i < 4; ++i) made.c[i] = p.c[i] + t * (c.c[i] - p.c[i]);
        out.push_back(made);
      }
    }
    polygon = out;
  }
  return polygon.size() >= 3 ? polygon : std::vector<RealVertex>{};
}

double Area(const std::vector<RealVertex>& polygon) {
  double area = 0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const RealVertex& a = polygon[i];
    const RealVertex& b = polygon[(i + 1) % polygon.size()];
    area += a.c[0] / a.c[3] * b.c[1] / b.c[3] - b.c[0] / b.c[3] * a.c[1] / a.c[3];
  }
  return std::fabs(area) / 2;
}

// The screen point of a clip-space vertex on a 320 x 240 viewport, in pixels,
// with the depth in the same scale.
void Screen(const double c[4], double out[3]) {
  out[0] = 160 + 160 * c[0] / c[3];
  out[1] = 120 - 120 * c[1] / c[3];
  out[2] = 160 * c[2] / c[3];
}

double NearestDistance(const double point[3], const std::vector<RealVertex>& polygon) {
  double nearest = 1e30;
  for (const RealVertex& v : polygon) {
    double s[3];
    Screen(v.c, s);
    nearest = std::min(nearest, std::hypot(point[0] - s[0], point[1] - s[1], point[2] - s[2]));
  }
  return nearest;
}

TEST(ClipTriangles, AgreeWithRealArithmeticWithinAPixel) {
  std::mt19937 random(43);
  std::uniform_int_distribution<int32_t> coordinate(-3 * kOne, 3 * kOne);
  std::uniform_int_distribution<int32_t> depth(kOne / 16, 3 * kOne);
  int clipped = 0;
  for (int round = 0; round < 3000; ++round) {
    PipelineRig rig;
    std::vector<RealVertex> triangle;
    for (int v = 0; v < 3; ++v) {
      // Now and then a vertex behind the eye (w < 0).
      const int32_t w = round % 7 == 0 && v == 0 ? -depth(random) : depth(random);
      const int32_t x = coordinate(random), y = coordinate(random), z = coordinate(random) / 2;
      const swr::Vertex s = ClipVertex(x, y, z, w);
      *rig.pipeline->AllocVertex() = s;
      triangle.push_back(
          {{s.x / 65536.0, s.y / 65536.0, static_cast<int32_t>(s.z) / 65536.0, s.w / 65536.0}});
    }
    uint32_t planes = 0;
    for (const RealVertex& v : triangle)
      for (int plane = 0; plane < 6; ++plane)
        if (RealDistance(v, plane) < 0) planes |= 1u << plane;
    rig.Fill({}, {0, 1, 2});
    GeometryPipeline& p = *rig.pipeline;
    p.ClipTriangles();
    const std::vector<RealVertex> real = RealClip(triangle, planes);
    if (p.indexList[0] < 0) {
      EXPECT_LT(Area(real), 1e-4) << round;
      continue;
    }
    ASSERT_FALSE(real.empty()) << round;
    clipped += planes != 0;
    // Every vertex of the fan within a pixel of the real polygon's, and back.
    // The clip parameter keeps about 16 bits of a long edge, so a new vertex
    // may lie some thousandths of a unit off in clip space: a pixel at w =
    // 0.6, more on the screen as w shrinks.
    std::vector<RealVertex> fixed;
    for (int32_t k = 0; k < p.indexCount; ++k) {
      const swr::Vertex& v = p.slots[p.indexList[k]];
      fixed.push_back(
          {{v.x / 65536.0, v.y / 65536.0, static_cast<int32_t>(v.z) / 65536.0, v.w / 65536.0}});
    }
    for (const RealVertex& v : fixed) {
      double s[3];
      Screen(v.c, s);
      ASSERT_LT(NearestDistance(s, real), std::max(1.0, 0.6 / v.c[3])) << round;
    }
    for (const RealVertex& v : real) {
      double s[3];
      Screen(v.c, s);
      ASSERT_LT(NearestDistance(s, fixed), std::max(1.0, 0.6 / v.c[3])) << round;
    }
  }
  EXPECT_GT(clipped, 2000);
}

TEST(ClipLines, CutsByTheLargerParameterAndDropsWhatIsLeftOfNothing) {
  PipelineRig rig;
  GeometryPipeline& p = *rig.pipeline;
  p.primitiveMode = swr::kLineMode;
  // Line 0: from (-1, -1) inside to (3, 2), which x = w cuts half of the
  // way back and y = w a third: the larger cut ends it at (1, 0.5).
  // Line 1: from (-2, 0) to (3, 0), both ends outside: cuts 1/5 + 2/5 < 1.
  // Line 2: from (3, 0) to (0, 3), past the corner: cuts 2/3 + 2/3 >= 1.
  rig.Fill({ClipVertex(-kOne, -kOne, 0, kOne), ClipVertex(3 * kOne, 2 * kOne, 0, kOne),
            ClipVertex(-2 * kOne, 0, 0, kOne), ClipVertex(3 * kOne, 0, 0, kOne),
            ClipVertex(3 * kOne, 0, 0, kOne), ClipVertex(0, 3 * kOne, 0, kOne)},
           {0, 1, 2, 3, 4, 5});
  p.ClipLines();
  ASSERT_GE(p.indexList[1], 0);
  const swr::Vertex& end = p.slots[p.indexList[1]];
  EXPECT_NEAR(end.x, kOne, 4);
  EXPECT_NEAR(end.y, kHalf, 4);
  EXPECT_EQ(p.indexList[0], 0);  // inside: kept as it was
  EXPECT_NEAR(p.slots[p.indexList[2]].x, -kOne, 4);
  EXPECT_NEAR(p.slots[p.indexList[3]].x, kOne, 4);
  EXPECT_EQ(p.indexList[4], -1);
  EXPECT_EQ(p.indexList[5], -1);
}

TEST(ClipPoints, DropsPointsOutsideAndKeepsTheRest) {
  PipelineRig rig;
  rig.Fill({ClipVertex(0, 0, 0, kOne), ClipVertex(0, 0, 2 * kOne, kOne),
            ClipVertex(kOne, -kOne, -kOne, kOne)},
           {0, 1, 2});
  rig.pipeline->ClipPoints();
  const std::vector<int32_t> kept(rig.pipeline->indexList, rig.pipeline->indexList + 3);
  EXPECT_EQ(kept, (std::vector<int32_t>{0, -1, 2}));
}

// Draws each triangle it is handed alone into a scratch canvas with the real
// rasterizer and counts, per pixel, how many triangles covered it.
class CoverageCounter : public swr::IRasterizer {
 public:
  CoverageCounter(int32_t width, int32_t height)
      : counts(width * height, 0), canvas_(width, height), rasterizer_(canvas_.state) {
    rasterizer_.SetClipRect(0, 0, width, height);
    rasterizer_.Configure(swr::ShaderKind::Plain, false);
  }
  int32_t GetVaryingCount() const override { return 0; }
  void SetClipRect(int32_t, int32_t, int32_t, int32_t) override {}
  void DrawTriangle(const swr::Vertex& a, const swr::Vertex& b, const swr::Vertex& c) override {
    rasterizer_.DrawTriangle(a, b, c);
    for (int32_t y = 0; y < canvas_.height(); ++y)
      for (int32_t x = 0; x < canvas_.width(); ++x)
        if (canvas_.Color(x, y) != 0) {
          ++counts[y * canvas_.width() + x];
          canvas_.SetColor(x, y, 0);
        }
  }
  void DrawLine(const swr::Vertex&, const swr::Vertex&) override {}
  void DrawPoint(const swr::Vertex&) override {}

  std::vector<int32_t> counts;

 private:
  swr_test::RasterCanvas canvas_;
  swr::RasterizerSubdivAffine rasterizer_;
};

TEST(ClipTriangles, AGridThroughTheNearAndSidePlanesCoversEachPixelOnce) {
  constexpr int32_t kWidth = 96, kHeight = 72;
  CoverageCounter counter(kWidth, kHeight);
  swr::FixedMatrix combined = swr::MakePerspective(60 * kOne, 4 * kOne / 3, kOne / 10, 100 * kOne);
  int32_t light[3] = {};
  auto pipeline = std::make_unique<GeometryPipeline>(&counter, &combined, light);
  pipeline->SetViewport(0, 0, kWidth, kHeight);
  pipeline->SetCullMode(0);
  pipeline->UseShaderPlain();
  // The plane z = -0.1 + 2x: its right half is nearer than the near plane or
  // behind the eye, and it reaches far past the top and bottom of the view.
  constexpr int kColumns = 10, kRows = 12;
  std::vector<swr::InputVertex> grid;
  for (int j = 0; j <= kRows; ++j)
    for (int i = 0; i <= kColumns; ++i) {
      const double x = -4.0 + 5.0 * i / kColumns, y = -3.0 + 6.0 * j / kRows;
      grid.push_back(Input(static_cast<int32_t>(x * kOne), static_cast<int32_t>(y * kOne),
                           static_cast<int32_t>((-0.1 + 2 * x) * kOne)));
    }
  pipeline->SetArray(0, sizeof(swr::InputVertex), grid.data());
  for (int j = 0; j < kRows; ++j)
    for (int i = 0; i < kColumns; ++i) {
      const int32_t a = j * (kColumns + 1) + i, b = a + 1, c = a + kColumns + 1, d = c + 1;
      const int32_t first[3] = {a, b, d}, second[3] = {a, d, c};
      pipeline->DrawTriangles(3, first);
      pipeline->DrawTriangles(3, second);
    }
  int32_t covered = 0;
  for (int32_t y = 0; y < kHeight; ++y) {
    int32_t runs = 0;
    for (int32_t x = 0; x < kWidth; ++x) {
      const int32_t count = counter.counts[y * kWidth + x];
      ASSERT_LE(count, 1) << x << ", " << y;
      covered += count;
      if (count == 1 && (x == 0 || counter.counts[y * kWidth + x - 1] == 0)) ++runs;
    }
    // Without a crack each row is one run, ending at the middle column
    // where the plane meets the near plane.
    EXPECT_EQ(runs, 1) << "row " << y;
    EXPECT_EQ(counter.counts[y * kWidth + kWidth / 2 - 2], 1) << "row " << y;
    EXPECT_EQ(counter.counts[y * kWidth + kWidth / 2 + 2], 0) << "row " << y;
  }
  EXPECT_GT(covered, kWidth * kHeight / 4);
}

}  // namespace
}  // namespace fixed_gl_test
