#pragma once
// The vertex stage: one processor per shading kind. A processor shades each
// distinct input vertex of a batch once (a 16-entry direct-mapped cache on
// the input index) into a pipeline slot, clip position = combined * (x, y,
// z, 1) and the kind's varyings packed in the order u, v, r, g, b, light,
// appends the slot numbers and flushes the pipeline at the end.

#include <cstdint>

#include "handheld/graphics/fixed_gl/geometry_pipeline.h"
#include "swr/shader_kind.h"
#include "swr/vertex.h"

namespace swr {

// The light varying of a lit kind is h * kLightScale, h running from 0
// (facing away) through 0.5 to 1.0 (facing the light); the pixel stages
// treat 255 as full brightness.
inline constexpr int32_t kLightScale = 255;

void TransformIndicesPlain(GeometryPipeline& pipeline, int32_t count, const int32_t* indices);
void TransformIndicesLit(GeometryPipeline& pipeline, int32_t count, const int32_t* indices);
void TransformIndicesColor(GeometryPipeline& pipeline, int32_t count, const int32_t* indices);
void TransformIndicesColorLit(GeometryPipeline& pipeline, int32_t count, const int32_t* indices);
void TransformIndicesTex(GeometryPipeline& pipeline, int32_t count, const int32_t* indices);
void TransformIndicesTexLit(GeometryPipeline& pipeline, int32_t count, const int32_t* indices);
void TransformIndicesTexColor(GeometryPipeline& pipeline, int32_t count, const int32_t* indices);
void TransformIndicesTexColorLit(GeometryPipeline& pipeline, int32_t count, const int32_t* indices);

VertexProcessor VertexProcessorOf(ShaderKind kind);

// The shading of one vertex alone, with `combined` and `lightDirection` as
// the pipeline would read them. `attributes` holds the element pointers of
// arrays 0, 1 and 2; only the first is read, an InputVertex.
struct ShadeInputs {
  const FixedMatrix* combined;
  const int32_t* lightDirection;
};
void ShadeVertexPlain(const ShadeInputs& inputs, const void* const attributes[3], Vertex* out);
void ShadeVertexLit(const ShadeInputs& inputs, const void* const attributes[3], Vertex* out);
void ShadeVertexColor(const ShadeInputs& inputs, const void* const attributes[3], Vertex* out);
void ShadeVertexColorLit(const ShadeInputs& inputs, const void* const attributes[3], Vertex* out);
void ShadeVertexTex(const ShadeInputs& inputs, const void* const attributes[3], Vertex* out);
void ShadeVertexTexLit(const ShadeInputs& inputs, const void* const attributes[3], Vertex* out);
void ShadeVertexTexColor(const ShadeInputs& inputs, const void* const attributes[3], Vertex* out);
void ShadeVertexTexColorLit(const ShadeInputs& inputs, const void* const attributes[3],
                            Vertex* out);

}  // namespace swr
