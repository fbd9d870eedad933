#pragma once
// An object matrix M inverted as a rigid motion: the transpose of its 3x3
// block and the translation -(R^T t). The effects carry the light and the
// camera into a mesh's space with it; a scale in M is applied once more
// rather than undone (the cel outline takes it out again).

#include "scene3d/vec3.h"

struct RigidInverse {
  float r[9];  // row-major R^T
  Vec3 t;

  explicit RigidInverse(const float* m) {
    for (int row = 0; row < 3; ++row) {
      for (int col = 0; col < 3; ++col) r[3 * row + col] = m[4 * row + col];
    }
    const Vec3 translation{m[12], m[13], m[14]};
    t = -Rotate(translation);
  }
  Vec3 Rotate(Vec3 p) const {
    return {r[0] * p.x + r[1] * p.y + r[2] * p.z, r[3] * p.x + r[4] * p.y + r[5] * p.z,
            r[6] * p.x + r[7] * p.y + r[8] * p.z};
  }
  Vec3 Point(Vec3 p) const { return Rotate(p) + t; }
};
