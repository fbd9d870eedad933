/*
 * Shades input vertices into pipeline slots, with one processor for each of the eight shading
 * kinds. TransformIndicesOf reads array 0 of the pipeline through its stride and runs Shade once
 * for each index that is not already in a 16-entry direct-mapped cache. It then passes the cached
 * slot number to AddIndex. When AddIndex reports the batch drawn, the cache is emptied, because
 * slot numbers start over. The ShadeVertex functions run the same Shade on one vertex from
 * explicit inputs, and VertexProcessorOf picks a processor from a table by the kind's low three
 * bits.
 */
#include "handheld/graphics/fixed_gl/vertex_processors.h"

#include <cstddef>

#include "handheld/graphics/fixed_gl/input_vertex.h"
#include "swr/wrap_arithmetic.h"

namespace swr {
namespace {

// 0.5 in 16.16.
constexpr int32_t kHalf = 0x8000;

// Each clip coordinate is one matrix row dotted with (x, y, z, 1), and z is stored unsigned.
// Varyings are written in the order texture, colour, light, and only those the kind has, so each
// kind packs them from varying[0] with no gaps.
template <ShaderKind K>
inline void Shade(const FixedMatrix& m, const int32_t* light, const InputVertex& in, Vertex& out) {
  out.x = FixedDot4(m.m[0], in.x, m.m[1], in.y, m.m[2], in.z, m.m[3], kFixedOne);
  out.y = FixedDot4(m.m[4], in.x, m.m[5], in.y, m.m[6], in.z, m.m[7], kFixedOne);
  out.z = static_cast<uint32_t>(
      FixedDot4(m.m[8], in.x, m.m[9], in.y, m.m[10], in.z, m.m[11], kFixedOne));
  out.w = FixedDot4(m.m[12], in.x, m.m[13], in.y, m.m[14], in.z, m.m[15], kFixedOne);
  int32_t* varying = out.varying;
  if constexpr (HasTexture(K)) {
    *varying++ = in.u;
    *varying++ = in.v;
  }
  if constexpr (HasColor(K)) {
    *varying++ = in.r;
    *varying++ = in.g;
    *varying++ = in.b;
  }
  if constexpr (HasLight(K)) {
    // Neither the facing d nor h is clamped; the pixel stages clamp.
    const int32_t d = FixedDot4(in.nx, light[0], in.ny, light[1], in.nz, light[2], 0, 0);
    // h = 0.5 + d / 2: d = 1.0 (65536) gives 65536, d = 0 gives 0x8000, and d = -1.0 gives 0.
    // Times 255, these become 255.0, 127.5 and 0.
    const int32_t h = WrapAdd(kHalf, MulShift(kHalf, d, 16));
    *varying = WrapMul(h, kLightScale);
  }
}

template <ShaderKind K>
void TransformIndicesOf(GeometryPipeline& pipeline, int32_t count, const int32_t* indices) {
  // tags[e] is the input index whose shaded vertex sits in entry e; -1 marks an entry as empty.
  int32_t tags[16];
  int32_t cachedSlots[16];
  for (int32_t& tag : tags) tag = -1;
  int32_t nextSlot = 0;
  const FixedMatrix& combined = *pipeline.combined;
  const int32_t* light = pipeline.lightDirection;
  const auto* base = static_cast<const unsigned char*>(pipeline.arrays[0].data);
  const ptrdiff_t stride = pipeline.arrays[0].stride;
  pipeline.Begin();
  for (int32_t k = 0; k < count; ++k) {
    const int32_t index = indices[k];
    // Indices 3 and 19 share entry 3, so alternating between them evicts and reshades each one
    // every time.
    const int32_t entry = index & 15;
    if (tags[entry] != index) {
      // The address is base + stride * index, so the record is found by the array's stride and not
      // by sizeof(InputVertex).
      const auto& in = *reinterpret_cast<const InputVertex*>(base + stride * index);
      Shade<K>(combined, light, in, *pipeline.AllocVertex());
      tags[entry] = index;
      // nextSlot counts the AllocVertex calls since Begin or since the last drawn batch, and that
      // count is taken as the new vertex's slot.
      cachedSlots[entry] = nextSlot++;
    }
    if (pipeline.AddIndex(cachedSlots[entry])) {
      // The batch was drawn and emptied: its slots are gone.
      nextSlot = 0;
      for (int32_t& tag : tags) tag = -1;
    }
  }
  // Flush is called once after every index, whatever state the last batch is in.
  pipeline.Flush();
}

template <ShaderKind K>
void ShadeVertexOf(const ShadeInputs& inputs, const void* const attributes[3], Vertex* out) {
  Shade<K>(*inputs.combined, inputs.lightDirection, *static_cast<const InputVertex*>(attributes[0]),
           *out);
}

}  // namespace

// These wrappers give each kind a plain function of the VertexProcessor shape.
void TransformIndicesPlain(GeometryPipeline& p, int32_t count, const int32_t* indices) {
  TransformIndicesOf<ShaderKind::Plain>(p, count, indices);
}
void TransformIndicesLit(GeometryPipeline& p, int32_t count, const int32_t* indices) {
  TransformIndicesOf<ShaderKind::Lit>(p, count, indices);
}
void TransformIndicesColor(GeometryPipeline& p, int32_t count, const int32_t* indices) {
  TransformIndicesOf<ShaderKind::Color>(p, count, indices);
}
void TransformIndicesColorLit(GeometryPipeline& p, int32_t count, const int32_t* indices) {
  TransformIndicesOf<ShaderKind::ColorLit>(p, count, indices);
}
void TransformIndicesTex(GeometryPipeline& p, int32_t count, const int32_t* indices) {
  TransformIndicesOf<ShaderKind::Tex>(p, count, indices);
}
void TransformIndicesTexLit(GeometryPipeline& p, int32_t count, const int32_t* indices) {
  TransformIndicesOf<ShaderKind::TexLit>(p, count, indices);
}
void TransformIndicesTexColor(GeometryPipeline& p, int32_t count, const int32_t* indices) {
  TransformIndicesOf<ShaderKind::TexColor>(p, count, indices);
}
void TransformIndicesTexColorLit(GeometryPipeline& p, int32_t count, const int32_t* indices) {
  TransformIndicesOf<ShaderKind::TexColorLit>(p, count, indices);
}

VertexProcessor VertexProcessorOf(ShaderKind kind) {
  static constexpr VertexProcessor kProcessors[8] = {
      &TransformIndicesPlain,    &TransformIndicesLit,         &TransformIndicesColor,
      &TransformIndicesColorLit, &TransformIndicesTex,         &TransformIndicesTexLit,
      &TransformIndicesTexColor, &TransformIndicesTexColorLit,
  };
  // The & 7 keeps any kind value inside the table. The order texture*4 + colour*2 + light matches
  // the index RenderDrawList computes, so Plain is 0 and TexColorLit is 7.
  return kProcessors[static_cast<int32_t>(kind) & 7];
}

// Same per-kind wrapping for shading one vertex alone.
void ShadeVertexPlain(const ShadeInputs& i, const void* const a[3], Vertex* out) {
  ShadeVertexOf<ShaderKind::Plain>(i, a, out);
}
void ShadeVertexLit(const ShadeInputs& i, const void* const a[3], Vertex* out) {
  ShadeVertexOf<ShaderKind::Lit>(i, a, out);
}
void ShadeVertexColor(const ShadeInputs& i, const void* const a[3], Vertex* out) {
  ShadeVertexOf<ShaderKind::Color>(i, a, out);
}
void ShadeVertexColorLit(const ShadeInputs& i, const void* const a[3], Vertex* out) {
  ShadeVertexOf<ShaderKind::ColorLit>(i, a, out);
}
void ShadeVertexTex(const ShadeInputs& i, const void* const a[3], Vertex* out) {
  ShadeVertexOf<ShaderKind::Tex>(i, a, out);
}
void ShadeVertexTexLit(const ShadeInputs& i, const void* const a[3], Vertex* out) {
  ShadeVertexOf<ShaderKind::TexLit>(i, a, out);
}
void ShadeVertexTexColor(const ShadeInputs& i, const void* const a[3], Vertex* out) {
  ShadeVertexOf<ShaderKind::TexColor>(i, a, out);
}
void ShadeVertexTexColorLit(const ShadeInputs& i, const void* const a[3], Vertex* out) {
  ShadeVertexOf<ShaderKind::TexColorLit>(i, a, out);
}

}  // namespace swr
