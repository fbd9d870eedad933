#pragma once
// What the handheld's frame and drawing-area commands ask of a 3D engine.
// The handheld program has none yet: the null object in place does
// nothing, so the frame skips its 3D steps. A 3D engine installs its own.

class Scene3dSteps {
 public:
  virtual ~Scene3dSteps() = default;
  // Ends an open stencil-shadow pass.
  virtual void CloseShadowPass() = 0;
  // The per-frame texture state back to none (bump mapping off).
  virtual void ResetTextureState() = 0;
};

// The steps in use: an installed engine's, else the null object.
Scene3dSteps& ActiveScene3dSteps();
// Installs steps (not owned); null puts the null object back.
void UseScene3dSteps(Scene3dSteps* steps);
