#include "handheld/graphics/scene3d/graphics_startup.h"

#include "desktop/renderer/polygon_vertex.h"
#include "handheld/graphics/fixed_gl/fixed_maths.h"
#include "handheld/graphics/fixed_gl/gl_context.h"
#include "scene3d/cel_shades.h"

void StartHandheldGraphics() {
  swr::InitFixedTrig();
  swr::StartupContext();
  // The display record is built at compile time (screen_device.cpp).
  PolygonListStaticInit();
  // Nothing on the handheld fills the cel steps: they stay empty.
  CelShades.count = 0;
}
