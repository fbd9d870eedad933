// The whole game from its main routine on, driven by keys frame by frame.
// Frame n is the frame pass n presents; pass 1 shows the splash and loads,
// pass 2 is the first selection pass.

#include <optional>
#include <vector>

#include "game/game_variables.h"
#include "tests/game/game_fixture.h"
#include "tests/game/support/media_pictures.h"
#include "tests/game/test_keys.h"

namespace {

constexpr int32_t kFirstSelectionFrame = 2;
constexpr int32_t kFrameLimit = 6000;

class ScenarioTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    if (HasFatalFailure()) return;
    game->StartEngineForGame();
  }

  // Runs the game; the script sees each frame. The loop is ended at the
  // frame limit so that a scenario that goes wrong still finishes.
  void Run(const FrameScript& script) {
    game->RunGame([&](const GameFrame& frame) {
      script(frame);
      if (frame.number >= kFrameLimit) frame.EndGame();
    });
  }

  // The overlay's opaque pixels outside the two fighter pictures.
  static PixelMatch MatchSelectionOverlay(const Screenshot& shot) {
    const MediaPicture& overlay = LoadMediaPicture("misc/selection.png");
    PixelMatch all;
    const int32_t bands[][4] = {{0, 0, 320, 160}, {0, 208, 320, 32}, {78, 160, 162, 48}};
    for (const auto& b : bands) {
      const PixelMatch m = MatchPicture(shot, overlay, b[0], b[1], b[2], b[3], b[0], b[1]);
      all.compared += m.compared;
      all.differing += m.differing;
    }
    return all;
  }

  // The first frame of a sound starting in the log, at or after `from`.
  std::optional<int32_t> SoundStart(int32_t slot, int32_t from) const {
    for (const SoundEvent& e : game->soundLog)
      if (e.slot == slot && e.started && e.frame >= from) return e.frame;
    return std::nullopt;
  }

  FighterRecord& one = gameVariables.fighter1;
  FighterRecord& two = gameVariables.fighter2;
};

TEST_F(ScenarioTest, SplashThenTheSelectionScreen) {
  Screenshot splash, selection;
  double stageShown = 0;
  Run([&](const GameFrame& frame) {
    if (frame.number == 1) splash = frame.Capture();
    if (frame.number == kFirstSelectionFrame) {
      selection = frame.Capture();
      stageShown = gameVariables.stage;
      frame.EndGame();
    }
  });
  const MediaPicture& picture = LoadMediaPicture("misc/splash.png");
  const PixelMatch splashMatch = MatchPicture(splash, picture, 0, 0, 320, 240, 0, 0);
  EXPECT_EQ(splashMatch.compared, 320 * 240);
  EXPECT_EQ(splashMatch.differing, 0);

  EXPECT_EQ(stageShown, 200);
  EXPECT_EQ(StageShownIn(selection, 81, 48, 200, 150), 200);
  const PixelMatch overlay = MatchSelectionOverlay(selection);
  EXPECT_GT(overlay.compared, 10000);
  EXPECT_EQ(overlay.differing, 0);
  // Fighter 1 is character 5 (the second strip) in its intro pose 82,
  // fighter 2 character 4 in pose 32.
  const PixelMatch left = MatchFrame(selection, "chars/2.png", 82, 30, 160);
  const PixelMatch right = MatchFrame(selection, "chars/1.png", 32, 240, 160);
  EXPECT_GT(left.compared, 200);
  EXPECT_EQ(left.differing, 0);
  EXPECT_GT(right.compared, 200);
  EXPECT_EQ(right.differing, 0);
  // The background sound starts in the first pass.
  EXPECT_EQ(SoundStart(1, 0), 1);
}

TEST_F(ScenarioTest, TabStepsTheStageInThe12thPassItIsHeld) {
  std::vector<double> stages;
  Screenshot before, after;
  Run([&](const GameFrame& frame) {
    // Held from pass 3 on: pass 3 is the first to see it.
    if (frame.number == kFirstSelectionFrame) frame.Hold({keys::kTab});
    if (frame.number >= 3) stages.push_back(gameVariables.stage);
    if (frame.number == 14) before = frame.Capture();
    if (frame.number == 15) {
      after = frame.Capture();
      frame.EndGame();
    }
  });
  ASSERT_EQ(stages.size(), 13u);
  EXPECT_EQ(stages[10], 200);  // pass 13
  EXPECT_EQ(stages[11], 201);  // pass 14, the 12th with TAB held
  // The preview is drawn before the step, so it shows the new stage a
  // pass later.
  EXPECT_EQ(StageShownIn(before, 81, 48, 200, 150), 200);
  EXPECT_EQ(StageShownIn(after, 81, 48, 200, 150), 201);
}

TEST_F(ScenarioTest, ATappedLeftShiftChangesFighter1ElevenPassesLater) {
  std::vector<double> characters;
  Screenshot changed;
  Run([&](const GameFrame& frame) {
    if (frame.number == kFirstSelectionFrame) frame.Hold({keys::kLeftShift});
    if (frame.number == 3) frame.Hold({});  // seen by pass 3 only
    if (frame.number >= 3) characters.push_back(gameVariables.fighter1.character);
    if (frame.number == 14) {
      changed = frame.Capture();
      frame.EndGame();
    }
  });
  ASSERT_EQ(characters.size(), 12u);
  EXPECT_EQ(characters[10], 5);  // pass 13
  EXPECT_EQ(characters[11], 6);  // pass 14
  EXPECT_EQ(gameVariables.fighter2.character, 4);
  EXPECT_EQ(MatchFrame(changed, "chars/3.png", 82, 30, 160).differing, 0);
}

TEST_F(ScenarioTest, EnterStartsTheFightAndItsLatchPausesItInThe12thFightPass) {
  Screenshot first;
  double state2 = 0, paused13 = -1, paused14 = -1;
  int32_t fightFrame = 0;
  Run([&](const GameFrame& frame) {
    if (frame.number == kFirstSelectionFrame) frame.Hold({keys::kEnter});
    if (frame.number == 3) {
      // The first fight pass: it has seen Enter still held.
      frame.Hold({});
      first = frame.Capture();
      fightFrame = frame.number;
      state2 = gameVariables.screenState;
      EXPECT_EQ(one.x, 0);
      EXPECT_EQ(one.y, 70);  // on stage 200's floor
      EXPECT_DOUBLE_EQ(two.x, 149.3);
      EXPECT_DOUBLE_EQ(two.y, 109.7);
      EXPECT_EQ(gameVariables.enterLatch, 1);
    }
    if (frame.number == 13) paused13 = gameVariables.fightPaused;
    if (frame.number == 14) {
      paused14 = gameVariables.fightPaused;
      frame.EndGame();
    }
  });
  EXPECT_EQ(state2, 2);
  EXPECT_EQ(paused13, 0);
  EXPECT_EQ(paused14, 1);
  // The fight's first frame: stage 200, fighter 1 standing at (0, 70),
  // fighter 2 walking toward it, drawn at its position rounded up.
  const MediaPicture& stage = LoadMediaPicture("stages/bg1.png");
  EXPECT_EQ(MatchPicture(first, stage, 100, 0, 220, 60, 100, 0).differing, 0);
  EXPECT_EQ(MatchFrame(first, "chars/2.png", 42, 0, 70).differing, 0);
  EXPECT_EQ(MatchFrame(first, "chars/1.png", 36, 150, 110).differing, 0);
  // Starting the fight stopped every sound; the next pass started the
  // background sound again from its beginning.
  EXPECT_EQ(SoundStart(1, 2), fightFrame);
}

// Starts a fight with F, which the fight itself ignores; the fight's first
// pass is pass 3.
void StartFight(const GameFrame& frame) {
  if (frame.number == kFirstSelectionFrame) frame.Hold({keys::kF});
  if (frame.number == 3) frame.Hold({});
}

TEST_F(ScenarioTest, WalkingAndAJumpsArc) {
  std::vector<double> xs;
  std::vector<double> frames;
  int32_t takeOff = 0;
  double base = 0;
  Screenshot peak;
  Run([&](const GameFrame& frame) {
    StartFight(frame);
    if (frame.number == 3) frame.Hold({keys::kRight});
    if (frame.number >= 4 && frame.number <= 26) {
      xs.push_back(one.x);
      frames.push_back(one.baseFrame + one.frameOffset);
    }
    if (frame.number == 26) {
      frame.Hold({keys::kW});
      takeOff = frame.number + 1;
    }
    if (frame.number == takeOff) {
      frame.Hold({});
      base = one.jumpBase;
      EXPECT_EQ(one.y, base);
    }
    if (takeOff != 0 && frame.number == takeOff + 30) {
      peak = frame.Capture();
      EXPECT_EQ(one.y, base - 50);
    }
    if (takeOff != 0 && frame.number == takeOff + 60) {
      EXPECT_EQ(one.jumping, 0);
      EXPECT_NEAR(one.y, base, 1e-9);
      frame.EndGame();
    }
  });
  ASSERT_EQ(xs.size(), 23u);
  for (size_t i = 0; i < xs.size(); ++i) EXPECT_EQ(xs[i], static_cast<double>(i + 1));
  EXPECT_EQ(frames[0], 42);
  EXPECT_EQ(frames[11], 43);  // a walking frame every 11 passes
  EXPECT_EQ(frames[22], 44);
  EXPECT_EQ(base, 70);
  // At the peak the figure is 50 pixels up and its shadow on the floor.
  const int32_t x = 23;  // W replaced the arrow: 23 passes of walking
  EXPECT_EQ(MatchFrame(peak, "chars/2.png", 42, x, 20).differing, 0);
  const MediaPicture& shadow = LoadMediaPicture("misc/shadow.png");
  EXPECT_EQ(MatchPicture(peak, shadow, 0, 0, shadow.width, shadow.height, x + 10, 105).differing,
            0);
}

TEST_F(ScenarioTest, APunchThatLandsCountsAHitWithTheHitSound) {
  int32_t hitFrame = 0;
  double knockedBack = 0;
  Run([&](const GameFrame& frame) {
    StartFight(frame);
    if (frame.number < 3 || hitFrame != 0) return;
    if (two.hits == 1) {
      hitFrame = frame.number;
      knockedBack = two.knockedBack;
      frame.EndGame();
      return;
    }
    // Walk in until fighter 2 stands next to fighter 1, then punch on.
    const bool close = two.x - one.x <= 22 && std::abs(two.y - one.y) < 6;
    if (!close) {
      frame.Hold({keys::kRight, two.y < one.y ? keys::kUp : keys::kDown});
    } else {
      frame.Hold(one.punching == 0 && frame.number % 2 == 0 ? std::initializer_list<int32_t>{keys::kA}
                                                             : std::initializer_list<int32_t>{});
    }
  });
  ASSERT_NE(hitFrame, 0) << "no punch landed";
  EXPECT_EQ(knockedBack, 1);
  EXPECT_EQ(gameVariables.hitSoundChannel, 100 * 256);
  EXPECT_EQ(SoundStart(100, 0), hitFrame);
}

TEST_F(ScenarioTest, ElevenHitsKnockFighter1DownFor201Passes) {
  int32_t downFrame = 0;
  std::vector<double> down;
  Run([&](const GameFrame& frame) {
    StartFight(frame);
    if (frame.number < 3) return;
    // Fighter 1 stands; fighter 2 walks up to it and punches from the
    // keypad (a punch stops its walk, so only once it is near).
    const bool near = two.x - one.x <= 22 && std::abs(two.y - one.y) <= 10;
    if (downFrame == 0) {
      frame.Hold(near ? std::initializer_list<int32_t>{keys::kPad1}
                      : std::initializer_list<int32_t>{});
    }
    if (downFrame == 0 && one.knockedDown == 1) {
      downFrame = frame.number;
      EXPECT_EQ(one.hits, 11);
      EXPECT_EQ(one.knockedBack, 0);
      frame.Hold({});
    }
    if (downFrame != 0) down.push_back(one.knockedDown);
    if (downFrame != 0 && frame.number == downFrame + 201) frame.EndGame();
  });
  ASSERT_NE(downFrame, 0) << "fighter 1 was never knocked down";
  ASSERT_EQ(down.size(), 202u);
  EXPECT_EQ(down[200], 1);  // still down 200 passes after the hit
  EXPECT_EQ(down[201], 0);  // up in the 201st
  EXPECT_EQ(one.hits, 0);
  EXPECT_EQ(one.baseFrame, 44);
}

TEST_F(ScenarioTest, PauseBackToTheSelectionAndTheNextFightStartsPaused) {
  int32_t pausedFrame = 0, selectionFrame = 0, nextFight = 0, resumed = 0;
  Screenshot pauseShot, selectionShot, nextFightShot;
  Run([&](const GameFrame& frame) {
    StartFight(frame);
    if (frame.number == 5) frame.Hold({keys::kEnter});  // tapped: seen by pass 6
    if (frame.number == 6) frame.Hold({});
    if (pausedFrame == 0 && gameVariables.fightPaused == 1) {
      pausedFrame = frame.number;
      pauseShot = frame.Capture();
      frame.Hold({keys::kTab});
      return;
    }
    if (pausedFrame != 0 && selectionFrame == 0 && gameVariables.screenState == 1) {
      selectionFrame = frame.number;  // TAB took effect after the last pause frame
      return;
    }
    if (selectionFrame != 0 && frame.number == selectionFrame + 1) {
      selectionShot = frame.Capture();
      frame.Hold({keys::kF});
    }
    if (selectionFrame != 0 && frame.number == selectionFrame + 2) {
      nextFight = frame.number;
      nextFightShot = frame.Capture();
      frame.Hold({keys::kEnter});
    }
    if (nextFight != 0 && frame.number == nextFight + 1) frame.Hold({});
    if (nextFight != 0 && resumed == 0 && gameVariables.fightPaused == 0) {
      resumed = frame.number;
      frame.EndGame();
    }
  });
  EXPECT_EQ(pausedFrame, 17);  // pass 6 first sees Enter; the 12th pass acts
  const MediaPicture& pause = LoadMediaPicture("misc/pause.png");
  EXPECT_EQ(MatchPicture(pauseShot, pause, 0, 0, 320, 240, 0, 0).differing, 0);
  ASSERT_NE(selectionFrame, 0);
  EXPECT_EQ(MatchSelectionOverlay(selectionShot).differing, 0);
  ASSERT_NE(nextFight, 0);
  EXPECT_EQ(gameVariables.screenState, 2);
  EXPECT_EQ(MatchPicture(nextFightShot, pause, 0, 0, 320, 240, 0, 0).differing, 0);
  // Enter used before: its counter acts in the 11th pass.
  EXPECT_EQ(resumed, nextFight + 11);
}

TEST_F(ScenarioTest, TheQuitCombinationEndsTheLoopAfterOneLastFrame) {
  int32_t quitFrame = 0;
  Run([&](const GameFrame& frame) {
    StartFight(frame);
    if (frame.number == 10) frame.Hold({keys::kLeftShift, keys::kRightShift, keys::kEnter});
    if (quitFrame == 0 && gameVariables.quit == 1) quitFrame = frame.number;
  });
  EXPECT_EQ(quitFrame, 11);
  EXPECT_EQ(game->FramesShown(), 11);  // the pass that saw the keys still drew
}

TEST_F(ScenarioTest, TheQuitCombinationIsIgnoredOnTheSelectionScreen) {
  Run([&](const GameFrame& frame) {
    if (frame.number == kFirstSelectionFrame) {
      frame.Hold({keys::kLeftShift, keys::kRightShift});
    }
    if (frame.number == 20) {
      EXPECT_EQ(gameVariables.quit, 0);
      frame.EndGame();
    }
  });
}

}  // namespace
