#pragma once
// Tests of the game's routines one pass at a time, on an engine started
// once per suite with every asset of the game loaded; each test starts from
// the state the loading screen leaves, with no key held.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "game/game_variables.h"
#include "tests/game/support/scripted_game.h"

class GameLogicTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  // Exactly these keys are held until the next call.
  static void Hold(std::initializer_list<int32_t> keys);
  // The frame the next frame command presents.
  static Screenshot CaptureNextFrame(void (*draw)());

  // Fighter 1 at (oneX, oneY), fighter 2 at (twoX, twoY).
  void PlaceFighters(double oneX, double oneY, double twoX, double twoY) {
    one.x = oneX;
    one.y = oneY;
    two.x = twoX;
    two.y = twoY;
  }

  static ScriptedGame* game;
  static std::string folder;
  FighterRecord& one = gameVariables.fighter1;
  FighterRecord& two = gameVariables.fighter2;
};
