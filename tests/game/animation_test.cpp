/*
 * Checks the fighters' animation steps one pass at a time against the exact frame each pass shows,
 * taken as baseFrame plus frameOffset. FramesUntil runs a step function and records that sum after
 * every pass, and Shown expands (frame, passes) runs into the same per-pass list, so the two
 * compare directly. Each test sets the flags and timers an action starts from on the fixture's
 * fighters one and two, which stay shared between cases, so a case resets or clears what it set.
 * Punch, kick, block, knock-back, knock-down and the walk are covered for both facings.
 */
#include "game/fighter_animation.h"

#include <functional>
#include <vector>

#include "tests/game/logic_fixture.h"

namespace {

using AnimationTest = GameLogicTest;

// The frames shown pass by pass until done() holds after a pass.
std::vector<double> FramesUntil(FighterRecord& fighter, void (*step)(),
                                const std::function<bool()>& done, int limit = 400) {
  std::vector<double> frames;
  for (int pass = 0; pass < limit; ++pass) {
    step();
    frames.push_back(fighter.baseFrame + fighter.frameOffset);
    // The pass on which done() first holds is recorded too, so an action's closing frame ends the
    // list; if done() never holds, the run stops after limit passes.
    if (done()) break;
  }
  return frames;
}

// Each frame repeated for the passes it shows.
std::vector<double> Shown(std::initializer_list<std::pair<double, int>> runs) {
  std::vector<double> frames;
  // Inserts passes copies of frame: {{3, 6}, {4, 1}} gives 3, 3, 3, 3, 3, 3, 4.
  for (const auto& [frame, passes] : runs) frames.insert(frames.end(), passes, frame);
  return frames;
}

TEST_F(AnimationTest, PunchShowsFourFramesLeftAndThreeRightThenStands) {
  struct Case {
    FighterRecord* fighter;
    void (*step)();
    double facing;
    std::vector<double> frames;
  };
  // Each punch shows six passes per frame, then one pass of a standing frame: 4 × 6 + 1 = 25
  // passes facing left, 3 × 6 + 1 = 19 facing right.
  const Case cases[] = {
      {&one, AnimateFighter1Punch, -1, Shown({{3, 6}, {4, 6}, {5, 6}, {6, 6}, {38, 1}})},
      {&one, AnimateFighter1Punch, 1, Shown({{50, 6}, {49, 6}, {48, 6}, {44, 1}})},
      {&two, AnimateFighter2Punch, -1, Shown({{3, 6}, {4, 6}, {5, 6}, {6, 6}, {38, 1}})},
      {&two, AnimateFighter2Punch, 1, Shown({{50, 6}, {49, 6}, {48, 6}, {44, 1}})},
  };
  for (const Case& c : cases) {
    FighterRecord& f = *c.fighter;
    f.facing = c.facing;
    f.punching = 1;
    // ready is cleared first, so the check after the run shows that the punch's last pass sets it
    // back to 1.
    f.ready = 0;
    f.animTimer = 0;
    f.frameOffset = 0;
    EXPECT_EQ(FramesUntil(f, c.step, [&] { return f.punching == 0; }), c.frames);
    EXPECT_EQ(f.ready, 1);
    EXPECT_EQ(f.frameOffset, 0);
  }
}

TEST_F(AnimationTest, KickEndsOnItsFirstFrame) {
  for (double facing : {-1.0, 1.0}) {
    one.facing = facing;
    one.kicking = 1;
    one.animTimer = 0;
    one.frameOffset = 0;
    // The kick ends on its own first frame again rather than on a standing frame, after 19 passes
    // either way.
    const std::vector<double> expected = facing < 0 ? Shown({{9, 6}, {10, 6}, {11, 6}, {9, 1}})
                                                    : Shown({{56, 6}, {55, 6}, {54, 6}, {56, 1}});
    EXPECT_EQ(FramesUntil(one, AnimateFighter1Kick, [&] { return one.kicking == 0; }), expected);
    EXPECT_EQ(one.ready, 1);
  }
}

TEST_F(AnimationTest, BlockWrapsAndFighter2HoldsItsFirstFrame) {
  one.facing = -1;
  one.animTimer = 0;
  one.frameOffset = 0;
  int passes = 0;
  // The counting lambda stops after 30 passes: frames 6 to 9 take 24, and the block starts over at
  // 6 for the last six.
  EXPECT_EQ(FramesUntil(one, AnimateFighter1Block, [&] { return ++passes == 30; }),
            Shown({{6, 6}, {7, 6}, {8, 6}, {9, 6}, {6, 6}}));

  for (double facing : {-1.0, 1.0}) {
    two.facing = facing;
    two.blockTimer = 0;
    two.animTimer = 7;
    two.frameOffset = 0;
    passes = 0;
    // Fighter 2 holds the first block frame of its facing for all 20 passes.
    const double held = facing < 0 ? 6 : 58;
    EXPECT_EQ(FramesUntil(two, AnimateFighter2Block, [&] { return ++passes == 20; }),
              Shown({{held, 20}}));
    EXPECT_EQ(two.animTimer, 7);  // fighter 2's block counts in its own timer
  }
}

// Knock-backs that follow each other leave no walking pass to bring the
// fighter back: each stops 3 pixels outside the field.
TEST_F(AnimationTest, KnockBackPushesHalfAPixelPerAdvanceAtMost3PixelsOutside) {
  struct Case {
    double facing, x, endX, endFrame;
  };
  // Facing left, 271 moves the full 3 pixels to 274, but 273 stops at 275. Facing right, 1 goes to
  // -1.5, but -2.5 stops at -3. So no push ends past 275 or -3.
  for (const Case& c : {Case{-1, 271, 274, 17}, Case{1, 1, -1.5, 60}, Case{-1, 273, 275, 17},
                        Case{1, -2.5, -3, 60}}) {
    two.facing = c.facing;
    two.x = c.x;
    two.knockedBack = 1;
    two.animTimer = 0;
    two.frameOffset = 0;
    const std::vector<double> frames =
        FramesUntil(two, AnimateFighter2KnockBack, [&] { return two.knockedBack == 0; });
    // 37 passes are six frames of six passes plus one; 31 are five plus one.
    EXPECT_EQ(frames.size(), c.facing < 0 ? 37u : 31u);
    EXPECT_EQ(frames.front(), c.facing < 0 ? 12 : 65);
    EXPECT_EQ(frames.back(), c.endFrame);
    EXPECT_EQ(two.x, c.endX) << c.x;
    EXPECT_EQ(two.ready, 1);
  }
}

// However the walk left the offset and the timer, each action shows its own
// first frame for its whole delay, then its second.
TEST_F(AnimationTest, AnActionStartsOnItsFirstFrameWhateverTheWalkLeft) {
  struct Case {
    FighterRecord* fighter;
    void (*step)();
    double FighterRecord::*flag;
    std::vector<double> left, right;
  };
  const Case cases[] = {
      {&one, AnimateFighter1Punch, &FighterRecord::punching, Shown({{3, 6}, {4, 1}}),
       Shown({{50, 6}, {49, 1}})},
      {&one, AnimateFighter1Kick, &FighterRecord::kicking, Shown({{9, 6}, {10, 1}}),
       Shown({{56, 6}, {55, 1}})},
      {&one, AnimateFighter1Block, &FighterRecord::blocking, Shown({{6, 6}, {7, 1}}),
       Shown({{58, 6}, {57, 1}})},
      {&two, AnimateFighter2Block, &FighterRecord::blocking, Shown({{6, 13}}), Shown({{58, 13}})},
      {&two, AnimateFighter2KnockBack, &FighterRecord::knockedBack, Shown({{12, 6}, {13, 1}}),
       Shown({{65, 6}, {64, 1}})},
      {&two, AnimateFighter2KnockDown, &FighterRecord::knockedDown, Shown({{24, 11}, {25, 1}}),
       Shown({{77, 11}, {76, 1}})},
  };
  for (const Case& c : cases) {
    for (double facing : {-1.0, 1.0}) {
      FighterRecord& f = *c.fighter;
      f.facing = facing;
      // The walk's frame, a nonzero offset and nonzero timers are left in place, so the lists
      // match only if the action's first pass shows its own first frame regardless of them.
      f.baseFrame = facing < 0 ? 36 : 42;  // the walk's third frame
      f.frameOffset = 2;
      f.animTimer = 9;
      f.blockTimer = 9;
      // The member pointer raises whichever flag starts the case's action. It is cleared after the
      // case so that the next case on the same fighter does not run it too.
      f.*c.flag = 1;
      const std::vector<double>& expected = facing < 0 ? c.left : c.right;
      std::vector<double> frames;
      while (frames.size() < expected.size()) {
        c.step();
        frames.push_back(f.baseFrame + f.frameOffset);
      }
      EXPECT_EQ(frames, expected) << expected.front();
      f.*c.flag = 0;
    }
  }
}

TEST_F(AnimationTest, KnockDownLasts201PassesAndIsReadyOnlyOnItsWraps) {
  struct Case {
    FighterRecord* fighter;
    void (*step)();
  };
  for (const Case& c : {Case{&one, AnimateFighter1KnockDown}, Case{&two, AnimateFighter2KnockDown}}) {
    FighterRecord& f = *c.fighter;
    f.facing = 1;
    f.knockedDown = 1;
    f.hits = 11;
    f.animTimer = 0;
    f.frameOffset = 0;
    f.downTimer = 0;
    int passes = 0;
    int readyPasses = 0;
    std::vector<double> frames;
    // The cap of 300 ends the loop if the knock-down never clears. The pass that clears it is
    // counted, but its frame is not recorded.
    while (f.knockedDown == 1 && passes < 300) {
      c.step();
      ++passes;
      if (f.knockedDown == 1) {
        frames.push_back(f.baseFrame + f.frameOffset);
        if (f.ready == 1) ++readyPasses;
      }
    }
    EXPECT_EQ(passes, 201);
    EXPECT_EQ(std::vector<double>(frames.begin(), frames.begin() + 34),
              Shown({{77, 11}, {76, 11}, {75, 11}, {77, 1}}));
    // 201 passes leave 200 recorded; one ready pass in every 33 gives 6.
    EXPECT_EQ(readyPasses, 6);  // every 33 passes, one pass
    EXPECT_EQ(f.hits, 0);
    EXPECT_EQ(f.ready, 1);
    EXPECT_EQ(f.baseFrame + f.frameOffset, 44);
    EXPECT_EQ(f.downTimer, 0);
  }
}

// The walk shows the frames of the way the fighter faces, also on a step
// back (fighter 2 on the keypad, facing fighter 1).
TEST_F(AnimationTest, WalkingCyclesThreeFramesEvery11PassesFacingItsWay) {
  one.facing = 1;
  one.animTimer = 0;
  one.frameOffset = 0;
  std::vector<double> frames;
  for (int pass = 0; pass < 34; ++pass) {
    StepWalkFrames(one, 1, 0);
    frames.push_back(one.baseFrame + one.frameOffset);
  }
  EXPECT_EQ(frames, Shown({{42, 11}, {43, 11}, {44, 11}, {42, 1}}));
  one.facing = -1;
  // Facing left, a step up already switches to the left walk frames, base 36.
  StepWalkFrames(one, 0, -1);  // a vertical step takes the facing's frames
  EXPECT_EQ(one.baseFrame, 36);
  // Moving right while facing left keeps base 36: a step back still shows the facing's frames.
  StepWalkFrames(one, 1, 0);
  EXPECT_EQ(one.baseFrame, 36);
  const double offset = one.frameOffset;
  StepWalkFrames(one, 0, 0);  // standing still changes nothing
  EXPECT_EQ(one.frameOffset, offset);

  // From a block's second frame (facing right, offset -1) the walk starts
  // on its own first.
  one.facing = 1;
  // Base 58 with offset -1 is the right-facing block's second frame, 57. The walk still starts on
  // 42 for a full 11 passes.
  one.baseFrame = 58;
  one.frameOffset = -1;
  one.animTimer = 5;
  frames.clear();
  for (int pass = 0; pass < 12; ++pass) {
    StepWalkFrames(one, 1, 0);
    frames.push_back(one.baseFrame + one.frameOffset);
  }
  EXPECT_EQ(frames, Shown({{42, 11}, {43, 1}}));
}

}  // namespace
