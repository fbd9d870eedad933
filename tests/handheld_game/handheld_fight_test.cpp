// The fights of tests/game/fight_watch that the pad can play, played by the
// handheld program on the model of its machine, keys held as the pad's
// buttons: every frame judged as on the desktop, and each fight the
// desktop's, digest for digest.

#include "game/game_main.h"
#include "game/game_variables.h"
#include "tests/game/fight_watch/fight_cases.h"
#include "tests/handheld_game/handheld_game_fixture.h"

namespace {

class HandheldFightTest : public HandheldGameTest {
 protected:
  void ShowFrame(const uint16_t*) override {
    if (const std::optional<KeySet> keys = series.Present()) HoldKeys(*keys);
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
    GameMain();
    EXPECT_EQ(series.Report(), "") << c.name;
  }
}

}  // namespace
