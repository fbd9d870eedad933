#include "tests/game/game_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

void GameFixture::SetUp() {
  // A death test's child runs the test again from the start and finds its
  // parent's folder in the environment.
  const char* inherited = std::getenv("QUORRAL_TEST_FOLDER");
  if (inherited && *inherited) {
    folder = inherited;
  } else {
    char pattern[] = "/tmp/quorral-game-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    setenv("QUORRAL_TEST_FOLDER", folder.c_str(), 1);
  }
  setenv("TMPDIR", folder.c_str(), 1);
  char cwd[4096] = {};
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  initialCwd = cwd;
  game = std::make_unique<ScriptedGame>();
  if (!game->Ready()) GTEST_SKIP() << "no offscreen OpenGL context on this machine";
}

void GameFixture::TearDown() {
  game.reset();
  if (chdir(initialCwd.c_str()) != 0) ADD_FAILURE() << "cannot return to " << initialCwd;
  std::remove((folder + "/ErrorLog.txt").c_str());
  rmdir(folder.c_str());
  unsetenv("QUORRAL_TEST_FOLDER");
}
