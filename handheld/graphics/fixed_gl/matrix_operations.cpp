// The matrix operations: where float arguments become 16.16.
#include "handheld/graphics/fixed_gl/matrix_operations.h"

#include "handheld/graphics/fixed_gl/fixed_from_float.h"
#include "handheld/graphics/fixed_gl/gl_context.h"
#include "handheld/graphics/fixed_gl/projection_matrix.h"
#include "handheld/graphics/fixed_gl/view_matrix.h"

namespace swr {
namespace {

// The shift goes through uint32_t, so it wraps instead of overflowing: 320 becomes 20971520
// (320.0), while values beyond +-32767 wrap.
int32_t ShiftToFixed(int32_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(value) << 16);
}

FixedVector3 FixedVector(float x, float y, float z) {
  return {FixedFromFloat(x), FixedFromFloat(y), FixedFromFloat(z)};
}

}  // namespace

void LoadIdentity() { Context().Current() = IdentityMatrix(); }

void MultMatrix(const float* m) {
  FixedMatrix fixed;
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      fixed.At(row, column) = FixedFromFloat(m[4 * column + row]);
  MultMatrix(fixed);
}

void MultMatrix(const FixedMatrix& m) {
  FixedMatrix& current = Context().Current();
  // Multiplying on the right makes m act on a vertex before the matrices already in current. The
  // local product in MultiplyMatrices lets current be both operand and destination.
  current = MultiplyMatrices(current, m);
}

void LookAt(float eyeX, float eyeY, float eyeZ, float centreX, float centreY, float centreZ,
            float upX, float upY, float upZ) {
  // Replaces the current model-view matrix rather than multiplying it; the stack depth is
  // unchanged.
  Context().Current() =
      MakeLookAt(FixedVector(eyeX, eyeY, eyeZ), FixedVector(centreX, centreY, centreZ),
                 FixedVector(upX, upY, upZ));
}

void Ortho(int32_t left, int32_t right, int32_t bottom, int32_t top, float nearPlane,
           float farPlane) {
  Context().projection =
      MakeOrtho(ShiftToFixed(left), ShiftToFixed(right), ShiftToFixed(bottom), ShiftToFixed(top),
                FixedFromFloat(nearPlane), FixedFromFloat(farPlane));
}

void Frustum(float left, float right, float bottom, float top, float nearPlane, float farPlane) {
  // Every projection call replaces the projection matrix whole and leaves the model-view stack
  // untouched.
  Context().projection =
      MakeFrustum(FixedFromFloat(left), FixedFromFloat(right), FixedFromFloat(bottom),
                  FixedFromFloat(top), FixedFromFloat(nearPlane), FixedFromFloat(farPlane));
}

void Perspective(float fovy, float aspect, float nearPlane, float farPlane) {
  // fovy is passed on in degrees as a 16.16 value; it is not converted to radians here.
  Context().projection = MakePerspective(FixedFromFloat(fovy), FixedFromFloat(aspect),
                                         FixedFromFloat(nearPlane), FixedFromFloat(farPlane));
}

}  // namespace swr
