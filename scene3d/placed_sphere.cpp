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

PlacedSphere PlaceSphere(const float* c, float radius, const float* m) {
  return {{m[0] * c[0] + m[4] * c[1] + m[8] * c[2] + m[12], m[1] * c[0] + m[5] * c[1] + m[9] * c[2] + m[13],
           m[2] * c[0] + m[6] * c[1] + m[10] * c[2] + m[14]},
          radius * StretchBound(m)};
}
