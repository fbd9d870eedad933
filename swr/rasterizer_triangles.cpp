// Triangles of every kind and depth mode, on the affine and on the
// subdivided path.

#include <algorithm>
#include <cstdint>

#include "swr/pixel_shader.h"
#include "swr/rasterizer.h"
#include "swr/span.h"
#include "swr/triangle_setup.h"
#include "swr/unrolled.h"

namespace swr {
namespace {

using namespace detail;

// The affine path keeps its values densely, z first when depth-tested and
// then the kind's varyings, as the pixel step takes them: each variant's
// records hold only its own values. The subdivided path keeps the
// records the spans read: slot 0 1/w, 1 z, 2.. the varyings over w.
template <ShaderKind K, bool Z>
constexpr int kAffineSlots = kValueCount<K, Z> > 0 ? kValueCount<K, Z> : 1;
template <ShaderKind K, bool Z>
constexpr uint32_t kAffineMask = (1u << kValueCount<K, Z>)-1;
template <ShaderKind K, bool Z>
constexpr uint32_t kPerspectiveMask = (VaryingCount(K) > 0 ? 1u : 0u) | (Z ? 2u : 0u) |
                                      (((1u << VaryingCount(K)) - 1) << kFirstQSlot);

// The three vertices as received, and their order by rows.
struct TriangleInput {
  const Vertex* v[3];
  SortedVertices sorted;
  int32_t doubledArea;
};

template <int S, uint32_t Mask>
SWR_INLINE void SetUpTriangleEdges(TriangleEdges<S>* edges, const TriangleInput& in,
                                   const VertexSlots<S>& slots, const GradientSet<S>& gradients,
                                   const WideGradients<S>& wide) {
  const SortedVertices& s = in.sorted;
  const Vertex& top = *in.v[s.top];
  const Vertex& middle = *in.v[s.middle];
  const Vertex& bottom = *in.v[s.bottom];
  edges->rowTop = CeilRow(top.y);
  edges->rowMiddle = CeilRow(middle.y);
  edges->rowBottom = CeilRow(bottom.y);
  SetUpEdge(&edges->longEdge, top, bottom, edges->rowTop, edges->rowBottom - edges->rowTop);
  SetUpEdge(&edges->upperEdge, top, middle, edges->rowTop, edges->rowMiddle - edges->rowTop);
  SetUpEdge(&edges->lowerEdge, middle, bottom, edges->rowMiddle,
            edges->rowBottom - edges->rowMiddle);
  if (s.middleLeft) {
    SetUpEdgeValues<S, Mask>(&edges->upperEdge, slots.at[s.top], top, gradients, wide);
    SetUpEdgeValues<S, Mask>(&edges->lowerEdge, slots.at[s.middle], middle, gradients, wide);
  } else {
    SetUpEdgeValues<S, Mask>(&edges->longEdge, slots.at[s.top], top, gradients, wide);
  }
}

// One row of the affine path, from the left edge's column up to the right
// edge's, inside the clip columns; the values step at every pixel, drawn or
// not.
template <ShaderKind K, bool Z, int S>
SWR_INLINE void FillAffineRow(const PixelTarget& target, const EdgeRecord<S>& left,
                              const EdgeRecord<S>& right, const GradientSet<S>& gradients,
                              int32_t clipX0, int32_t clipX1) {
  constexpr int kCount = kValueCount<K, Z>;
  const int32_t end = std::min(right.column, clipX1);
  int32_t start = left.column;
  uint32_t values[S] = {};
  uint32_t steps[S] = {};
  Unrolled<kCount>([&](auto i) {
    values[i] = static_cast<uint32_t>(left.values[i]);
    steps[i] = static_cast<uint32_t>(gradients.ddx[i]);
  });
  if (clipX0 > start) {
    const uint32_t skipped = static_cast<uint32_t>(clipX0) - static_cast<uint32_t>(start);
    Unrolled<kCount>([&](auto i) { values[i] += skipped * steps[i]; });
    start = clipX0;
  }
  if (start >= end) return;
  ShadeRow<K, Z>(target, target.Index(start, left.row), end - start, values, steps);
}

template <ShaderKind K, bool Z>
void DrawAffine(const RasterizerSubdivAffine& r, const TriangleInput& in) {
  constexpr int kSlots = kAffineSlots<K, Z>;
  constexpr uint32_t kMask = kAffineMask<K, Z>;
  GradientSet<kSlots> gradients;
  WideGradients<kSlots> wide;
  VertexSlots<kSlots> slots;
  if constexpr (kMask != 0) {
    for (int i = 0; i < 3; ++i) {
      if constexpr (Z) slots.at[i][0] = static_cast<int32_t>(in.v[i]->z);
      for (int k = 0; k < VaryingCount(K); ++k) slots.at[i][(Z ? 1 : 0) + k] = in.v[i]->varying[k];
    }
    const GradientBasis basis(*in.v[0], *in.v[1], *in.v[2], FixedReciprocalPrecise(in.doubledArea));
    ComputeGradients<kSlots, kMask>(basis, slots, &wide, &gradients);
  }
  TriangleEdges<kSlots> edges;
  SetUpTriangleEdges<kSlots, kMask>(&edges, in, slots, gradients, wide);
  const PixelTarget target(r.State(), HasTexture(K));
  WalkRows<kSlots, kMask>(
      edges, in.sorted.middleLeft, gradients, r,
      [&](const EdgeRecord<kSlots>& left, const EdgeRecord<kSlots>& right) SWR_INLINE_LAMBDA {
        FillAffineRow<K, Z, kSlots>(target, left, right, gradients, r.clipX0, r.clipX1);
      });
}

// 1/w, z and the varyings over w are linear on the screen; the span of the
// kind recovers the varyings from them.
template <ShaderKind K, bool Z>
void DrawSubdivided(const RasterizerSubdivAffine& r, const TriangleInput& in) {
  constexpr uint32_t kMask = kPerspectiveMask<K, Z>;
  constexpr int kVaryings = VaryingCount(K);
  PerspectiveGradients gradients;
  WideGradients<10> wide;
  VertexSlots<10> slots;
  if constexpr (kMask != 0) {
    for (int i = 0; i < 3; ++i) {
      if constexpr (kVaryings > 0) {
        const int32_t invW = FixedReciprocal(in.v[i]->w);
        slots.at[i][kInvWSlot] = invW;
        for (int k = 0; k < kVaryings; ++k)
          slots.at[i][kFirstQSlot + k] = MulShift(in.v[i]->varying[k], invW, 16);
      }
      if constexpr (Z) slots.at[i][kDepthSlot] = static_cast<int32_t>(in.v[i]->z);
    }
    const GradientBasis basis(*in.v[0], *in.v[1], *in.v[2], FixedReciprocalPrecise(in.doubledArea));
    ComputeGradients<10, kMask>(basis, slots, &wide, &gradients);
  }
  TriangleEdges<10> edges;
  edges.longEdge.gradients = edges.upperEdge.gradients = edges.lowerEdge.gradients = &gradients;
  SetUpTriangleEdges<10, kMask>(&edges, in, slots, gradients, wide);
  constexpr SpanFunction span = kSpanFunctions[VariantIndex(K, Z)];
  WalkRows<10, kMask>(edges, in.sorted.middleLeft, gradients, r,
                      [&](const PerspectiveEdge& left, const PerspectiveEdge& right) {
                        span(r.State(), left, right, r.clipX0, r.clipX1);
                      });
}

}  // namespace

// Rejects what lies outside the clip rectangle (before any other work),
// what runs clockwise or covers a doubled area below 16, and what lies
// beyond the coordinate limit or a doubled area of 2^31; then takes the
// path.
template <ShaderKind K, bool Z>
void RasterizerSubdivAffine::DrawTriangleOf(const Vertex& p0, const Vertex& p1, const Vertex& p2) {
  if ((std::min({p0.x, p1.x, p2.x}) >> 4) >= clipX1 ||
      (std::min({p0.y, p1.y, p2.y}) >> 4) >= clipY1 ||
      (std::max({p0.x, p1.x, p2.x}) >> 4) < clipX0 || (std::max({p0.y, p1.y, p2.y}) >> 4) < clipY0)
    return;
  if (!WithinCoordinateLimit(p0) || !WithinCoordinateLimit(p1) || !WithinCoordinateLimit(p2))
    return;
  const int64_t area = DoubledArea(p0, p1, p2);
  if (area <= 15 || area > INT32_MAX) return;
  const TriangleInput in{{&p0, &p1, &p2}, SortByRow(p0.y, p1.y, p2.y), static_cast<int32_t>(area)};
  if (subdivide != 0 && in.doubledArea >= subdivideMinArea)
    DrawSubdivided<K, Z>(*this, in);
  else
    DrawAffine<K, Z>(*this, in);
}

#define SWR_TRIANGLE(Name, Kind, Depth)                                               \
  void RasterizerSubdivAffine::DrawTriangle##Name(const Vertex& p0, const Vertex& p1, \
                                                  const Vertex& p2) {                 \
    DrawTriangleOf<ShaderKind::Kind, Depth>(p0, p1, p2);                              \
  }

SWR_TRIANGLE(Plain, Plain, false)
SWR_TRIANGLE(PlainZ, Plain, true)
SWR_TRIANGLE(Lit, Lit, false)
SWR_TRIANGLE(LitZ, Lit, true)
SWR_TRIANGLE(Color, Color, false)
SWR_TRIANGLE(ColorZ, Color, true)
SWR_TRIANGLE(ColorLit, ColorLit, false)
SWR_TRIANGLE(ColorLitZ, ColorLit, true)
SWR_TRIANGLE(Tex, Tex, false)
SWR_TRIANGLE(TexZ, Tex, true)
SWR_TRIANGLE(TexLit, TexLit, false)
SWR_TRIANGLE(TexLitZ, TexLit, true)
SWR_TRIANGLE(TexColor, TexColor, false)
SWR_TRIANGLE(TexColorZ, TexColor, true)
SWR_TRIANGLE(TexColorLit, TexColorLit, false)
SWR_TRIANGLE(TexColorLitZ, TexColorLit, true)

#undef SWR_TRIANGLE

}  // namespace swr
