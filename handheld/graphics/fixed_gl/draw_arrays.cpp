// DrawArrays: where the floats of vertex arrays become 16.16 vertices.
#include "handheld/graphics/fixed_gl/draw_lists.h"
#include "handheld/graphics/fixed_gl/fixed_from_float.h"
#include "handheld/graphics/fixed_gl/fixed_matrix.h"

namespace swr {
namespace {

struct SourceLayout {
  bool hasZ;
  bool hasNormal;
  bool hasTexCoord;
  bool hasColor;
  bool colorFloats;  // the four colour floats are there (hasColor or colorSlot)
};

// Reads one vertex from `p` and returns where the next one starts. What the
// source does not give is 0, and white for the colour.
const float* ConvertVertex(const float* p, const SourceLayout& layout, InputVertex& v) {
  v = {};
  v.x = FixedFromFloat(p[0]);
  v.y = FixedFromFloat(p[1]);
  p += 2;
  if (layout.hasZ) v.z = FixedFromFloat(*p++);
  if (layout.hasNormal) {
    v.nx = FixedFromFloat(p[0]);
    v.ny = FixedFromFloat(p[1]);
    p += 2;
    if (layout.hasZ) v.nz = FixedFromFloat(*p++);
  }
  if (layout.hasTexCoord) {
    v.u = FixedFromFloat(p[0]);
    v.v = FixedFromFloat(p[1]);
  }
  p += 2;
  if (layout.hasColor) {
    v.r = FixedFromFloat(p[0]);
    v.g = FixedFromFloat(p[1]);
    v.b = FixedFromFloat(p[2]);
  } else {
    v.r = v.g = v.b = kFixedOne;
  }
  if (layout.colorFloats) p += 4;
  return p;
}

}  // namespace

void DrawArrays(int32_t mode, int32_t count, const float* data, int32_t hasZ, int32_t hasNormal,
                int32_t hasTexCoord, int32_t hasColor, int32_t colorSlot) {
  if (count > 0 && data == nullptr) return;
  GLContext& context = Context();
  DrawList* target = PrepareTarget(context, mode, count);
  if (target == nullptr) return;
  target->hasTexCoord = hasTexCoord;
  target->hasColor = hasColor;
  target->hasNormal = hasNormal;
  const SourceLayout layout = {hasZ != 0, hasNormal != 0, hasTexCoord != 0, hasColor != 0,
                               hasColor != 0 || colorSlot != 0};
  const float* source = data;
  for (int32_t i = 0; i < count; ++i) {
    AppendCompletedTriangles(target->indices, mode, i);
    source = ConvertVertex(source, layout, target->vertices[i]);
  }
  DrawIfNotRecording(context);
}

}  // namespace swr
