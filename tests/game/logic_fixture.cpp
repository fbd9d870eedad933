#include "tests/game/logic_fixture.h"

#include "desktop/sound_commands.h"
#include "desktop/sprite_commands.h"
#include "game/game_assets.h"
#include "tests/support/test_folder.h"


ScriptedGame* GameLogicTest::game = nullptr;
std::string GameLogicTest::folder;

namespace {

GameVariables loadedState;
// Made and removed with the suite, never at exit: a forked child's exit
// must not remove its parent's folder.
TestFolder* suiteFolder = nullptr;

}  // namespace

void GameLogicTest::SetUpTestSuite() {
  suiteFolder = new TestFolder;
  if (suiteFolder->Make("quorral-game-logic")) {
    folder = suiteFolder->Path();
    suiteFolder->UseAsTemporaryFolder();
  }
  game = new ScriptedGame;
  if (!game->Ready()) return;
  game->StartEngineForGame();
  // What the tests draw and test collisions with, keyed as the game loads
  // them: fighter 1's character 5 and fighter 2's character 4.
  SETKEYCOLOR(39968);
  LOADSPRITE("stages/bg1.png", 200);
  LOADSPRITE("misc/shadow.png", 2);
  LOADSPRITE("misc/shadow.png", 3);
  LOADFRAMESTRIP("chars/1.png", 4, 48, 48);
  LOADFRAMESTRIP("chars/2.png", 5, 48, 48);
  LOADFRAMESTRIP("misc/defend.png", 501, 48, 48);
  LOADSPRITE("misc/pause.png", 500);
  LOADEFFECT("sounds/punch.wav", 100, 1);
  gameVariables.volume = 0.7;
  SetGameStartValues();
  loadedState = gameVariables;
}

void GameLogicTest::TearDownTestSuite() {
  delete game;
  game = nullptr;
  delete suiteFolder;  // removes it
  suiteFolder = nullptr;
}

void GameLogicTest::SetUp() {
  ASSERT_TRUE(game->Ready()) << "no offscreen OpenGL context (Mesa's EGL)";
  gameVariables = loadedState;
  STOPALLEFFECTS();
  game->script = nullptr;
  Hold({});
}

void GameLogicTest::Hold(std::initializer_list<int32_t> keys) {
  game->platform.ReleaseAllKeys();
  for (int32_t key : keys) game->platform.HoldKey(key);
}

Screenshot GameLogicTest::CaptureNextFrame(void (*draw)()) {
  Screenshot shot;
  game->script = [&shot](const GameFrame& frame) { shot = frame.Capture(); };
  draw();
  game->script = nullptr;
  return shot;
}
