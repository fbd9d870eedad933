#include "game/latched_key.h"
#include "game/volume_keys.h"

#include <SDL_mixer.h>

#include <vector>

#include "core/basic_number.h"
#include "core/engine_settings.h"
#include "desktop/media/music_player.h"
#include "desktop/music_commands.h"
#include "tests/game/logic_fixture.h"
#include "tests/game/test_keys.h"

namespace {

class ScreenKeysTest : public GameLogicTest {
 protected:
  // Passes (from 1) in which the key's action ran, with the key held in the
  // passes given.
  static std::vector<int> ActingPasses(int32_t key, const std::vector<bool>& held, double& latch,
                                       double& repeat) {
    std::vector<int> acted;
    for (size_t pass = 0; pass < held.size(); ++pass) {
      Hold({});
      if (held[pass]) game->platform.HoldKey(key);
      if (StepLatchedKey(key, latch, repeat)) acted.push_back(static_cast<int>(pass) + 1);
    }
    return acted;
  }
};

TEST_F(ScreenKeysTest, LatchedKeyActsInPass12ThenEvery11AndATapStillActs) {
  double latch = 0;
  double repeat = 0;
  EXPECT_EQ(ActingPasses(keys::kTab, std::vector<bool>(40, true), latch, repeat),
            (std::vector<int>{12, 23, 34}));

  std::vector<bool> tap(30, false);
  tap[0] = true;
  latch = 0;
  repeat = 1;  // as an earlier action leaves it
  EXPECT_EQ(ActingPasses(keys::kTab, tap, latch, repeat), (std::vector<int>{11}));
  latch = 0;
  repeat = 0;
  EXPECT_EQ(ActingPasses(keys::kTab, tap, latch, repeat), (std::vector<int>{12}));
}

TEST_F(ScreenKeysTest, StageAndCharactersWrapAround) {
  gameVariables.stage = 231;
  one.character = 19;
  two.character = 7;
  gameVariables.tabRepeat = 11;
  gameVariables.leftShiftRepeat = 11;
  gameVariables.rightShiftRepeat = 11;
  Hold({keys::kTab, keys::kLeftShift, keys::kRightShift});
  CycleStageOnTab();
  CycleCharactersOnShift();
  EXPECT_EQ(gameVariables.stage, 200);
  EXPECT_EQ(one.character, 4);
  EXPECT_EQ(two.character, 8);
  EXPECT_EQ(gameVariables.tabRepeat, 1);
}

// Each step is sent on as the music's level: with music playing, the
// mixer plays it at the level the game holds.
TEST_F(ScreenKeysTest, VolumeStepsEvery11PassesUpTo1Point2AndDownToMinus0Point1) {
  PLAYMUSIC("sounds/1.wav");
  ASSERT_NE(engineSettings.musicWindow, nullptr);
  std::vector<double> levels;
  const auto passes = [&](int count) {
    levels.clear();
    for (int pass = 0; pass < count; ++pass) {
      const double before = gameVariables.volume;
      HandleVolumeKeys();
      if (gameVariables.volume == before) continue;
      levels.push_back(gameVariables.volume);
      EXPECT_EQ(Mix_VolumeMusic(-1), MusicPlayer::MixerVolume(ToInt32(gameVariables.volume * 1000)))
          << "at " << gameVariables.volume;
    }
  };
  Hold({keys::kPageUp});
  passes(100);
  ASSERT_EQ(levels.size(), 5u);  // four steps end just below 1.1, so a fifth is taken
  EXPECT_NEAR(levels.back(), 1.2, 1e-9);

  Hold({keys::kPageDown});
  passes(200);
  ASSERT_EQ(levels.size(), 13u);  // the twelfth step leaves just above 0
  EXPECT_NEAR(levels.back(), -0.1, 1e-9);
  HALTMUSIC();
}

}  // namespace
