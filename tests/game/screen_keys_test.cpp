#include "game/latched_key.h"
#include "game/volume_keys.h"

#include <vector>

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

TEST_F(ScreenKeysTest, VolumeStepsEvery11PassesUpTo1Point2AndDownToMinus0Point1) {
  Hold({keys::kPageUp});
  std::vector<double> levels;
  for (int pass = 0; pass < 100; ++pass) {
    const double before = gameVariables.volume;
    HandleVolumeKeys();
    if (gameVariables.volume != before) levels.push_back(gameVariables.volume);
  }
  ASSERT_EQ(levels.size(), 5u);  // four steps end just below 1.1, so a fifth is taken
  EXPECT_NEAR(levels.back(), 1.2, 1e-9);

  Hold({keys::kPageDown});
  levels.clear();
  for (int pass = 0; pass < 200; ++pass) {
    const double before = gameVariables.volume;
    HandleVolumeKeys();
    if (gameVariables.volume != before) levels.push_back(gameVariables.volume);
  }
  ASSERT_EQ(levels.size(), 13u);  // the twelfth step leaves just above 0
  EXPECT_NEAR(levels.back(), -0.1, 1e-9);
}

}  // namespace
