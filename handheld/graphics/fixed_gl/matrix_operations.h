#pragma once
// The operations that set the front end's matrices from the callers'
// arguments. There is no matrix mode: LoadIdentity, MultMatrix and LookAt
// act on the current model-view matrix, the projections replace the
// projection matrix whole. Float arguments become 16.16 once, on entry, as
// FixedFromFloat does: they must lie within +-32768.

#include <cstdint>

#include "handheld/graphics/fixed_gl/fixed_matrix.h"

namespace swr {

void LoadIdentity();
// current := current * M, M given as 16 floats in column-major order (M
// acts on a vertex before the matrices already there).
void MultMatrix(const float* m);
// The same with a 16.16 matrix in the record's own row-major order.
void MultMatrix(const FixedMatrix& m);
// current := the view matrix of a camera at the eye looking at the centre
// with the given up direction (it replaces the current matrix).
void LookAt(float eyeX, float eyeY, float eyeZ, float centreX, float centreY, float centreZ,
            float upX, float upY, float upZ);
// Integer bounds, shifted to 16.16 in 32 bits (so they wrap beyond
// +-32767): Ortho(0, w, h, 0, -1, 1) puts the origin at the top left with y
// growing downward.
void Ortho(int32_t left, int32_t right, int32_t bottom, int32_t top, float nearPlane,
           float farPlane);
void Frustum(float left, float right, float bottom, float top, float nearPlane, float farPlane);
// fovy in degrees, aspect = width / height.
void Perspective(float fovy, float aspect, float nearPlane, float farPlane);

}  // namespace swr
