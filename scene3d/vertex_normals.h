#pragma once
// The model files' table of 162 unit vertex normals. Normal, tangent and
// bitangent indices of packed vertices all refer to it.

#include <cstdint>

#include "scene3d/vec3.h"

inline constexpr int32_t kVertexNormalCount = 162;

extern const float kVertexNormals[kVertexNormalCount][3];
// The same for every byte value: entries past 161 are (0, 0, 0), so an
// index byte needs no check.
extern const float kVertexNormalsByByte[256][3];

// Entry index; (0, 0, 0) for an index outside the table.
inline Vec3 VertexNormal(int32_t index) {
  if (index < 0 || index >= kVertexNormalCount) return {};
  return ToVec3(kVertexNormals[index]);
}
