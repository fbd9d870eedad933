#include "handheld/graphics/scene3d/graphics_startup.h"

#include "handheld/graphics/fixed_gl/fixed_maths.h"
#include "handheld/graphics/fixed_gl/gl_context.h"
#include "scene3d/cel_shades.h"

void StartHandheldGraphics() {
  swr::InitFixedTrig();
  swr::StartupContext();
  // The 2D renderer's display record and polygon list are built with the
  // renderer, which starts after this.
  // Nothing on the handheld fills the cel steps: they stay empty.
  CelShades.count = 0;
}
