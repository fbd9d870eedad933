// The desktop program: stores the project settings, starts the engine and
// runs the game until it ends through EndProgram.

#include <string>

#include "core/engine_lifetime.h"
#include "core/engine_settings.h"
#include "desktop/engine_startup.h"
#include "desktop/platform/sdl_platform.h"

namespace {

constexpr int kShowNormal = 1;

// The text after the program's name, as the system would pass it.
std::string CommandLineText(int argc, char** argv) {
  std::string text;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) text += ' ';
    text += argv[i];
  }
  return text;
}

void StoreProjectSettings() {
  EngineSettings& s = engineSettings;
  s.screenWidth = 320;
  s.screenHeight = 240;
  s.framesPerSecond = 60;
  s.fullScreen = 0;
  s.debugMode = 0;
  s.multisampleCount = 0;
  s.pointerCapture = 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The platform lives until the process ends: tearing the display down in
  // the exit handlers can hang the GL driver's worker threads.
  SdlPlatform* platform = new SdlPlatform;
  engineSettings.commandLine = CommandLineText(argc, argv).c_str();
  StoreProjectSettings();
  engineSettings.commandLine.Reserve(256);
  StartEngine(platform, nullptr, engineSettings.commandLine.GetText(), kShowNormal, "Quorral");
  engineSettings.errorLine = 0;
  engineSettings.errorCode = 0;
  engineSettings.currentLine = 0;
  // The game's main routine runs here once it exists.
  ENDPROGRAM();
}
