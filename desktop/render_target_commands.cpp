/*
 * Converts each numeric command argument to an integer and passes it to the engine's current
 * renderer, doing nothing while no renderer is set.
 */
#include "desktop/render_target_commands.h"

#include "core/basic_number.h"
#include "core/engine_settings.h"
#include "desktop/renderer/zeza_ro_zaderozi.h"

void CREATERENDERTARGET(double s, double n, double w, double h) {
  ZezaROZaderozi* renderer = engineSettings.renderer;
  const int32_t sprite = ToInt32(n);
  if (!renderer || !IsSpriteNumber(sprite)) return;
  renderer->CreateRenderTarget(ToInt32(s), sprite, ToInt32(w), ToInt32(h));
}

void SELECTRENDERTARGET(double s) {
  ZezaROZaderozi* renderer = engineSettings.renderer;
  if (!renderer) return;
  const int32_t screen = ToInt32(s);
  // A negative number leaves render-target drawing; any other number goes to the renderer, which
  // decides whether that screen exists.
  if (screen < 0) {
    renderer->EndRenderTarget();
  } else {
    renderer->SelectRenderTarget(screen);
  }
}
