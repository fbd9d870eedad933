/*
 * Script 3D transform commands that forward to the scene's current transform level; each returns
 * without effect when no 3D scene exists.
 */
#include "scene3d/transform_commands.h"

#include "core/basic_number.h"
#include "core/engine_settings.h"
#include "core/number_array.h"
#include "scene3d/zuvazede3z.h"

void ADDROTATION(double angle, double x, double y, double z) {
  if (Zuvazede3Z* scene = engineSettings.scene3d) {
    scene->AddRotation(ToFloat(angle), ToFloat(x), ToFloat(y), ToFloat(z));
  }
}

void SETPOSITION(double x, double y, double z) {
  Zuvazede3Z* scene = engineSettings.scene3d;
  if (!scene) return;
  // Clears the level's rotations and user matrices, so the new translation replaces them rather
  // than adding to them; the level's scale is kept.
  scene->ResetLevelToParent();
  float* t = scene->levels[scene->currentLevel].translation;
  t[0] = ToFloat(x);
  t[1] = ToFloat(y);
  t[2] = ToFloat(z);
}

void SETSCALE(double x, double y, double z) {
  Zuvazede3Z* scene = engineSettings.scene3d;
  if (!scene) return;
  scene->ResetLevelToParent();
  float* s = scene->levels[scene->currentLevel].scale;
  s[0] = ToFloat(x);
  s[1] = ToFloat(y);
  s[2] = ToFloat(z);
}

void MULTOBJECTMATRIX(const NumberArray& array) {
  Zuvazede3Z* scene = engineSettings.scene3d;
  // Only a one-dimensional array of exactly 16 elements with data is accepted; the doubles are
  // narrowed to floats in the given column order.
  if (!scene || array.size[0] != 16 || array.size[1] != 0 || !array.data) return;
  float m[16];
  for (int32_t i = 0; i < 16; ++i) m[i] = ToFloat(array.data[i]);
  scene->AddUserMatrix(m);
}

void PUSHTRANSFORM() {
  if (Zuvazede3Z* scene = engineSettings.scene3d) scene->PushTransformLevel();
}

void POPTRANSFORM() {
  if (Zuvazede3Z* scene = engineSettings.scene3d) scene->PopTransformLevel();
}
