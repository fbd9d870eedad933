// Drawing a draw list: the kind and depth variant its flags and the
// context's switches choose, the matrix it draws with, and what it skips.
#include "handheld/graphics/fixed_gl/render_draw_list.h"

#include <gtest/gtest.h>

#include "handheld/graphics/fixed_gl/draw_lists.h"
#include "handheld/graphics/fixed_gl/vertex_processors.h"
#include "tests/fixed_gl/front_end_rig.h"

namespace fixed_gl_test {
namespace {

using swr::Context;
using swr::RasterizerSubdivAffine;
using swr::ShaderKind;

// Points the pipeline at a recording rasterizer for the guard's lifetime.
class PipelineOutput {
 public:
  // Saves the pipeline's rasterizer and installs the recorder; the destructor restores it, so the
  // guard must outlive every draw it is meant to record.
  PipelineOutput() : saved_(Context().pipeline.rasterizer) {
    Context().pipeline.rasterizer = &recorder;
  }
  ~PipelineOutput() { Context().pipeline.rasterizer = saved_; }
  RecordingRasterizer recorder;

 private:
  swr::IRasterizer* saved_;
};

// A triangle around the origin whose indices cycle 0, 1, 2, so an indexCount of 7 gives two whole
// triangles and one leftover index.
swr::DrawList TriangleList(int32_t hasTexCoord, int32_t hasColor, int32_t hasNormal,
                           int32_t indexCount = 3) {
  swr::DrawList list;
  list.vertices.Reserve(3);
  list.vertices.count = 3;
  list.vertices[0] = Input(-kOne / 2, -kOne / 2, 0);
  list.vertices[1] = Input(kOne / 2, -kOne / 2, 0);
  list.vertices[2] = Input(0, kOne / 2, 0);
  list.indices.Reserve(indexCount);
  list.indices.count = indexCount;
  for (int32_t i = 0; i < indexCount; ++i) list.indices[i] = i % 3;
  list.hasTexCoord = hasTexCoord;
  list.hasColor = hasColor;
  list.hasNormal = hasNormal;
  return list;
}

TEST(RenderDrawList, ChoosesTheKindAndDepthVariant) {
  FrontEndRig rig(16, 16);
  const uint16_t texel = 0x07E0;
  using Triangle = RasterizerSubdivAffine::TriangleFunction;
  struct Case {
    int32_t texCoord, color, normal;
    bool bound, lighting, depth;
    ShaderKind kind;
    Triangle triangle;
  };
  // Texture coordinates count only while a texture is bound and normals only while lighting is on,
  // as the second and fourth rows show; the depth test picks the Z variant.
  const Case cases[] = {
      {0, 0, 0, false, false, false, ShaderKind::Plain, &RasterizerSubdivAffine::DrawTrianglePlain},
      {1, 1, 0, false, false, true, ShaderKind::Color, &RasterizerSubdivAffine::DrawTriangleColorZ},
      {1, 1, 0, true, false, true, ShaderKind::TexColor,
       &RasterizerSubdivAffine::DrawTriangleTexColorZ},
      {1, 0, 1, true, false, false, ShaderKind::Tex, &RasterizerSubdivAffine::DrawTriangleTex},
      {0, 0, 1, false, true, true, ShaderKind::Lit, &RasterizerSubdivAffine::DrawTriangleLitZ},
      {0, 1, 1, true, true, false, ShaderKind::ColorLit,
       &RasterizerSubdivAffine::DrawTriangleColorLit},
      {1, 0, 1, true, true, true, ShaderKind::TexLit, &RasterizerSubdivAffine::DrawTriangleTexLitZ},
      {1, 1, 1, true, true, false, ShaderKind::TexColorLit,
       &RasterizerSubdivAffine::DrawTriangleTexColorLit},
  };
  for (const Case& c : cases) {
    // A one-by-one texture over the single texel, or none.
    swr::BindTexture(c.bound ? &texel : nullptr, 1, 1);
    Context().lighting = c.lighting ? 1 : 0;
    swr::EnableDepthTest(c.depth ? 1 : 0);
    const swr::DrawList list = TriangleList(c.texCoord, c.color, c.normal);
    swr::RenderDrawList(&list);
    const int kind = static_cast<int>(c.kind);
    EXPECT_EQ(Context().pipeline.vertexProcessor, swr::VertexProcessorOf(c.kind)) << kind;
    EXPECT_EQ(Context().rasterizer.varyingCount, swr::VaryingCount(c.kind)) << kind;
    EXPECT_TRUE(Context().rasterizer.drawTriangle == c.triangle) << kind;
  }
  Context().lighting = 0;
}

// An empty list returns before choosing a kind or rebuilding the combined matrix, so everything
// the coloured list set stays, although the current matrix has changed since.
TEST(RenderDrawList, AnEmptyListChangesNothing) {
  FrontEndRig rig(16, 16);
  const swr::DrawList colored = TriangleList(0, 1, 0);
  swr::RenderDrawList(&colored);
  const swr::FixedMatrix combined = Context().combined;
  Context().Current().At(0, 3) = kOne;
  const swr::DrawList empty = TriangleList(1, 0, 1, 0);
  swr::RenderDrawList(&empty);
  // The colour kind and its three varyings, left by the first list.
  EXPECT_EQ(Context().pipeline.vertexProcessor, &swr::TransformIndicesColor);
  EXPECT_EQ(Context().rasterizer.varyingCount, 3);
  EXPECT_EQ(Context().combined, combined);
}

TEST(RenderDrawList, DrawsWholeTrianglesOnlyEachInItsOwnBatch) {
  FrontEndRig rig(16, 16);
  PipelineOutput output;
  const swr::DrawList seven = TriangleList(0, 0, 0, 7);
  swr::RenderDrawList(&seven);
  // Seven indices give two triangles; the seventh index is dropped, and the batch is left empty
  // afterwards.
  EXPECT_EQ(output.recorder.triangles.size(), 2u);
  EXPECT_EQ(Context().pipeline.slotCount, 0);
  EXPECT_EQ(Context().pipeline.indexCount, 0);
}

// The list records the square once; each CallLists combines it with the matrix current at that
// call, so the second call draws 16 pixels to the right.
TEST(RenderDrawList, UsesTheMatrixCurrentAtEachCall) {
  FrontEndRig rig(32, 16);
  swr::Ortho(0, 32, 16, 0, -1.0f, 1.0f);
  const int32_t list = swr::GenLists(1);
  // A square from (0, 0) to (8, 8) in the pixel units the Ortho call sets up.
  const float square[] = {0, 0, 0, 0, 0, 8, 0, 0, 8, 8, 0, 0, 8, 0, 0, 0};
  swr::NewList(list);
  swr::DrawArrays(swr::kTriangleFan, 4, square, 0, 0, 0, 0, 0);
  swr::EndList();
  swr::CallLists(list, 1);
  const float right[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 16, 0, 0, 1};
  swr::MultMatrix(right);
  swr::CallLists(list, 1);
  // (4, 4) lies in the first square and (20, 4) in the shifted one, which covers columns 16 to 24;
  // (12, 4) between them stays clear.
  EXPECT_EQ(rig.canvas.Color(4, 4), 0xFFFF);
  EXPECT_EQ(rig.canvas.Color(20, 4), 0xFFFF);
  EXPECT_EQ(rig.canvas.Color(12, 4), 0);
}

TEST(RenderDrawList, LeavesTheDepthBufferAloneWithTheTestOff) {
  FrontEndRig rig(16, 16);
  rig.canvas.Clear(0, 0);  // everything nearer than anything drawn
  swr::DrawList list = TriangleList(0, 1, 0);
  // Every vertex at depth 0.5, farther than the cleared depth of 0.
  for (int i = 0; i < 3; ++i) list.vertices[i].z = kOne / 2;
  swr::RenderDrawList(&list);
  EXPECT_NE(rig.canvas.Color(8, 8), 0);
  // With the test off the triangle is drawn but no depth is written.
  EXPECT_EQ(rig.canvas.Depth(8, 8), 0);
  rig.canvas.Clear(0, 0);
  swr::EnableDepthTest(1);
  swr::RenderDrawList(&list);
  EXPECT_EQ(rig.canvas.Color(8, 8), 0);  // behind the stored depth
}

}  // namespace
}  // namespace fixed_gl_test
