/*
 * Writes the fixed engine settings; only fullScreen depends on the build, 1 when QUORRAL_HANDHELD
 * is defined, else 0.
 */
#include "game/project_settings.h"

#include "core/engine_settings.h"

namespace {

#ifdef QUORRAL_HANDHELD
constexpr int32_t kFullScreen = 1;
#else
constexpr int32_t kFullScreen = 0;
#endif

}  // namespace

void StoreProjectSettings() {
  EngineSettings& s = engineSettings;
  s.screenWidth = 320;
  s.screenHeight = 240;
  s.framesPerSecond = 60;
  s.fullScreen = kFullScreen;
  s.debugMode = 0;
  s.multisampleCount = 0;
  s.pointerCapture = 0;
}
