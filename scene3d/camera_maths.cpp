/*
 * Camera arithmetic done by hand. It covers a polynomial half-angle tangent, the outline tangent,
 * a look-at rotation and frustum planes taken from projection times modelview. FrustumPlanesOf
 * fills the plane array that SphereInPlanes reads, so planes are built once per matrix pair and
 * then tested against many spheres.
 */
#include "scene3d/camera_maths.h"

#include <cmath>

float HalfAngleTangent(float degrees) {
  // Converts degrees to the half angle in radians (90 degrees gives x of about 0.785); an odd
  // polynomial in x then follows, with r = x squared.
  const float x = std::fabs(degrees) * 3.1415927f / 360.0f;
  const float r = x * x;
  return x * (1.0f + r * (0.3333314f +
                          r * (0.1333924f +
                               r * (0.05337406f + r * (0.02456509f + r * (0.002900525f + r * 0.009516809f))))));
}

float OutlineTangentOf(float fov) {
  // The sum is formed in float and then capped: fov 60 gives 65 degrees, and fov 85 gives 90,
  // which is capped to 89.
  const double degrees = fov + 5.0f > 89.0f ? 89.0 : double{fov + 5.0f};
  return static_cast<float>(std::tan(degrees * 3.14159265358979323846 / 180.0));
}

void LookAtRotation(Vec3 eye, Vec3 target, Vec3 up, float out[16]) {
  auto unit = [](Vec3 v) {
    const float length = std::sqrt(LengthSquared(v));
    return length != 0.0f ? Vec3{v.x / length, v.y / length, v.z / length} : v;
  };
  const Vec3 z = unit(eye - target);
  const Vec3 side = Cross(up, z);
  const Vec3 y = unit(Cross(z, side));
  const Vec3 x = unit(side);
  // Stored in column order, so each camera axis forms a row: x is row 0, y row 1 and z row 2.
  const float m[16] = {x.x, y.x, z.x, 0.0f, x.y, y.y, z.y, 0.0f, x.z, y.z, z.z, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
  for (int i = 0; i < 16; ++i) out[i] = m[i];
}

void FrustumPlanesOf(const float* projection, const float* modelview,
                     float planes[kFrustumPlaneCount][4]) {
  float c[16];
  for (int col = 0; col < 4; ++col) {
    for (int row = 0; row < 4; ++row) {
      float sum = 0.0f;
      // Entry (row, col) of the product sums projection's row against modelview's column, with
      // both matrices read at 4 * column + row.
      for (int k = 0; k < 4; ++k) sum += projection[4 * k + row] * modelview[4 * col + k];
      c[4 * col + row] = sum;
    }
  }
  auto row = [&](int i, int j) { return c[4 * j + i]; };
  // right, left, bottom, top, far, near: row 3 -+ rows 0, 1, 2.
  const int rows[kFrustumPlaneCount] = {0, 0, 1, 1, 2, 2};
  const float signs[kFrustumPlaneCount] = {-1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 1.0f};
  for (int p = 0; p < kFrustumPlaneCount; ++p) {
    // Each plane is row 3 plus or minus one row of c: right is row 3 minus row 0, and near is row
    // 3 plus row 2.
    for (int j = 0; j < 4; ++j) planes[p][j] = row(3, j) + signs[p] * row(rows[p], j);
    const float length = std::sqrt(planes[p][0] * planes[p][0] + planes[p][1] * planes[p][1] +
                                   planes[p][2] * planes[p][2]);
    if (length == 0.0f) continue;
    for (int j = 0; j < 4; ++j) planes[p][j] /= length;
  }
}

bool SphereInPlanes(const float planes[kFrustumPlaneCount][4], Vec3 centre, float radius) {
  for (int p = 0; p < kFrustumPlaneCount; ++p) {
    const float* q = planes[p];
    if (q[0] * centre.x + q[1] * centre.y + q[2] * centre.z + q[3] <= -radius) return false;
  }
  return true;
}
