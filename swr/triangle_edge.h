#pragma once
// The stepping records of a triangle's edges and the per-triangle gradients
// they add. A record walks its edge row by row exactly: the column is kept
// as a whole part and a remainder over the edge's denominator, so no error
// builds up however long the edge. The record serving as the left side of
// a row also carries the interpolated values at its column.

#include <cstdint>

namespace swr {

// Change of each value slot per pixel column (ddx) and per pixel row (ddy).
template <int Slots>
struct GradientSet {
  int32_t ddx[Slots];
  int32_t ddy[Slots];
};

template <int Slots>
struct EdgeRecord {
  int32_t column;                       // first pixel column on or right of the edge on this row
  int32_t columnStep;                   // whole columns added per row
  int32_t errorStep;                    // remainder added per row
  int32_t denominator;                  // 16 * the edge's height in 28.4 units
  int32_t error;                        // 0 <= error < denominator
  int32_t row;                          // current row
  int32_t rowsLeft;                     // rows still to walk on this edge
  int32_t values[Slots];                // the slots at (column, row)
  int32_t valueSteps[Slots];            // their change per row without a carry
  const GradientSet<Slots>* gradients;  // the triangle's, for the spans
};

// The affine path: the depth value z first (depth-tested variants), then
// the kind's varyings, as the pixel step takes them. These have room for
// all of them; each variant walks records of exactly its own values,
// EdgeRecord<n> and GradientSet<n>.
using AffineGradients = GradientSet<9>;
using AffineEdge = EdgeRecord<9>;

// The subdivided path, which hands its records to the span functions: slot
// 0 is 1/w (16.16, kinds with varyings), slot 1 z (depth-tested variants),
// slots 2 to 9 each varying times 1/w.
using PerspectiveGradients = GradientSet<10>;
using PerspectiveEdge = EdgeRecord<10>;
using TriangleGradients = PerspectiveGradients;
using TriangleEdge = PerspectiveEdge;

inline constexpr int kInvWSlot = 0;
inline constexpr int kDepthSlot = 1;
inline constexpr int kFirstQSlot = 2;

}  // namespace swr
