/*
 * Checks the scene's object transform stack against a double-precision model of it built from
 * column-order 4×4 matrices. ModelLevel mirrors one stack level: edits mark it uncomposed and
 * Compose multiplies the recorded pieces onto its base matrix. The random test drives the scene
 * through its commands and the model with the same edits, comparing the two whenever the scene
 * composes. The remaining tests pin single cases: axis signs, rotation order, pushing and popping,
 * the 16-entry limits and handing the matrix to the back end.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>

#include "core/number_array.h"
#include "core/engine_settings.h"
#include "scene3d/transform_commands.h"
#include "tests/scene3d/support/recording_scene.h"

namespace {

using Matrix = std::array<double, 16>;  // column order

// Stepping by 5 visits 0, 5, 10 and 15, the diagonal of a 16-element matrix.
Matrix Identity() {
  Matrix m{};
  for (int i = 0; i < 16; i += 5) m[i] = 1;
  return m;
}

// Element (r, c) sits at 4c + r and sums a(r, k)·b(k, c), so the product applied to a vector
// applies b first, then a.
Matrix Times(const Matrix& a, const Matrix& b) {
  Matrix out{};
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k) out[4 * c + r] += a[4 * k + r] * b[4 * c + k];
  return out;
}

// Rodrigues' rotation about a unit axis, right-handed.
Matrix Rotation(double degrees, double x, double y, double z) {
  // Callers pass only axes longer than 0.0001, so the division has a nonzero length.
  const double length = std::sqrt(x * x + y * y + z * z);
  x /= length, y /= length, z /= length;
  const double a = degrees * M_PI / 180, c = std::cos(a), s = std::sin(a), t = 1 - c;
  Matrix m = Identity();
  // For 90° about z (c = 0, s = 1), m[1] = 1 and m[4] = -1: x turns to y, as the sign test below
  // expects.
  m[0] = t * x * x + c, m[4] = t * x * y - s * z, m[8] = t * x * z + s * y;
  m[1] = t * x * y + s * z, m[5] = t * y * y + c, m[9] = t * y * z - s * x;
  m[2] = t * x * z - s * y, m[6] = t * y * z + s * x, m[10] = t * z * z + c;
  return m;
}

// The stack as the engine keeps it, in double precision.
struct ModelLevel {
  Matrix matrix = Identity();
  // A fresh level is the identity and already composed, so Compose returns at once.
  bool composed = true;
  std::vector<Matrix> users;
  std::vector<Matrix> rotations;
  std::array<double, 3> translation{0, 0, 0};
  std::array<double, 3> scale{1, 1, 1};

  // Applied to a point this is scale, then the rotations in the order added (the reverse loop puts
  // the first one next to the scale), then translation, then the user matrices.
  void Compose() {
    if (composed) return;
    for (const Matrix& u : users) matrix = Times(matrix, u);
    Matrix t = Identity();
    t[12] = translation[0], t[13] = translation[1], t[14] = translation[2];
    matrix = Times(matrix, t);
    for (auto r = rotations.rbegin(); r != rotations.rend(); ++r) matrix = Times(matrix, *r);
    Matrix s = Identity();
    s[0] = scale[0], s[5] = scale[1], s[10] = scale[2];
    matrix = Times(matrix, s);
    composed = true;
  }
};

// The scene composes in float, so the tolerance grows with the value: an expected 5 allows 1.2e-3.
void ExpectNear(const float* actual, const Matrix& expected, const char* what) {
  for (int i = 0; i < 16; ++i) {
    EXPECT_NEAR(actual[i], expected[i], 2e-4 * (1 + std::fabs(expected[i]))) << what << " element " << i;
  }
}

TEST(ObjectTransforms, RandomEditsComposeAsTheDoubleProduct) {
  std::mt19937 random(12345);
  std::uniform_real_distribution<float> value(-2, 2);
  std::uniform_int_distribution<int> operation(0, 8);
  RecordingScene scene;
  engineSettings.scene3d = &scene;
  std::vector<ModelLevel> model(1);
  // Operations 0–1 rotate, 2–3 set position or scale, 4 multiplies a user matrix, 5 pushes, 6
  // pops, and 7–8 compose and compare.
  for (int step = 0; step < 3000; ++step) {
    ModelLevel& level = model.back();
    const int op = operation(random);
    if (op <= 1) {
      float axis[3] = {value(random), value(random), value(random)};
      if (op == 1) axis[step % 3] = 0, axis[(step + 1) % 3] = 0;  // about one coordinate axis
      const float angle = value(random) * 90;
      scene.AddRotation(angle, axis[0], axis[1], axis[2]);
      level.composed = false;
      // A level keeps at most 16 rotations, and an axis of length 0.0001 or less turns nothing, so
      // the model records the identity for it.
      if (level.rotations.size() < 16 && std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]) > 0.0001) {
        level.rotations.push_back(Rotation(angle, axis[0], axis[1], axis[2]));
      } else if (level.rotations.size() < 16) {
        level.rotations.push_back(Identity());
      }
    } else if (op == 2 || op == 3) {
      const float v[3] = {value(random), value(random), value(random)};
      if (op == 2) SETPOSITION(v[0], v[1], v[2]); else SETSCALE(v[0], v[1], v[2]);
      // Setting position or scale restarts the level from the parent's matrix, or the identity at
      // level 0, dropping rotations and user matrices while keeping the other of translation and
      // scale.
      level.matrix = model.size() > 1 ? model[model.size() - 2].matrix : Identity();
      level.composed = false;
      level.rotations.clear();
      level.users.clear();
      (op == 2 ? level.translation : level.scale) = {v[0], v[1], v[2]};
    } else if (op == 4) {
      float m[16];
      Matrix u;
      // The diagonal stays 1 with noise of at most ±0.25; the model keeps the matrix only when the
      // scene accepted it, and a level holds 16.
      for (int i = 0; i < 16; ++i) u[i] = m[i] = (i % 5 == 0 ? 1.0f : 0.0f) + value(random) / 8;
      if (scene.AddUserMatrix(m)) {
        level.users.push_back(u);
        level.composed = false;
      }
    } else if (op == 5 && model.size() < 16) {
      level.Compose();
      ModelLevel next;
      next.matrix = level.matrix;
      scene.PushTransformLevel();
      model.push_back(next);
    } else if (op == 6) {
      // At the bottom the pop fails and resets level 0, so the model resets its own bottom level
      // too.
      if (!scene.PopTransformLevel()) {
        model.back() = ModelLevel();
      } else {
        model.pop_back();
      }
    } else {
      scene.ComposeObjectMatrix();
      model.back().Compose();
      ASSERT_EQ(scene.currentLevel + 1, static_cast<int>(model.size()));
      ExpectNear(scene.levels[scene.currentLevel].matrix, model.back().matrix, "random");
      // Stops at the first mismatch instead of repeating it for thousands of steps.
      if (HasFailure()) break;
      // Keep the values bounded: start the level over now and then.
      if (step % 7 == 0) {
        while (scene.PopTransformLevel()) model.pop_back();
        model.back() = ModelLevel();
      }
    }
  }
  engineSettings.scene3d = nullptr;
}

TEST(ObjectTransforms, SingleAxisRotationsTakeTheSignOfTheirAxis) {
  RecordingScene scene;
  // Popping at level 0 resets it, so each call composes from the identity.
  auto composed = [&](float angle, float x, float y, float z) {
    scene.PopTransformLevel();
    scene.AddRotation(angle, x, y, z);
    scene.ComposeObjectMatrix();
    return std::vector<float>(scene.levels[0].matrix, scene.levels[0].matrix + 16);
  };
  // Only the axis direction counts: -z with 90° equals z with -90°.
  EXPECT_EQ(composed(90, 0, 0, 5), composed(90, 0, 0, 1));
  EXPECT_EQ(composed(90, 0, 0, -2), composed(-90, 0, 0, 1));
  const std::vector<float> identity = composed(0, 0, 0, 0);
  // The axis length, about 7e-5, is under the threshold, so nothing turns.
  EXPECT_EQ(composed(45, 0.00005f, 0, 0.00005f), identity);  // too short to turn about
  const std::vector<float> quarter = composed(90, 0, 0, 1);
  EXPECT_NEAR(quarter[1], 1.0f, 1e-6);  // x goes to y
  EXPECT_NEAR(quarter[4], -1.0f, 1e-6);
}

TEST(ObjectTransforms, RotationsTurnInTheOrderAdded) {
  RecordingScene scene;
  scene.AddRotation(90, 1, 0, 0);
  scene.AddRotation(90, 0, 1, 0);
  scene.ComposeObjectMatrix();
  const float* m = scene.levels[0].matrix;
  // (0, 0, 1) turned about x becomes (0, -1, 0); about y that stays.
  EXPECT_NEAR(m[8], 0.0f, 1e-6);
  EXPECT_NEAR(m[9], -1.0f, 1e-6);
  EXPECT_NEAR(m[10], 0.0f, 1e-6);
}

TEST(ObjectTransforms, LevelsNestAndPopToTheIdentity) {
  RecordingScene scene;
  engineSettings.scene3d = &scene;
  SETPOSITION(5, 0, 0);
  PUSHTRANSFORM();
  EXPECT_EQ(scene.currentLevel, 1);
  // The pushed level starts composed, carrying its parent's translation in element 12.
  EXPECT_EQ(scene.levels[1].composed, 1);
  EXPECT_EQ(scene.levels[1].matrix[12], 5.0f);
  POPTRANSFORM();
  scene.ComposeObjectMatrix();
  EXPECT_EQ(scene.levels[0].matrix[12], 5.0f);
  EXPECT_FALSE(scene.PopTransformLevel());
  EXPECT_EQ(scene.levels[0].matrix[12], 0.0f);
  EXPECT_EQ(scene.levels[0].translation[0], 0.0f);

  // Rotations end with a new position; scale and translation are kept.
  scene.AddRotation(30, 0, 1, 0);
  SETSCALE(2, 2, 2);
  EXPECT_EQ(scene.levels[0].rotationCount, 0);
  scene.ComposeObjectMatrix();
  EXPECT_EQ(scene.levels[0].matrix[0], 2.0f);
  // A composed level is left alone until edited.
  scene.levels[0].matrix[0] = 9.0f;
  scene.ComposeObjectMatrix();
  EXPECT_EQ(scene.levels[0].matrix[0], 9.0f);
  engineSettings.scene3d = nullptr;
}

TEST(ObjectTransforms, LimitsOfTheStackAndOfALevelHold) {
  RecordingScene scene;
  engineSettings.scene3d = &scene;
  // Twenty pushes stop at level 15; of twenty rotations, the one with angle 15 is the last kept.
  for (int i = 0; i < 20; ++i) PUSHTRANSFORM();
  EXPECT_EQ(scene.currentLevel, 15);
  for (int i = 0; i < 20; ++i) ADDROTATION(i, 1, 0, 0);
  EXPECT_EQ(scene.levels[15].rotationCount, 16);
  EXPECT_EQ(scene.levels[15].rotations[15][0], 15.0f);

  NumberArray matrix;
  matrix.Dimension(16);
  for (int i = 0; i < 16; ++i) matrix.At(i) = i == 0 || i == 5 || i == 10 || i == 15 ? 1 : 0;
  // Seventeen identity matrices leave 16; a 15-element array and, on level 14, a 4×4
  // two-dimensional one are not taken.
  for (int i = 0; i < 17; ++i) MULTOBJECTMATRIX(matrix);
  EXPECT_EQ(scene.levels[15].userMatrixCount, 16);
  NumberArray wrong;
  wrong.Dimension(15);
  MULTOBJECTMATRIX(wrong);
  NumberArray square;
  square.Dimension(4, 4);
  scene.PopTransformLevel();
  MULTOBJECTMATRIX(square);
  EXPECT_EQ(scene.levels[14].userMatrixCount, 0);
  engineSettings.scene3d = nullptr;
}

TEST(ObjectTransforms, ApplyingMultipliesTheBackEndsMatrix) {
  RecordingScene scene;
  scene.AddRotation(90, 0, 0, 1);
  // The composed matrix goes to the back end (recorded in multiplied), and the level stays
  // composed.
  scene.ApplyObjectMatrix();
  ASSERT_EQ(scene.multiplied.size(), 16u);
  EXPECT_NEAR(scene.multiplied[1], 1.0f, 1e-6);
  EXPECT_EQ(scene.levels[0].composed, 1);
}

}  // namespace
