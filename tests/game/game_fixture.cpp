/*
 * Gives each game test its own temporary folder and a scripted game, then destroys the game before
 * removing the folder.
 */
#include "tests/game/game_fixture.h"

void GameFixture::SetUp() {
  ASSERT_TRUE(testFolder_.Make("quorral-game", "QUORRAL_TEST_FOLDER"));
  folder = testFolder_.Path();
  initialCwd = testFolder_.InitialWorkingFolder();
  testFolder_.UseAsTemporaryFolder();
  game = std::make_unique<ScriptedGame>();
  ASSERT_TRUE(game->Ready()) << "no offscreen OpenGL context (Mesa's EGL)";
}

void GameFixture::TearDown() {
  game.reset();
  testFolder_.Remove();
}
