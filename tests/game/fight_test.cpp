// Fights played from keys through the game's main loop, every frame judged
// for what a player sees (tests/game/fight_watch), and the stepping keys
// pressed for a frame, about a fifth of a second and a second; the
// handheld's tests play those its pad can and must give the same digests
// and the same steps.

#include "game/game_variables.h"
#include "tests/game/fight_watch/fight_cases.h"
#include "tests/game/fight_watch/key_presses.h"
#include "tests/game/game_fixture.h"

namespace {

class FightTest : public GameFixture {
 protected:
  // The engine started and the game loaded once; each run then starts from
  // its first selection frame.
  void LoadGame() {
    game->mixSound = false;
    game->StartEngineForGame();
    series.Start(nullptr);
    game->RunGame(present);
  }

  void Play(std::unique_ptr<GameScript> script, uint32_t seed) {
    series.Start(std::move(script), seed);
    game->platform.ReleaseAllKeys();
    game->RunGame(present);
  }

  FightSeries series{gameVariables};
  const FrameScript present = [this](const GameFrame&) {
    if (const std::optional<KeySet> keys = series.Present()) {
      game->platform.ReleaseAllKeys();
      for (int32_t key : *keys) game->platform.HoldKey(key);
    }
  };
};

TEST_F(FightTest, EachActionsOwnPosesWithinTheStageAndOnTheFloor) {
  LoadGame();
  for (const FightCase& c : FightCases()) {
    Play(std::make_unique<FightRun>(c), c.seed);
    EXPECT_EQ(series.Report(), "") << c.name;
  }
}

TEST_F(FightTest, APressActsOnceAHeldKeyEvery11PassesUntilItsRelease) {
  LoadGame();
  for (const KeyPress& press : KeyPresses()) {
    Play(std::make_unique<KeyPressRun>(press), 1);
    EXPECT_EQ(series.Report(), "") << press.name;
  }
}

}  // namespace
