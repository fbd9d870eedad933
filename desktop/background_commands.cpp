#include "desktop/background_commands.h"

#include "core/engine_settings.h"
#include "desktop/renderer/zeza_ro_zaderozi.h"

void CLEARBACKGROUND() {
  ZezaROZaderozi* renderer = engineSettings.renderer;
  if (!renderer) return;
  renderer->FreeBackground(0);
  renderer->ClearColourBuffer();
}
