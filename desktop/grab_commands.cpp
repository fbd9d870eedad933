/*
 * Thin command wrappers over the renderer held in engineSettings: arguments become 32-bit
 * integers, and without a renderer or with a refused sprite number the result is 0 and the
 * renderer is never called.
 */
#include "desktop/grab_commands.h"

#include "core/basic_number.h"
#include "core/engine_settings.h"
#include "desktop/renderer/zeza_ro_zaderozi.h"

double GRABSCREENTOSPRITE(double n, double x, double y, double w, double h) {
  ZezaROZaderozi* renderer = engineSettings.renderer;
  const int32_t sprite = ToInt32(n);
  if (!renderer || !IsSpriteNumber(sprite)) return 0;
  return renderer->GrabScreenToSprite(sprite, ToInt32(x), ToInt32(y), ToInt32(w), ToInt32(h));
}

double WRITESCREENFILE(const BasicString& name) {
  ZezaROZaderozi* renderer = engineSettings.renderer;
  // The && short-circuits, so SaveScreen runs only when a renderer exists; FromFlag gives the
  // command's 1 or 0.
  return FromFlag(renderer && renderer->SaveScreen(name.GetText()));
}

double WRITESPRITEFILE(const BasicString& name, double n) {
  ZezaROZaderozi* renderer = engineSettings.renderer;
  const int32_t sprite = ToInt32(n);
  return FromFlag(renderer && IsSpriteNumber(sprite) && renderer->SaveSprite(sprite, name.GetText()));
}
