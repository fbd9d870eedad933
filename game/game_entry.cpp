#include "game/game_entry.h"

#include "core/engine_lifetime.h"
#include "core/engine_settings.h"
#include "desktop/engine_startup.h"
#include "game/game_main.h"

namespace {

#ifdef QUORRAL_HANDHELD
constexpr int32_t kFullScreen = 1;
#else
constexpr int32_t kFullScreen = 0;
#endif

constexpr uint32_t kCommandLineReserve = 256;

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

int32_t GameEntry(DesktopPlatform* instance, void* previousInstance, const char* commandLine,
                  int32_t showCommand) {
  EngineSettings& s = engineSettings;
  s.commandLine = commandLine ? commandLine : "";
  StoreProjectSettings();
  s.commandLine.Reserve(kCommandLineReserve);
  StartEngine(instance, previousInstance, s.commandLine.GetText(), showCommand, "Quorral");
  s.errorLine = 0;
  s.errorCode = 0;
  s.currentLine = 0;
  GameMain();
  EndProgram();
}
