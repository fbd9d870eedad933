#pragma once
// A test of the game: its own temporary folder for the error log and the
// game on the scripted platform.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/game/support/scripted_game.h"
#include "tests/support/test_folder.h"

class GameFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<ScriptedGame> game;
  std::string folder;
  std::string initialCwd;

 private:
  TestFolder testFolder_;
};
