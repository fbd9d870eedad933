/*
 * Fills the engine settings, starts the engine with the stored command line, clears the error and
 * line counters, then runs the game until EndProgram ends the process.
 */
#include "game/game_entry.h"

#include "core/engine_lifetime.h"
#include "core/engine_settings.h"
#include "desktop/engine_startup.h"
#include "game/game_main.h"
#include "game/project_settings.h"

namespace {

constexpr uint32_t kCommandLineReserve = 256;

}  // namespace

int32_t GameEntry(DesktopPlatform* instance, void* previousInstance, const char* commandLine,
                  int32_t showCommand) {
  EngineSettings& s = engineSettings;
  // A null command line is stored as an empty one.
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
