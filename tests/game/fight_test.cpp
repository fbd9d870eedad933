// Fights played from keys through the game's main loop, every frame judged
// for what a player sees (tests/game/fight_watch); the handheld's tests play
// those its pad can and must give the same digests.

#include "game/game_variables.h"
#include "tests/game/fight_watch/fight_cases.h"
#include "tests/game/game_fixture.h"

namespace {

using FightTest = GameFixture;

TEST_F(FightTest, EachActionsOwnPosesWithinTheStageAndOnTheFloor) {
  game->mixSound = false;
  game->StartEngineForGame();
  FightSeries series(gameVariables);
  const FrameScript present = [&](const GameFrame&) {
    if (const std::optional<KeySet> keys = series.Present()) {
      game->platform.ReleaseAllKeys();
      for (int32_t key : *keys) game->platform.HoldKey(key);
    }
  };
  series.Start(nullptr);
  game->RunGame(present);
  for (const FightCase& c : FightCases()) {
    series.Start(&c);
    game->platform.ReleaseAllKeys();
    game->RunGame(present);
    EXPECT_EQ(series.Report(), "") << c.name;
  }
}

}  // namespace
