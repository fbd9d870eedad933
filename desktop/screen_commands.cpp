/*
 * Applies the screen commands to the engine's shared settings. SCREENMODE stores the requested
 * size and full-screen flag first, then, only when a renderer exists, changes its mode and points
 * input and sound at the renderer's window. QUERYSCREENSIZE reads the size back from the renderer.
 * SETDRAWAREA turns off the scene's shadow pass before setting the viewport.
 */
#include "desktop/opengl/gl_renderer.h"
#include "desktop/screen_commands.h"

#include "core/basic_number.h"
#include "core/engine_settings.h"
#include "desktop/frame_commands.h"
#include "desktop/input_devices.h"
#include "desktop/platform/mouse_device.h"
#include "desktop/renderer/zeza_ro_zaderozi.h"
#include "desktop/sound_device.h"
#include "scene3d/zuvazede3z.h"

namespace {
// How many frames SCREENMODE shows after the mode change before it returns.
constexpr int kFramesAfterModeChange = 5;
}

void SCREENMODE(double width, double height, double fullScreen) {
  EngineSettings& s = engineSettings;
  s.screenWidth = ToInt32(width);
  s.screenHeight = ToInt32(height);
  s.fullScreen = ToInt32(fullScreen);
  ZezaROZaderozi* renderer = s.renderer;
  // With no renderer the values stay stored in the settings and nothing else is done.
  if (!renderer) return;
  renderer->ChangeScreenMode(s.screenWidth, s.screenHeight, 0, s.fullScreen);
  if (s.inputDevices) {
    InputDevices& input = *s.inputDevices;
    // A shown pointer gets the shared mouse level and a hidden one the exclusive level.
    input.SetMouseLevel(input.pointerShown ? kMouseShared : kMouseExclusive);
    input.SetPointerShape(input.pointerShown != 0);
    // The window is read after ChangeScreenMode, so input takes the renderer's window as it is
    // after the change.
    input.window = ScreenWindowOf(renderer);
  }
  if (s.soundDevice) s.soundDevice->SetSoundCooperativeLevel(ScreenWindowOf(renderer));
  for (int i = 0; i < kFramesAfterModeChange; ++i) SHOWFRAME();
}

void QUERYSCREENSIZE(double* width, double* height) {
  // Without a renderer both sizes are 0.
  const ZezaROZaderozi* renderer = engineSettings.renderer;
  *width = renderer ? renderer->width : 0;
  *height = renderer ? renderer->height : 0;
}

void SETDRAWAREA(double x, double y, double w, double h) {
  if (engineSettings.scene3d) engineSettings.scene3d->SetShadowPass(false);
  if (engineSettings.renderer) {
    engineSettings.renderer->SetViewport(ToInt32(x), ToInt32(y), ToInt32(w), ToInt32(h));
  }
}
