// The fights of tests/game/fight_watch that the pad can play, played by the
// handheld program on the model of its machine, keys held as the pad's
// buttons: every frame judged as on the desktop, and each fight the
// desktop's, digest for digest; and the desktop's presses of the stepping
// keys, each acting in the same passes.

#include "game/game_main.h"
#include "game/game_variables.h"
#include "tests/game/fight_watch/fight_cases.h"
#include "tests/game/fight_watch/key_presses.h"
#include "tests/handheld_game/handheld_game_fixture.h"

namespace {

class HandheldFightTest : public HandheldGameTest {
 protected:
  void ShowFrame(const uint16_t*) override {
    if (const std::optional<KeySet> keys = series.Present()) HoldKeys(*keys);
  }

  void Play(std::unique_ptr<GameScript> script, uint32_t seed) {
    series.Start(std::move(script), seed);
    Model().SetButtons(0);
    GameMain();
  }

  FightSeries series{gameVariables};
};

TEST_F(HandheldFightTest, TheDesktopsFightsFrameByFrame) {
  series.Start(nullptr);
  GameMain();
  for (const FightCase& c : FightCases()) {
    if (!c.onHandheld) continue;
    Play(std::make_unique<FightRun>(c), c.seed);
    EXPECT_EQ(series.Report(), "") << c.name;
  }
}

TEST_F(HandheldFightTest, TheDesktopsKeyPressesActInTheSamePasses) {
  series.Start(nullptr);
  GameMain();
  for (const KeyPress& press : KeyPresses()) {
    Play(std::make_unique<KeyPressRun>(press), 1);
    EXPECT_EQ(series.Report(), "") << press.name;
  }
}

}  // namespace
