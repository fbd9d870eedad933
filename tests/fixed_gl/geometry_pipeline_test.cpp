// The pipeline's batches: thresholds and flushes, the projection to the
// screen, the winding cull and the order triangles are handed over in.
#include "handheld/graphics/fixed_gl/geometry_pipeline.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "handheld/graphics/fixed_gl/vertex_processors.h"
#include "tests/fixed_gl/front_end_rig.h"

namespace fixed_gl_test {
namespace {

using swr::GeometryPipeline;

TEST(GeometryPipeline, AddIndexFlushesAtEachModesThreshold) {
  struct Mode {
    int32_t mode;
    int32_t threshold;
  };
  for (const Mode& m :
       {Mode{swr::kTriangleMode, 96}, Mode{swr::kLineMode, 64}, Mode{swr::kPointMode, 32}}) {
    PipelineRig rig;
    GeometryPipeline& p = *rig.pipeline;
    p.primitiveMode = m.mode;
    rig.Fill({ClipVertex(0, 0, 0, kOne)}, {});
    for (int32_t i = 1; i < m.threshold; ++i) ASSERT_FALSE(p.AddIndex(0)) << m.mode << " " << i;
    EXPECT_EQ(p.indexCount, m.threshold - 1);
    EXPECT_TRUE(p.AddIndex(0)) << m.mode;
    EXPECT_EQ(p.indexCount, 0);
    EXPECT_EQ(p.slotCount, 0);
  }
  // Lines and points are not culled: every one drawn.
  PipelineRig points;
  points.pipeline->primitiveMode = swr::kPointMode;
  points.Fill({ClipVertex(0, 0, 0, kOne)}, {});
  for (int i = 0; i < 32; ++i) points.pipeline->AddIndex(0);
  EXPECT_EQ(points.recorder.points.size(), 32u);
}

TEST(GeometryPipeline, ABatchPastTheThresholdFlushesInsideAndAtTheEnd) {
  PipelineRig rig;
  GeometryPipeline& p = *rig.pipeline;
  p.SetViewport(0, 0, 320, 240);
  p.SetCullMode(0);
  std::vector<swr::InputVertex> inputs;
  for (int32_t i = 0; i < 99; ++i) {
    const int32_t x = (i % 3) * kOne / 4, y = (i % 3 == 2 ? kOne / 4 : 0);
    inputs.push_back(Input(x - kOne / 2, y - kOne / 2, 0));
  }
  rig.SetInputs(inputs);
  std::vector<int32_t> indices(99);
  std::iota(indices.begin(), indices.end(), 0);
  p.UseShaderPlain();
  p.DrawTriangles(99, indices.data());
  ASSERT_EQ(rig.recorder.triangles.size(), 33u);
  // 32 triangles over slots 0..95, then the 33rd from slot 0 again.
  EXPECT_EQ(rig.recorder.triangles[31].slots[2], 95);
  const int32_t* last = rig.recorder.triangles[32].slots;
  EXPECT_EQ(std::min({last[0], last[1], last[2]}), 0);
  EXPECT_EQ(std::max({last[0], last[1], last[2]}), 2);
  EXPECT_EQ(p.slotCount, 0);
  EXPECT_EQ(p.indexCount, 0);
}

TEST(GeometryPipeline, EntryPointsSetTheModeAndNeedAProcessor) {
  PipelineRig rig;
  GeometryPipeline& p = *rig.pipeline;
  const int32_t indices[3] = {0, 1, 2};
  p.DrawPoints(3, indices);
  EXPECT_EQ(p.primitiveMode, swr::kPointMode);
  EXPECT_EQ(p.slotCount, 0);  // no processor: nothing shaded
  p.Flush();
  EXPECT_TRUE(rig.recorder.points.empty());

  rig.SetInputs({Input(0, 0, 0), Input(kOne / 4, 0, 0), Input(0, kOne / 4, 0)});
  p.UseShader(swr::ShaderKind::Color);
  p.DrawLines(3, indices);  // one line, the third index left over
  EXPECT_EQ(p.primitiveMode, swr::kLineMode);
  EXPECT_EQ(rig.recorder.lines.size(), 1u);
  p.DrawPoints(3, indices);
  EXPECT_EQ(rig.recorder.points.size(), 3u);
}

TEST(GeometryPipeline, ProjectsToTheViewportInTwentyEightFour) {
  PipelineRig rig;
  GeometryPipeline& p = *rig.pipeline;
  p.SetCullMode(0);
  // Before any viewport every vertex lands on (0, 0).
  rig.Fill({ClipVertex(-kOne, kOne, 0, kOne), ClipVertex(kOne / 2, kOne / 3, 0, kOne),
            ClipVertex(0, -kOne, 0, kOne)},
           {0, 1, 2});
  p.FlushTriangles();
  ASSERT_EQ(rig.recorder.triangles.size(), 1u);
  EXPECT_EQ(rig.recorder.triangles[0].a.x, 0);
  EXPECT_EQ(rig.recorder.triangles[0].c.y, 0);

  rig.recorder.triangles.clear();
  p.SetViewport(10, 20, 100, 50);
  rig.Fill({ClipVertex(-kOne, kOne, 0, kOne), ClipVertex(kOne, -kOne, -kOne, kOne),
            ClipVertex(0, 0, kOne, 2 * kOne), ClipVertex(0, 0, 0, 0)},
           {0, 1, 2, 3, 3, 3});
  p.ProjectVertices();
  const swr::Vertex* s = p.slots;
  EXPECT_EQ(s[0].x, 16 * 10);  // left edge
  EXPECT_EQ(s[0].y, 16 * 20);  // top edge
  EXPECT_EQ(s[0].z, 0x1FFFFFFFu);
  EXPECT_EQ(s[1].x, 16 * 110);
  EXPECT_EQ(s[1].y, 16 * 70);
  EXPECT_EQ(s[1].z, 0u);  // the near plane
  EXPECT_EQ(s[2].x, 16 * 60);
  EXPECT_EQ(s[2].z, 0x1FFFFFFFu + 0x1FFFFFFFu / 2);
  EXPECT_EQ(s[2].w, 2 * kOne);  // w stays
  // w = 0 (after clipping only the origin): the viewport's centre.
  EXPECT_EQ(s[3].x, 16 * 60);
  EXPECT_EQ(s[3].y, 16 * 45);
  EXPECT_EQ(s[3].z, 0x1FFFFFFFu);
  EXPECT_EQ(0x1FFFFFFFu >> 16, 0x1FFFu);
}

TEST(GeometryPipeline, CullsByScreenWindingAndHandsOverCounterClockwise) {
  // In clip space (y up) a, b, c run counter-clockwise; so they do as seen
  // on the screen, where the winding D is positive.
  const swr::Vertex a = ClipVertex(-kOne / 2, -kOne / 2, 0, kOne);
  const swr::Vertex b = ClipVertex(kOne / 2, -kOne / 2, 0, kOne);
  const swr::Vertex c = ClipVertex(0, kOne / 2, 0, kOne);
  const swr::Vertex onLine = ClipVertex(kOne / 4, -kOne / 2, 0, kOne);
  struct Case {
    const char* name;
    swr::Vertex v0, v1, v2;
    int32_t cullMode;
    int32_t handedFirst;  // slot handed first, -1 when culled
  };
  const Case cases[] = {
      {"D > 0, mode 0", a, b, c, 0, 0},       {"D > 0, mode 1", a, b, c, 1, -1},
      {"D > 0, mode 2", a, b, c, 2, 0},       {"D < 0, mode 0", a, c, b, 0, 2},
      {"D < 0, mode 1", a, c, b, 1, 2},       {"D < 0, mode 2", a, c, b, 2, -1},
      {"D = 0, mode 0", a, onLine, b, 0, 2},  {"D = 0, mode 1", a, onLine, b, 1, 2},
      {"D = 0, mode 2", a, onLine, b, 2, -1},
  };
  for (const Case& k : cases) {
    PipelineRig rig;
    rig.pipeline->SetViewport(0, 0, 320, 240);
    rig.pipeline->SetCullMode(k.cullMode);
    rig.Fill({k.v0, k.v1, k.v2}, {0, 1, 2});
    rig.pipeline->FlushTriangles();
    if (k.handedFirst < 0) {
      EXPECT_TRUE(rig.recorder.triangles.empty()) << k.name;
      continue;
    }
    ASSERT_EQ(rig.recorder.triangles.size(), 1u) << k.name;
    const int32_t* slots = rig.recorder.triangles[0].slots;
    EXPECT_EQ(slots[0], k.handedFirst) << k.name;
    EXPECT_EQ(slots[1], 1) << k.name;
    EXPECT_EQ(slots[2], 2 - k.handedFirst) << k.name;
  }
}

TEST(GeometryPipeline, ProjectsEachUsedSlotOnceAndOnlyUsedSlots) {
  PipelineRig rig;
  GeometryPipeline& p = *rig.pipeline;
  p.SetViewport(0, 0, 320, 240);
  p.SetCullMode(0);
  // Slot 1 shared by two triangles; slot 4 used by no triangle.
  rig.Fill({ClipVertex(0, 0, 0, kOne), ClipVertex(kOne / 2, 0, 0, kOne),
            ClipVertex(0, kOne / 2, 0, kOne), ClipVertex(kOne / 2, kOne / 2, 0, kOne),
            ClipVertex(kOne / 8, kOne / 8, 0, kOne)},
           {0, 1, 2, 1, 3, 2});
  p.FlushTriangles();
  ASSERT_EQ(rig.recorder.triangles.size(), 2u);
  // Projected twice, slot 1 would have left the screen.
  EXPECT_EQ(p.slots[1].x, 16 * 240);
  EXPECT_EQ(p.slots[4].x, kOne / 8);  // still in clip space
  // Both triangles saw the same screen position for the shared slot.
  auto positionOf = [&](const RecordingRasterizer::Triangle& t, int32_t slot) {
    const swr::Vertex* v[3] = {&t.a, &t.b, &t.c};
    for (int i = 0; i < 3; ++i)
      if (t.slots[i] == slot) return v[i]->x;
    return -1;
  };
  EXPECT_EQ(positionOf(rig.recorder.triangles[0], 1), positionOf(rig.recorder.triangles[1], 1));
}

TEST(GeometryPipeline, FlushEmptiesTheBatchWhatEverHappened) {
  PipelineRig rig;
  GeometryPipeline& p = *rig.pipeline;
  p.Flush();
  EXPECT_TRUE(rig.recorder.triangles.empty());
  EXPECT_EQ(p.indexCount, 0);
  // Wholly outside: clipped away; its slots keep their clip coordinates.
  rig.Fill({ClipVertex(2 * kOne, 0, 0, kOne), ClipVertex(3 * kOne, 0, 0, kOne),
            ClipVertex(2 * kOne, kOne / 2, 0, kOne)},
           {0, 1, 2});
  p.Flush();
  EXPECT_TRUE(rig.recorder.triangles.empty());
  EXPECT_EQ(p.slotCount, 0);
  EXPECT_EQ(p.indexCount, 0);
  EXPECT_EQ(p.slots[1].x, 3 * kOne);
}

}  // namespace
}  // namespace fixed_gl_test
