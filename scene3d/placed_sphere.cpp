#include "scene3d/placed_sphere.h"

#include <algorithm>
#include <cmath>

#include "core/basic_number.h"

float StretchBound(const float* m) {
  // Column c of the block is m[4c .. 4c + 2]; products of floats are exact
  // in double.
  double gram[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      gram[i][j] = double{m[4 * i]} * m[4 * j] + double{m[4 * i + 1]} * m[4 * j + 1] +
                   double{m[4 * i + 2]} * m[4 * j + 2];
    }
  }
  double rowSum = 0.0;
  for (const auto& row : gram) {
    rowSum = std::max(rowSum, std::fabs(row[0]) + std::fabs(row[1]) + std::fabs(row[2]));
  }
  const double trace = gram[0][0] + gram[1][1] + gram[2][2];
  // NaN in m gives NaN, which no comparison rejects.
  return ToFloat(std::sqrt(std::min(rowSum, trace)));
}

Vec3 PlacePoint(const float* m, Vec3 p) {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

PlacedSphere PlaceSphere(const float* centre, float radius, const float* m) {
  return {PlacePoint(m, ToVec3(centre)), radius * StretchBound(m)};
}
