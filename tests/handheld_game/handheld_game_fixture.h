#pragma once
// The game on the handheld program, on the model of its machine: the
// game's media on the card, the engine started as the program starts it,
// and every frame the display shows handed to the test (ShowFrame).
// Standard output is kept and shown when a test fails; running out of
// memory fails it.

#include <cstdio>
#include <string>

#include "core/engine_lifetime.h"
#include "desktop/engine_startup.h"
#include "game/game_variables.h"
#include "game/project_settings.h"
#include "tests/handheld/handheld_fixture.h"
#include "tests/support/handheld_card.h"

class HandheldGameTest : public HandheldTest, public FrameSink {
 protected:
  void SetUp() override {
    HandheldTest::SetUp();
    ASSERT_TRUE(CopyGameMedia(QUORRAL_MEDIA_DIR, Card("/mnt/sd/game"))) << QUORRAL_MEDIA_DIR;
    gameVariables = GameVariables{};
    StoreProjectSettings();
    Model().SetFrameSink(this);
    StartCapture();
    StartEngine(nullptr, nullptr, "", 1, "Quorral");
  }

  void TearDown() override {
    Model().SetFrameSink(nullptr);
    const std::string output = EndCapture();
    if (HasFailure()) std::printf("%s", output.c_str());
    EXPECT_EQ(output.find("Out of memory"), std::string::npos) << output;
    EXPECT_EQ(output.find("out of mem"), std::string::npos) << output;
    ShutdownEngine();
    HandheldTest::TearDown();
  }
};
