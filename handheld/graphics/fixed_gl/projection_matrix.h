#pragma once
// The projection matrices of the front end, built from 16.16 bounds.

#include <cstdint>

#include "handheld/graphics/fixed_gl/fixed_matrix.h"

namespace swr {

// The orthographic projection of the box (left..right, bottom..top,
// -near..-far) onto -1..1. Bounds that coincide (right = left, top =
// bottom or far = near, in 32-bit differences) give the identity.
FixedMatrix MakeOrtho(int32_t left, int32_t right, int32_t bottom, int32_t top, int32_t nearPlane,
                      int32_t farPlane);

// The perspective projection of that frustum; coinciding bounds give the
// identity. Every 16.16 near and far plane gives its depth terms; a term
// past 32 bits stays at the largest value of its sign.
FixedMatrix MakeFrustum(int32_t left, int32_t right, int32_t bottom, int32_t top, int32_t nearPlane,
                        int32_t farPlane);

// A symmetric perspective projection: fovy in degrees (16.16), aspect =
// width / height; near and far as MakeFrustum takes them. A field of view
// whose sine is 0, an aspect of 0 or near = far give the identity.
FixedMatrix MakePerspective(int32_t fovy, int32_t aspect, int32_t nearPlane, int32_t farPlane);

}  // namespace swr
