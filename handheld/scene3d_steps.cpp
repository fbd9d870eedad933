/*
 * Keeps the installed 3D steps in a file-level pointer and falls back to a static do-nothing
 * object while none is installed.
 */
#include "handheld/scene3d_steps.h"

namespace {

class NullScene3dSteps : public Scene3dSteps {
 public:
  void CloseShadowPass() override {}
  void ResetTextureState() override {}
};

NullScene3dSteps nullSteps;
Scene3dSteps* installed = nullptr;

}  // namespace

Scene3dSteps& ActiveScene3dSteps() { return installed ? *installed : nullSteps; }

void UseScene3dSteps(Scene3dSteps* steps) { installed = steps; }
