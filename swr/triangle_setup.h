#pragma once
// The set-up both triangle paths share: rejection, the doubled area and its
// reciprocal, the sort by rows, the gradients of the value slots and the
// exact edge steppers. Internal to the rasterizer.

#include <algorithm>
#include <cstdint>

#include "swr/fixed_division.h"
#include "swr/triangle_edge.h"
#include "swr/unrolled.h"
#include "swr/vertex.h"
#include "swr/wrap_arithmetic.h"

namespace swr::detail {

// Screen coordinates are taken within +-2^24 in 28.4 (a million pixels
// either side): there every edge quantity below is exact in 32 bits. The
// front end's clipping keeps vertices within its viewport, far inside.
inline constexpr int32_t kCoordinateLimit = 1 << 24;

inline bool WithinCoordinateLimit(int32_t c) {
  return static_cast<uint32_t>(c) + static_cast<uint32_t>(kCoordinateLimit) <
         2u * static_cast<uint32_t>(kCoordinateLimit);
}

inline bool WithinCoordinateLimit(const Vertex& v) {
  return WithinCoordinateLimit(v.x) && WithinCoordinateLimit(v.y);
}

// First row at or below a 28.4 y: ceil(y / 16).
inline int32_t CeilRow(int32_t y) { return (y + 15) >> 4; }

// The doubled signed area in 28.4 units, positive for vertices running
// counter-clockwise on the screen; exact for coordinates within the limit.
inline int64_t DoubledArea(const Vertex& p0, const Vertex& p1, const Vertex& p2) {
  return static_cast<int64_t>(p2.y - p0.y) * (p0.x - p1.x) -
         static_cast<int64_t>(p0.y - p1.y) * (p2.x - p0.x);
}

// The vertices by row. `middleLeft` is set exactly when (top, middle, bottom)
// is a rotation of (p0, p1, p2): with a positive area the middle vertex then
// lies left of the long edge, and the short edges form the left side.
struct SortedVertices {
  int top;
  int middle;
  int bottom;
  bool middleLeft;
};

inline SortedVertices SortByRow(int32_t y0, int32_t y1, int32_t y2) {
  if (y0 < y1) {
    if (y0 >= y2) return {2, 0, 1, true};
    if (y1 < y2) return {0, 1, 2, true};
    return {0, 2, 1, false};
  }
  if (y1 >= y2) return {2, 1, 0, false};
  if (y0 < y2) return {1, 0, 2, false};
  return {1, 2, 0, true};
}

// The coordinate differences every gradient is formed from, and the
// negated area reciprocal.
struct GradientBasis {
  int64_t y01;  // y0 - y1
  int64_t y20;  // y2 - y0
  int64_t x20;  // x2 - x0
  int64_t x01;  // x0 - x1
  int32_t negR;

  GradientBasis(const Vertex& p0, const Vertex& p1, const Vertex& p2, int32_t r)
      : y01(p0.y - p1.y), y20(p2.y - p0.y), x20(p2.x - p0.x), x01(p0.x - p1.x), negR(WrapNeg(r)) {}

  // Change of a value per pixel column and per pixel row from its values at
  // p0, p1 and p2: about -16 * N / D, N exact in 64 bits, its product by -R
  // wrapping. The result is exact modulo 2^36; the gradient proper is its
  // low 32 bits.
  void Gradient(int32_t f0, int32_t f1, int32_t f2, int64_t* ddx, int64_t* ddy) const {
    const int64_t a = WrapSub(f2, f0);
    const int64_t b = WrapSub(f0, f1);
    *ddx = WideMulShift(y01 * a - y20 * b, negR, 28);
    *ddy = WideMulShift(x20 * b - x01 * a, negR, 28);
  }

  static int64_t WideMulShift(int64_t a, int64_t b, int shift) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b)) >> shift;
  }
};

// The gradients as the set-up forms them, before they are cut to 32 bits:
// a sliver's gradient can pass 32 bits, and its start values are only on
// the plane when the offsets are formed from these.
template <int S>
struct WideGradients {
  int64_t ddx[S];
  int64_t ddy[S];
};

// The slot values of the three vertices, in the order received.
template <int S>
struct VertexSlots {
  int32_t at[3][S];
};

template <int S, uint32_t Mask>
void ComputeGradients(const GradientBasis& basis, const VertexSlots<S>& slots,
                      WideGradients<S>* wide, GradientSet<S>* gradients) {
  ForEachSlot<Mask>([&](auto s) {
    basis.Gradient(slots.at[0][s], slots.at[1][s], slots.at[2][s], &wide->ddx[s], &wide->ddy[s]);
    gradients->ddx[s] = static_cast<int32_t>(wide->ddx[s]);
    gradients->ddy[s] = static_cast<int32_t>(wide->ddy[s]);
  });
}

// Sets up the edge from a to b (a above b) for `rows` rows from `firstRow`:
// its first column is the first whose sample point lies on or right of the
// edge, ceil((a.x * dy + dx * (16 * firstRow - a.y)) / (16 * dy)), computed
// exactly with a.x split into whole pixels and sixteenths.
template <int S>
void SetUpEdge(EdgeRecord<S>* edge, const Vertex& a, const Vertex& b, int32_t firstRow,
               int32_t rows) {
  edge->row = firstRow;
  edge->rowsLeft = rows;
  if (rows <= 0) return;
  const int32_t dx = b.x - a.x;
  const int32_t dy = b.y - a.y;
  edge->denominator = 16 * dy;
  const int32_t below = 16 * firstRow - a.y;  // 0 to 15
  const int32_t numerator = (a.x & 15) * dy + dx * below + 16 * dy - 1;
  int32_t column;
  DivMod(numerator, edge->denominator, &column, &edge->error);
  edge->column = (a.x >> 4) + column;
  int32_t remainder;
  DivMod(dx, dy, &edge->columnStep, &remainder);
  edge->errorStep = 16 * remainder;
}

// The values of an edge that serves as a left side, at its first column and
// row: the value at a plus the gradients times the offsets from a, each
// product formed in 64 bits before its shift and cut to 32 bits after it.
template <int S, uint32_t Mask>
void SetUpEdgeValues(EdgeRecord<S>* edge, const int32_t* atA, const Vertex& a,
                     const GradientSet<S>& gradients, const WideGradients<S>& wide) {
  if (edge->rowsLeft <= 0) return;
  const int32_t across = 16 * edge->column - a.x;
  const int32_t down = 16 * edge->row - a.y;
  ForEachSlot<Mask>([&](auto s) {
    const int32_t offset =
        WrapAdd(WrapMulShift64(wide.ddx[s], across, 4), WrapMulShift64(wide.ddy[s], down, 4));
    edge->values[s] = WrapAdd(atA[s], offset);
    edge->valueSteps[s] = WrapAdd(WrapMul(gradients.ddx[s], edge->columnStep), gradients.ddy[s]);
  });
}

// One row down; a carry of the remainder adds a column and, on a left side
// (Mask not 0), one more column's gradient to the values.
template <int S, uint32_t Mask>
SWR_INLINE void StepEdge(EdgeRecord<S>* edge, const GradientSet<S>& gradients) {
  edge->column += edge->columnStep;
  edge->error += edge->errorStep;
  edge->row += 1;
  edge->rowsLeft -= 1;
  ForEachSlot<Mask>(
      [&](auto s) { edge->values[s] = WrapAdd(edge->values[s], edge->valueSteps[s]); });
  if (edge->error >= edge->denominator) {
    edge->column += 1;
    edge->error -= edge->denominator;
    ForEachSlot<Mask>(
        [&](auto s) { edge->values[s] = WrapAdd(edge->values[s], gradients.ddx[s]); });
  }
}

// `rows` steps at once, with the same result as stepping them one by one:
// the rows above the clip rectangle cost nothing.
template <int S, uint32_t Mask>
void AdvanceEdge(EdgeRecord<S>* edge, const GradientSet<S>& gradients, int32_t rows) {
  if (rows <= 0) return;
  const int64_t total = edge->error + static_cast<int64_t>(rows) * edge->errorStep;
  const auto carries = static_cast<int32_t>(total / edge->denominator);
  edge->error = static_cast<int32_t>(total % edge->denominator);
  edge->column = WrapAdd(edge->column, WrapAdd(WrapMul(rows, edge->columnStep), carries));
  edge->row += rows;
  edge->rowsLeft -= rows;
  ForEachSlot<Mask>([&](auto s) {
    const int32_t change =
        WrapAdd(WrapMul(rows, edge->valueSteps[s]), WrapMul(carries, gradients.ddx[s]));
    edge->values[s] = WrapAdd(edge->values[s], change);
  });
}

// The rows first..last - 1 of one half with its two sides: rows above
// `first` are stepped over at once, and fill(left, right) draws each row
// that passes the row-skip test. Only the left side carries values.
template <int S, uint32_t Mask, class Limits, class Fill>
SWR_INLINE void WalkHalf(EdgeRecord<S>& left, EdgeRecord<S>& right, const GradientSet<S>& gradients,
                         int32_t first, int32_t last, const Limits& limits, Fill& fill) {
  AdvanceEdge<S, Mask>(&left, gradients, first - left.row);
  AdvanceEdge<S, 0>(&right, gradients, first - right.row);
  for (int32_t row = first; row < last; ++row) {
    if ((WrapAdd(row, limits.rowOffset) & limits.rowMask) == 0) fill(left, right);
    StepEdge<S, Mask>(&left, gradients);
    StepEdge<S, 0>(&right, gradients);
  }
}

// The three edges of a sorted triangle: the long one from top to bottom,
// the upper short one from top to middle and the lower one from middle to
// bottom.
template <int S>
struct TriangleEdges {
  EdgeRecord<S> longEdge;
  EdgeRecord<S> upperEdge;
  EdgeRecord<S> lowerEdge;
  int32_t rowTop;
  int32_t rowMiddle;
  int32_t rowBottom;
};

// Walks the rows of both halves inside clipY0..clipY1 - 1: the rows above
// the clip rectangle are stepped over at once and the walk ends at its
// bottom, so the drawn rows are exactly those of an unclipped walk. With
// the middle vertex on the left the short edges are the left side, else the
// long edge is, and it carries its values on into the lower half.
template <int S, uint32_t Mask, class Limits, class Fill>
SWR_INLINE void WalkRows(TriangleEdges<S>& e, bool middleLeft, const GradientSet<S>& gradients,
                         const Limits& limits, Fill&& fill) {
  const int32_t upperFirst = std::max(e.rowTop, limits.clipY0);
  const int32_t upperLast = std::min(e.rowMiddle, limits.clipY1);
  const int32_t lowerFirst = std::max(e.rowMiddle, limits.clipY0);
  const int32_t lowerLast = std::min(e.rowBottom, limits.clipY1);
  if (middleLeft) {
    if (upperFirst < upperLast)
      WalkHalf<S, Mask>(e.upperEdge, e.longEdge, gradients, upperFirst, upperLast, limits, fill);
    if (lowerFirst < lowerLast)
      WalkHalf<S, Mask>(e.lowerEdge, e.longEdge, gradients, lowerFirst, lowerLast, limits, fill);
  } else {
    if (upperFirst < upperLast)
      WalkHalf<S, Mask>(e.longEdge, e.upperEdge, gradients, upperFirst, upperLast, limits, fill);
    if (lowerFirst < lowerLast)
      WalkHalf<S, Mask>(e.longEdge, e.lowerEdge, gradients, lowerFirst, lowerLast, limits, fill);
  }
}

}  // namespace swr::detail
