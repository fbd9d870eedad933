// The desktop program: hands the text after the program's name and a
// visible show command to the game's entry, which never returns.

#include <string>

#include "desktop/platform/sdl_platform.h"
#include "game/game_entry.h"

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

}  // namespace

int main(int argc, char** argv) {
  // The platform lives until the process ends: tearing the display down in
  // the exit handlers can hang the GL driver's worker threads.
  SdlPlatform* platform = new SdlPlatform;
  const std::string commandLine = CommandLineText(argc, argv);
  GameEntry(platform, nullptr, commandLine.c_str(), kShowNormal);
}
