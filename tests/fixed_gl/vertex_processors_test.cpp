// The vertex stage: its cache of shaded vertices, the clip position bit for
// bit against exact sums, and each kind's varyings and light.
#include "handheld/graphics/fixed_gl/vertex_processors.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/fixed_gl/exact_sum.h"
#include "tests/fixed_gl/front_end_rig.h"

namespace fixed_gl_test {
namespace {

using swr::GeometryPipeline;

// Counts what the processor shades by the slots it takes: the pipeline is
// given no viewport and culls nothing, so each triangle reaches the recorder.
struct CacheCase {
  std::vector<int32_t> indices;
  int32_t shaded;              // slots taken
  std::vector<int32_t> slots;  // the slots of the first triangle handed over
};

TEST(VertexProcessors, ShadeEachIndexOnceWhileItStaysInTheCache) {
  const CacheCase cases[] = {
      {{5, 5, 7}, 2, {0, 0, 1}},
      {{3, 19, 3}, 3, {0, 1, 2}},  // 3 and 19 share entry 3
      {{1, 2, 3}, 3, {0, 1, 2}},
  };
  for (const CacheCase& c : cases) {
    PipelineRig rig;
    std::vector<swr::InputVertex> inputs;
    for (int32_t i = 0; i < 20; ++i) inputs.push_back(Input(i * kOne / 32, (i % 5) * kOne / 8, 0));
    rig.SetInputs(inputs);
    rig.pipeline->SetCullMode(0);
    // Count the slots: take them over before the flush empties them.
    swr::TransformIndicesPlain(*rig.pipeline, 2, c.indices.data());
    EXPECT_EQ(rig.pipeline->slotCount, 0);
    rig.pipeline->primitiveMode = 99;  // never flushes: the batch stays to be read
    swr::TransformIndicesPlain(*rig.pipeline, 3, c.indices.data());
    EXPECT_EQ(rig.pipeline->slotCount, c.shaded) << c.indices[0];
    ASSERT_EQ(rig.pipeline->indexCount, 3);
    const std::vector<int32_t> slots(rig.pipeline->indexList, rig.pipeline->indexList + 3);
    EXPECT_EQ(slots, c.slots) << c.indices[0];
  }
}

TEST(VertexProcessors, ForgetTheCacheWhenTheBatchFlushes) {
  PipelineRig rig;
  std::vector<swr::InputVertex> inputs;
  for (int32_t i = 0; i < 96; ++i)
    inputs.push_back(Input((i % 3) * kOne / 4, (i % 3 == 2) * kOne / 4, 0));
  rig.SetInputs(inputs);
  // 96 distinct indices fill the batch; 3, 4 and 5 after the flush are
  // shaded again into slots 0, 1 and 2, not taken from the old batch.
  std::vector<int32_t> indices(96);
  for (int32_t i = 0; i < 96; ++i) indices[i] = i;
  indices.insert(indices.end(), {3, 4, 5});
  rig.pipeline->primitiveMode = swr::kTriangleMode;
  rig.pipeline->SetCullMode(0);
  swr::TransformIndicesPlain(*rig.pipeline, 99, indices.data());
  ASSERT_EQ(rig.recorder.triangles.size(), 33u);
  const int32_t* last = rig.recorder.triangles.back().slots;
  EXPECT_EQ(last[0] + last[1] + last[2], 0 + 1 + 2);
  EXPECT_EQ(rig.pipeline->slotCount, 0);
}

TEST(VertexProcessors, CountZeroStillFlushes) {
  PipelineRig rig;
  rig.Fill({ClipVertex(0, 0, 0, kOne), ClipVertex(kOne / 2, 0, 0, kOne),
            ClipVertex(0, kOne / 2, 0, kOne)},
           {0, 1, 2});
  rig.pipeline->SetCullMode(0);
  swr::TransformIndicesColor(*rig.pipeline, 0, nullptr);
  EXPECT_EQ(rig.recorder.triangles.size(), 1u);
  EXPECT_EQ(rig.pipeline->slotCount, 0);
}

// Shades input vertex 0 with `kind` and returns its slot.
swr::Vertex ShadeOne(PipelineRig& rig, swr::ShaderKind kind) {
  rig.pipeline->UseShader(kind);
  rig.pipeline->primitiveMode = 99;  // keep the slot
  const int32_t index = 0;
  rig.pipeline->vertexProcessor(*rig.pipeline, 1, &index);
  const swr::Vertex shaded = rig.pipeline->slots[0];
  rig.pipeline->slotCount = rig.pipeline->indexCount = 0;
  return shaded;
}

TEST(VertexProcessors, WriteEachKindsVaryingsInOrder) {
  PipelineRig rig;
  swr::InputVertex v = Input(kOne, 2 * kOne, 3 * kOne);
  v.r = 11;
  v.g = 12;
  v.b = 13;
  v.u = 21;
  v.v = 22;
  v.nx = kOne;
  rig.SetInputs({v});
  rig.light[0] = kOne;  // facing the light: h = 1.0
  constexpr int32_t kFull = 255 * kOne;
  struct Case {
    swr::ShaderKind kind;
    std::vector<int32_t> varyings;
  };
  const Case cases[] = {
      {swr::ShaderKind::Plain, {}},
      {swr::ShaderKind::Lit, {kFull}},
      {swr::ShaderKind::Color, {11, 12, 13}},
      {swr::ShaderKind::ColorLit, {11, 12, 13, kFull}},
      {swr::ShaderKind::Tex, {21, 22}},
      {swr::ShaderKind::TexLit, {21, 22, kFull}},
      {swr::ShaderKind::TexColor, {21, 22, 11, 12, 13}},
      {swr::ShaderKind::TexColorLit, {21, 22, 11, 12, 13, kFull}},
  };
  for (const Case& c : cases) {
    // Words past the kind's varyings keep what the slot held.
    for (int32_t& word : rig.pipeline->slots[0].varying) word = -7;
    const swr::Vertex shaded = ShadeOne(rig, c.kind);
    EXPECT_EQ(shaded.x, kOne);  // identity: the position itself, w = 1.0
    EXPECT_EQ(shaded.y, 2 * kOne);
    EXPECT_EQ(shaded.z, static_cast<uint32_t>(3 * kOne));
    EXPECT_EQ(shaded.w, kOne);
    for (int i = 0; i < 8; ++i) {
      const int32_t expected = i < static_cast<int>(c.varyings.size()) ? c.varyings[i] : -7;
      EXPECT_EQ(shaded.varying[i], expected) << static_cast<int>(c.kind) << " varying " << i;
    }
    // The single-vertex shader shades the same.
    static constexpr void (*kShaders[8])(const swr::ShadeInputs&, const void* const[3],
                                         swr::Vertex*) = {
        swr::ShadeVertexPlain,    swr::ShadeVertexLit,        swr::ShadeVertexColor,
        swr::ShadeVertexColorLit, swr::ShadeVertexTex,        swr::ShadeVertexTexLit,
        swr::ShadeVertexTexColor, swr::ShadeVertexTexColorLit};
    swr::Vertex alone = {};
    for (int32_t& word : alone.varying) word = -7;
    const void* const attributes[3] = {&rig.inputs[0], nullptr, nullptr};
    kShaders[static_cast<int>(c.kind)]({&rig.combined, rig.light}, attributes, &alone);
    EXPECT_EQ(std::memcmp(&alone, &shaded, sizeof alone), 0) << static_cast<int>(c.kind);
  }
}

TEST(VertexProcessors, LightRunsFromNoneToFullAcrossTheFacing) {
  PipelineRig rig;
  struct Case {
    int32_t nx, ny, nz;
    int32_t light;  // 16.16
  };
  rig.light[0] = 0;
  rig.light[1] = kOne;
  rig.light[2] = 0;
  const Case cases[] = {
      {0, kOne, 0, 255 * kOne},              // facing the light
      {kOne, 0, 0, 255 * kOne / 2},          // perpendicular: h = 0.5
      {0, -kOne, 0, 0},                      // facing away
      {0, 2 * kOne, 0, 255 * kOne * 3 / 2},  // neither d nor h clamped
  };
  for (const Case& c : cases) {
    swr::InputVertex v = Input(0, 0, 0);
    v.nx = c.nx;
    v.ny = c.ny;
    v.nz = c.nz;
    rig.SetInputs({v});
    EXPECT_EQ(ShadeOne(rig, swr::ShaderKind::Lit).varying[0], c.light) << c.nx << " " << c.ny;
  }
  // A light direction never set gives h = 0.5 whatever the normal.
  rig.light[1] = 0;
  EXPECT_EQ(ShadeOne(rig, swr::ShaderKind::Lit).varying[0], 255 * kOne / 2);
}

TEST(VertexProcessors, TransformBitForBitAsExactSums) {
  PipelineRig rig;
  std::mt19937 random(41);
  std::uniform_int_distribution<int32_t> full(INT32_MIN, INT32_MAX);
  std::uniform_int_distribution<int32_t> modest(-(300 << 16), 300 << 16);
  int fitting = 0;
  for (int round = 0; round < 3000; ++round) {
    for (int32_t& m : rig.combined.m) m = round % 2 ? full(random) : modest(random) / 64;
    const int32_t x = round % 3 ? modest(random) : full(random);
    const int32_t y = modest(random);
    const int32_t z = round % 5 ? modest(random) : full(random);
    const swr::InputVertex v = Input(x, y, z);
    rig.SetInputs({v});
    const swr::Vertex shaded = ShadeOne(rig, swr::ShaderKind::Plain);
    const int32_t got[4] = {shaded.x, shaded.y, static_cast<int32_t>(shaded.z), shaded.w};
    for (int r = 0; r < 4; ++r) {
      ExactSum sum;
      sum.Add(rig.combined.At(r, 0), v.x);
      sum.Add(rig.combined.At(r, 1), v.y);
      sum.Add(rig.combined.At(r, 2), v.z);
      sum.Add(rig.combined.At(r, 3), kOne);
      if (!sum.FitsInt64()) continue;
      ++fitting;
      ASSERT_EQ(got[r], sum.Shifted16()) << round << " row " << r;
    }
  }
  EXPECT_GT(fitting, 3000 * 3);
}

}  // namespace
}  // namespace fixed_gl_test
