// The game's entry, as the program runs it: settings, start-up, the game
// and the end of the process, in a child process.

#include <cstdio>
#include <cstdlib>

#include "core/engine_settings.h"
#include "game/game_entry.h"
#include "game/game_variables.h"
#include "tests/game/game_fixture.h"
#include "tests/game/test_keys.h"

namespace {

int32_t framesAfterQuit = 0;

// Written as the process ends, after the program's own end.
void ReportAtExit() {
  const EngineSettings& s = engineSettings;
  std::fprintf(stderr, "settings %dx%d@%d full=%d debug=%d samples=%d capture=%d [%s] frames after quit %d\n",
               s.screenWidth, s.screenHeight, s.framesPerSecond, s.fullScreen, s.debugMode,
               s.multisampleCount, s.pointerCapture, s.commandLine.GetText(), framesAfterQuit);
}

using GameEntryTest = GameFixture;

TEST_F(GameEntryTest, QuitCombinationEndsTheProgramWithCode0AfterOneLastFrame) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::atexit(ReportAtExit);
        game->script = [](const GameFrame& frame) {
          if (frame.number == 2) frame.Hold({keys::kF});
          if (frame.number == 3) frame.Hold({keys::kLeftShift, keys::kRightShift, keys::kEnter});
          if (gameVariables.quit == 1) ++framesAfterQuit;
          if (frame.number > 100) std::_Exit(3);  // the combination was missed
        };
        GameEntry(&game->platform, nullptr, "-level 3", 1);
        std::_Exit(4);  // the entry returned
      },
      ::testing::ExitedWithCode(0),
      "settings 320x240@60 full=0 debug=0 samples=0 capture=0 \\[-level 3\\] frames after quit 1");
}

}  // namespace
