#include "handheld/graphics/fixed_gl/render_draw_list.h"

#include "handheld/graphics/fixed_gl/gl_context.h"

namespace swr {

void RenderDrawList(const DrawList* list) {
  if (list == nullptr || list->indices.count == 0) return;
  GLContext& context = Context();
  const bool texture = list->hasTexCoord != 0 && context.state.texturePixels != nullptr;
  const bool color = list->hasColor != 0;
  const bool light = list->hasNormal != 0 && context.lighting != 0;
  const auto kind = static_cast<ShaderKind>(texture * 4 + color * 2 + light);
  const bool depthTest = context.depthTest != 0;

  GeometryPipeline& pipeline = context.pipeline;
  pipeline.UseShader(kind);
  context.rasterizer.Configure(kind, depthTest);
  pipeline.SetArray(0, sizeof(InputVertex), list->vertices.items);
  context.combined = MultiplyMatrices(context.projection, context.Current());

  // One triangle a batch: each is clipped, projected and drawn before the
  // next is transformed, so a batch's planes are its own triangle's.
  const int32_t triangles = list->indices.count / 3;
  for (int32_t k = 0; k < triangles; ++k) pipeline.DrawTriangles(3, list->indices.items + 3 * k);
}

}  // namespace swr
