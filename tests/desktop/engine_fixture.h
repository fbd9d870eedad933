#pragma once
// Starts the whole desktop engine on the offscreen platform: a virtual
// clock, scripted messages and keys, the frames read back before each
// present. Every test gets its own temporary folder for the error log.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/platform/offscreen_platform.h"
#include "tests/support/test_folder.h"

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The project settings of the game, then StartEngine.
  void StartGameEngine(int32_t showCommand = 1);
  // The same, with start-up's "Init OK" kept off the test's output.
  void StartGameEngineQuietly(int32_t showCommand = 1);
  std::string ErrorLogText() const;

  OffscreenPlatform* platform = nullptr;
  std::string folder;       // the test's temporary folder
  std::string initialCwd;

 private:
  TestFolder testFolder_;
};

// The engine started quietly before each test.
class RunningEngineFixture : public EngineFixture {
 protected:
  void SetUp() override;
};

// Settings back to those of a program that has just been loaded.
void ResetEngineSettings();
