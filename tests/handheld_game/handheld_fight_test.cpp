// The fights of tests/game/fight_watch that the pad can play, played by the
// handheld program on the model of its machine, keys held as the pad's
// buttons: every frame judged as on the desktop, and each fight the
// desktop's, digest for digest.

#include <map>

#include "core/isaac_random.h"
#include "game/game_main.h"
#include "game/game_variables.h"
#include "tests/game/fight_watch/fight_cases.h"
#include "tests/game/test_keys.h"
#include "tests/handheld_game/handheld_game_fixture.h"

namespace {

// The button word bit of each key the pad has; S and left Ctrl are one.
const std::map<int32_t, uint32_t> kButtonBit = {
    {keys::kTab, 9},         {keys::kEnter, 8},        {keys::kA, 12},
    {keys::kD, 13},          {keys::kS, 14},           {keys::kLeftControl, 14},
    {keys::kW, 15},          {keys::kLeftShift, 10},   {keys::kRightShift, 11},
    {keys::kPageUp, 16},     {keys::kPageDown, 17},    {keys::kUp, 0},
    {keys::kLeft, 2},        {keys::kDown, 4},         {keys::kRight, 6}};

class HandheldFightTest : public HandheldGameTest {
 protected:
  void ShowFrame(const uint16_t*) override {
    if (const std::optional<KeySet> keys = series.Present()) {
      uint32_t word = 0;
      for (int32_t key : *keys) word |= 1u << kButtonBit.at(key);
      Model().SetButtons(word);
    }
  }

  FightSeries series{gameVariables};
};

TEST_F(HandheldFightTest, TheDesktopsFightsFrameByFrame) {
  series.Start(nullptr);
  GameMain();
  for (const FightCase& c : FightCases()) {
    if (!c.onHandheld) continue;
    series.Start(&c);
    Model().SetButtons(0);
    IsaacReset();
    IsaacSeed(c.seed);
    GameMain();
    EXPECT_EQ(series.Report(), "") << c.name;
  }
}

}  // namespace
