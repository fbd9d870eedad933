// Clipping of the pipeline's batch in clip space, against -w <= x, y, z <= w.
#include <algorithm>

#include "handheld/graphics/fixed_gl/geometry_pipeline.h"
#include "swr/fixed_division.h"
#include "swr/wrap_arithmetic.h"

namespace swr {
namespace {

constexpr int kPlaneCount = 6;

// The distance of a vertex from plane p (bits 0..5: x <= w, x >= -w, y <= w,
// y >= -w, z <= w, z >= -w), a 32-bit wrap-around sum; inside when >= 0.
int32_t PlaneDistance(const Vertex& v, int plane) {
  const auto z = static_cast<int32_t>(v.z);
  switch (plane) {
    case 0:
      return WrapSub(v.w, v.x);
    case 1:
      return WrapAdd(v.w, v.x);
    case 2:
      return WrapSub(v.w, v.y);
    case 3:
      return WrapAdd(v.w, v.y);
    case 4:
      return WrapSub(v.w, z);
    default:
      return WrapAdd(v.w, z);
  }
}

// One bit a plane, set when the vertex is outside it (its distance's sign
// bit); every flush takes it for every slot, so it is spelt out.
uint32_t Outcode(const Vertex& v) {
  const auto z = static_cast<int32_t>(v.z);
  const auto sign = [](int32_t distance) { return static_cast<uint32_t>(distance) >> 31; };
  return sign(WrapSub(v.w, v.x)) | sign(WrapAdd(v.w, v.x)) << 1 | sign(WrapSub(v.w, v.y)) << 2 |
         sign(WrapAdd(v.w, v.y)) << 3 | sign(WrapSub(v.w, z)) << 4 | sign(WrapAdd(v.w, z)) << 5;
}

// dS / (dS - dE) in 8.24: the way from the start to the plane, held to the
// edge. The reciprocal wraps for differences of a few units (a vertex on or
// next to the plane), and a parameter past either end would put the new
// vertex off the edge, even behind the eye.
int32_t CrossingParameter(int32_t startDistance, int32_t endDistance) {
  constexpr int32_t kWholeEdge = 0x1000000;
  const int32_t t = MulShift(startDistance, FixedReciprocal(WrapSub(startDistance, endDistance)), 8);
  return std::clamp(t, 0, kWholeEdge);
}

// The working polygon of one plane: up to 15 vertices (3, and 2 more for
// each plane when vertices lie exactly on planes) and the first repeated.
struct Polygon {
  static constexpr int32_t kCapacity = 16;
  int32_t vertex[kCapacity];
  int32_t count = 0;

  bool Append(int32_t slot) {
    if (count >= kCapacity - 1) return false;
    vertex[count++] = slot;
    return true;
  }
};

}  // namespace

void GeometryPipeline::InterpolateVertex(int32_t t, int32_t a, int32_t b) {
  const Vertex& from = slots[a];
  const Vertex& to = slots[b];
  Vertex& made = *AllocVertex();
  auto lerp = [t](int32_t start, int32_t end) {
    return WrapAdd(start, MulShift(t, WrapSub(end, start), 24));
  };
  made.x = lerp(from.x, to.x);
  made.y = lerp(from.y, to.y);
  made.z = static_cast<uint32_t>(lerp(static_cast<int32_t>(from.z), static_cast<int32_t>(to.z)));
  made.w = lerp(from.w, to.w);
  const int32_t varyings = std::clamp(rasterizer->GetVaryingCount(), 0, 8);
  for (int32_t i = 0; i < varyings; ++i) made.varying[i] = lerp(from.varying[i], to.varying[i]);
}

void GeometryPipeline::ClipTriangles() {
  if (slotCount == 0) return;
  uint32_t batchCode = 0;
  for (int32_t i = 0; i < slotCount; ++i) batchCode |= Outcode(slots[i]);
  if (batchCode == 0) return;

  const int32_t tripleEnd = indexCount;
  for (int32_t start = 0; start + 3 <= tripleEnd; start += 3) {
    Polygon buffers[2];
    Polygon* in = &buffers[0];
    Polygon* out = &buffers[1];
    for (int corner = 0; corner < 3; ++corner) {
      in->vertex[corner] = indexList[start + corner];
      indexList[start + corner] = -1;
    }
    in->count = 3;
    bool kept = true;
    for (int plane = 0; plane < kPlaneCount && kept; ++plane) {
      if ((batchCode & (1u << plane)) == 0) continue;
      in->vertex[in->count] = in->vertex[0];
      out->count = 0;
      for (int32_t edge = 0; edge < in->count && kept; ++edge) {
        const int32_t previous = in->vertex[edge];
        const int32_t current = in->vertex[edge + 1];
        const int32_t dp = PlaneDistance(slots[previous], plane);
        const int32_t dc = PlaneDistance(slots[current], plane);
        if (dp >= 0) kept = out->Append(previous);
        if (!kept || (dp > 0) == (dc > 0)) continue;
        // Interpolated from the end strictly outside, when there is one, so
        // that triangles sharing the edge make the same vertex on it.
        if (slotCount >= kSlotCapacity) {
          kept = false;
        } else if (dc < 0) {
          InterpolateVertex(CrossingParameter(dc, dp), current, previous);
          kept = out->Append(slotCount - 1);
        } else {
          InterpolateVertex(CrossingParameter(dp, dc), previous, current);
          kept = out->Append(slotCount - 1);
        }
      }
      if (out->count < 3) kept = false;
      std::swap(in, out);
    }
    if (!kept) continue;
    for (int corner = 0; corner < 3; ++corner) indexList[start + corner] = in->vertex[corner];
    for (int32_t j = 2; j + 1 < in->count && indexCount + 3 <= kIndexCapacity; ++j) {
      indexList[indexCount++] = in->vertex[0];
      indexList[indexCount++] = in->vertex[j];
      indexList[indexCount++] = in->vertex[j + 1];
    }
  }
}

void GeometryPipeline::ClipLines() {
  uint32_t codes[kSlotCapacity];
  uint32_t batchCode = 0;
  for (int32_t i = 0; i < slotCount; ++i) {
    codes[i] = Outcode(slots[i]);
    batchCode |= codes[i];
  }
  if (slotCount == 0 || batchCode == 0 || indexCount == 0) return;

  const int32_t pairEnd = indexCount;
  for (int32_t start = 0; start + 2 <= pairEnd; start += 2) {
    const int32_t a = indexList[start];
    const int32_t b = indexList[start + 1];
    indexList[start] = -1;
    indexList[start + 1] = -1;
    int64_t cutA = 0;  // fractions cut off at each end, 8.24
    int64_t cutB = 0;
    bool kept = true;
    for (int plane = 0; plane < kPlaneCount && kept; ++plane) {
      if ((batchCode & (1u << plane)) == 0) continue;
      const int32_t da = PlaneDistance(slots[a], plane);
      const int32_t db = PlaneDistance(slots[b], plane);
      if (da < 0 && db < 0) kept = false;
      if (da >= 0 && db < 0) cutB = std::max<int64_t>(cutB, CrossingParameter(db, da));
      if (da < 0 && db >= 0) cutA = std::max<int64_t>(cutA, CrossingParameter(da, db));
      if (cutA + cutB >= 0x1000000) kept = false;
    }
    if (!kept || slotCount + 2 > kSlotCapacity) continue;
    indexList[start] = a;
    indexList[start + 1] = b;
    if (codes[a] != 0) {
      InterpolateVertex(static_cast<int32_t>(cutA), a, b);
      indexList[start] = slotCount - 1;
    }
    if (codes[b] != 0) {
      InterpolateVertex(static_cast<int32_t>(cutB), b, a);
      indexList[start + 1] = slotCount - 1;
    }
  }
}

void GeometryPipeline::ClipPoints() {
  if (slotCount == 0) return;
  uint32_t batchCode = 0;
  for (int32_t i = 0; i < slotCount; ++i) batchCode |= Outcode(slots[i]);
  if (batchCode == 0) return;
  for (int32_t k = 0; k < indexCount; ++k)
    if (indexList[k] >= 0 && Outcode(slots[indexList[k]]) != 0) indexList[k] = -1;
}

}  // namespace swr
