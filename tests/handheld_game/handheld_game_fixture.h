#pragma once
// The game on the handheld program, on the model of its machine: the
// game's media on the card, the engine started as the program starts it,
// every frame the display shows handed to the test (ShowFrame), and the
// desktop's keys held as the pad's buttons.
// Standard output is kept and shown when a test fails; running out of
// memory fails it.

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/engine_lifetime.h"
#include "desktop/engine_startup.h"
#include "game/game_variables.h"
#include "game/project_settings.h"
#include "tests/game/test_keys.h"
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

  // Exactly the buttons the handheld reads as these desktop keys are held
  // from now on; S and left Ctrl are one button.
  void HoldKeys(const std::vector<int32_t>& keys) {
    using namespace keys;
    static const std::map<int32_t, uint32_t> kButtonBit = {
        {kTab, 9},         {kEnter, 8},        {kA, 12},
        {kD, 13},          {kS, 14},           {kLeftControl, 14},
        {kW, 15},          {kLeftShift, 10},   {kRightShift, 11},
        {kPageUp, 16},     {kPageDown, 17},    {kUp, 0},
        {kLeft, 2},        {kDown, 4},         {kRight, 6}};
    uint32_t word = 0;
    for (int32_t key : keys) word |= 1u << kButtonBit.at(key);
    Model().SetButtons(word);
  }
};
