// The object transform stack: levels composed lazily into one matrix.
#include <cmath>
#include <cstring>

#include "scene3d/zuvazede3z.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
// An axis this short or shorter is not normalised, and its rotation is dropped.
constexpr float kShortestAxis = 0.0001f;

void LoadIdentity(float* m) {
  for (int i = 0; i < 16; ++i) m[i] = i % 5 == 0 ? 1.0f : 0.0f;
}

// m := m x x, each element a float sum over k of m[r][k] x[k][c].
void MultiplyInPlace(float* m, const float* x) {
  // The product is built in a temporary because every output element still reads the old m.
  float out[16];
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      float sum = 0.0f;
      // Storage is column-major: row r, column c sits at 4*c + r.
      for (int k = 0; k < 4; ++k) sum += m[4 * k + r] * x[4 * c + k];
      out[4 * c + r] = sum;
    }
  }
  std::memcpy(m, out, sizeof out);
}

// The rotation of angle degrees about the axis, as a right-handed rotation
// matrix; false when the axis is too short to turn about.
bool RotationMatrix(const float* rotation, float* m) {
  const float radians = rotation[0] * kDegreesToRadians;
  const float s = static_cast<float>(std::sin(double{radians}));
  const float c = static_cast<float>(std::cos(double{radians}));
  float x = rotation[1];
  float y = rotation[2];
  float z = rotation[3];
  LoadIdentity(m);
  const int nonZero = (x != 0.0f) + (y != 0.0f) + (z != 0.0f);
  // A single nonzero component is taken as a coordinate axis without normalising, so only its sign
  // counts. For example, (90, 0, 0, -5) turns -90 degrees about x.
  if (nonZero == 1) {
    // About one coordinate axis, its sign giving the direction.
    const float sign = x + y + z > 0.0f ? 1.0f : -1.0f;
    const int a = x != 0.0f ? 0 : y != 0.0f ? 1 : 2;
    const int p = (a + 1) % 3;
    const int q = (a + 2) % 3;
    m[5 * p] = c;
    m[5 * q] = c;
    m[4 * q + p] = -s * sign;
    m[4 * p + q] = s * sign;
    return true;
  }
  const float length = std::sqrt(x * x + y * y + z * z);
  // The negated test also rejects a NaN length.
  if (!(length > kShortestAxis)) return false;
  x /= length;
  y /= length;
  z /= length;
  // This is the axis-angle form with t = 1 - cos. In column-major order m[1] is row 1, column 0,
  // and m[4] is row 0, column 1.
  const float t = 1.0f - c;
  m[0] = x * x * t + c;
  m[1] = y * x * t + z * s;
  m[2] = x * z * t - y * s;
  m[4] = x * y * t - z * s;
  m[5] = y * y * t + c;
  m[6] = y * z * t + x * s;
  m[8] = x * z * t + y * s;
  m[9] = y * z * t - x * s;
  m[10] = z * z * t + c;
  return true;
}

// A new level starts from its parent's composed matrix with no entries of its own, so it is
// already composed.
void ResetLevel(TransformLevel& level, const float* parent) {
  level.userMatrixCount = 0;
  level.rotationCount = 0;
  level.scale[0] = level.scale[1] = level.scale[2] = 1.0f;
  level.translation[0] = level.translation[1] = level.translation[2] = 0.0f;
  if (parent) {
    std::memcpy(level.matrix, parent, sizeof level.matrix);
  } else {
    LoadIdentity(level.matrix);
  }
  level.composed = 1;
}

}  // namespace

void Zuvazede3Z::ComposeObjectMatrix() {
  TransformLevel& level = levels[currentLevel];
  // With composed at 1 the matrix is used as it stands. Otherwise this level's entries are
  // right-multiplied onto the matrix held.
  if (level.composed == 1) return;
  float* m = level.matrix;
  // The order is user matrices, then translation, then rotations, then scale. A point is therefore
  // scaled first, then turned, then moved, then put through the user matrices.
  for (int32_t i = 0; i < level.userMatrixCount; ++i) MultiplyInPlace(m, level.userMatrices[i]);
  const float* t = level.translation;
  if (t[0] != 0.0f || t[1] != 0.0f || t[2] != 0.0f) {
    float translation[16];
    LoadIdentity(translation);
    translation[12] = t[0];
    translation[13] = t[1];
    translation[14] = t[2];
    MultiplyInPlace(m, translation);
  }
  // Rotations multiply from the last added back to the first, so the first one added acts on a
  // point first. An axis that is too short is skipped.
  for (int32_t i = level.rotationCount - 1; i >= 0; --i) {
    float rotation[16];
    if (RotationMatrix(level.rotations[i], rotation)) MultiplyInPlace(m, rotation);
  }
  const float* s = level.scale;
  if (s[0] != 1.0f || s[1] != 1.0f || s[2] != 1.0f) {
    float scale[16];
    LoadIdentity(scale);
    scale[0] = s[0];
    scale[5] = s[1];
    scale[10] = s[2];
    MultiplyInPlace(m, scale);
  }
  level.composed = 1;
}

void Zuvazede3Z::ApplyObjectMatrix() {
  ComposeObjectMatrix();
  // The level is composed before its matrix goes into the current matrix, so entries added since
  // the last compose count.
  MultiplyCurrentMatrix(levels[currentLevel].matrix);
}

void Zuvazede3Z::PushTransformLevel() {
  if (currentLevel >= kTransformLevelCount - 1) return;  // no level left above
  ComposeObjectMatrix();
  const float* parent = levels[currentLevel].matrix;
  ++currentLevel;
  ResetLevel(levels[currentLevel], parent);
}

bool Zuvazede3Z::PopTransformLevel() {
  if (currentLevel > 0) {
    --currentLevel;
    return true;
  }
  // A pop at level 0 resets it to identity and answers false, which ends PopAllTransformLevels'
  // loop. Popping all levels therefore always leaves level 0 cleared.
  ResetLevel(levels[0], nullptr);
  return false;
}

void Zuvazede3Z::PopAllTransformLevels() {
  while (PopTransformLevel()) {
  }
}

void Zuvazede3Z::ResetLevelToParent() {
  TransformLevel& level = levels[currentLevel];
  if (currentLevel > 0) {
    // Unlike ResetLevel, the scale and translation stay and composed is cleared, so the next
    // compose applies them again onto the parent's matrix.
    std::memcpy(level.matrix, levels[currentLevel - 1].matrix, sizeof level.matrix);
  } else {
    LoadIdentity(level.matrix);
  }
  level.composed = 0;
  level.rotationCount = 0;
  level.userMatrixCount = 0;
}

void Zuvazede3Z::SetTextureOffset(float u, float v) {
  textureOffsetU = u;
  textureOffsetV = v;
}

void Zuvazede3Z::AddRotation(float angle, float x, float y, float z) {
  TransformLevel& level = levels[currentLevel];
  level.composed = 0;
  // composed is cleared even when a full level drops the rotation.
  if (level.rotationCount >= kLevelEntryCount) return;
  float* rotation = level.rotations[level.rotationCount++];
  rotation[0] = angle;
  rotation[1] = x;
  rotation[2] = y;
  rotation[3] = z;
}

bool Zuvazede3Z::AddUserMatrix(const float* m) {
  TransformLevel& level = levels[currentLevel];
  // A full level refuses the matrix and leaves composed as it was.
  if (level.userMatrixCount >= kLevelEntryCount) return false;
  level.composed = 0;
  std::memcpy(level.userMatrices[level.userMatrixCount++], m, sizeof level.userMatrices[0]);
  return true;
}
