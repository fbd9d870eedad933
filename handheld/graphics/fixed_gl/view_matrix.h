#pragma once
// The view matrix of a camera at `eye` looking at `centre`, 16.16 vectors.

#include <cstdint>

#include "handheld/graphics/fixed_gl/fixed_matrix.h"

namespace swr {

struct FixedVector3 {
  int32_t x;
  int32_t y;
  int32_t z;
};

// The camera's axes as rows (side, up, -forward) times the translation by
// -eye. The forward direction and the side (forward x up) are normalised,
// whatever their length in the 16.16 range: eye and centre may lie at
// opposite ends of it. Up to 181 units (where the squared length still
// fits 16.16) every bit is as the plain formula gives it; longer vectors
// are normalised from a common shift that keeps more bits. Eye = centre, or
// up along the view, leaves a zero vector and zero rows.
FixedMatrix MakeLookAt(FixedVector3 eye, FixedVector3 centre, FixedVector3 up);

}  // namespace swr
