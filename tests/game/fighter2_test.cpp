#include "game/fighter2.h"

#include <set>

#include "tests/game/logic_fixture.h"
#include "tests/game/test_keys.h"

namespace {

class Fighter2Test : public GameLogicTest {
 protected:
  // Fighter 1 standing where its shadow overlaps fighter 2's.
  void StandClose() { PlaceFighters(120, 100, 140, 100); }

  // Fighter 1 away from the shadows and not ready: no roll, no block.
  void Fighter1Away() {
    one.ready = 0;
    one.y = 10;
  }
};

TEST_F(Fighter2Test, WalksTowardFighter1OutsideTheDeadZones) {
  Fighter1Away();
  PlaceFighters(0, 70, 150, 110);
  Hold({keys::kPad6, keys::kPad2});  // the keypad is overruled
  UpdateFighter2();
  EXPECT_EQ(two.x, 150 - 0.7);
  EXPECT_EQ(two.y, 110 - 0.3);
  EXPECT_EQ(two.facing, -1);
  EXPECT_EQ(two.baseFrame, 36);
}

TEST_F(Fighter2Test, InsideTheDeadZonesTheKeypadMovesIt) {
  struct Case {
    double oneX, oneY;
    std::initializer_list<int32_t> held;
    double dx, dy, facing;
  };
  const Case cases[] = {
      {130, 90, {keys::kPad6}, 0.7, 0, -1},           // steering still sets the facing
      {170, 108, {keys::kPad4, keys::kPad8}, -0.7, -0.3, 1},
      {170, 108, {keys::kPad4, keys::kPad6}, 0.7, 0, 1},  // 6 wins
      {171, 80, {}, 0.7, -0.3, 1},                    // just outside: 21 and 20 away
      {150, 110, {keys::kPad2}, 0, 0.3, -1},          // equal x leaves the facing
  };
  for (const Case& c : cases) {
    one.x = c.oneX;
    one.y = c.oneY;
    one.ready = 0;
    two.x = 150;
    two.y = 100;
    two.facing = -1;
    Hold(c.held);
    UpdateFighter2();
    EXPECT_NEAR(two.x, 150 + c.dx, 1e-12) << c.oneX;
    EXPECT_NEAR(two.y, 100 + c.dy, 1e-12) << c.oneX;
    EXPECT_EQ(two.facing, c.facing) << c.oneX;
  }
}

TEST_F(Fighter2Test, FollowsAJumpByItsTakeOffDepth) {
  one.ready = 0;
  one.x = 150;
  one.y = 60;  // high in the arc
  one.jumping = 1;
  one.jumpBase = 103;
  two.x = 150;
  two.y = 100;
  UpdateFighter2();
  EXPECT_EQ(two.y, 100.3);  // 3 below it: outside the 2 px dead zone
}

TEST_F(Fighter2Test, TheFieldLimitsComeBeforeTheStep) {
  one.ready = 0;
  PlaceFighters(300, 260, 275, 195);
  UpdateFighter2();
  EXPECT_EQ(two.x, 272.7);
  EXPECT_EQ(two.y, 192.3);
}

TEST_F(Fighter2Test, KeypadActions) {
  Fighter1Away();
  Hold({keys::kPad1});
  UpdateFighter2();
  EXPECT_EQ(two.punching, 1);
  EXPECT_EQ(two.ready, 0);
  UpdateFighter2();  // busy: no step, no new attack
  EXPECT_EQ(two.kicking, 0);

  two.punching = 0;
  two.ready = 1;
  Hold({keys::kPad3});
  UpdateFighter2();
  EXPECT_EQ(two.kicking, 1);

  // 7 and 9 act at any time, also on a fighter already down.
  two.kicking = 0;
  two.knockedDown = 1;
  Hold({keys::kPad7, keys::kPad9});
  UpdateFighter2();
  EXPECT_EQ(two.knockedDown, 1);
  EXPECT_EQ(two.knockedBack, 1);
}

// The roll of each pass is kept in aiReaction; whatever it is, the
// decisions must follow from it.
TEST_F(Fighter2Test, RollsAttackAndBlockWhileTheShadowsOverlap) {
  std::set<double> rolls;
  int punches = 0, kicks = 0, blocks = 0, letThrough = 0;
  for (int pass = 0; pass < 3000; ++pass) {
    SetUp();
    StandClose();
    const bool attacked = pass % 2 == 1;
    one.punching = attacked ? 1 : 0;
    UpdateFighter2();
    const double roll = gameVariables.aiReaction;
    rolls.insert(roll);
    ASSERT_EQ(two.punching, roll == 1 ? 1 : 0) << roll;
    ASSERT_EQ(two.kicking, roll == 0 ? 1 : 0) << roll;
    ASSERT_EQ(two.blocking, attacked && roll > 1 ? 1 : 0) << roll;
    // An attack decided here leaves ready as it was; only the block takes it.
    ASSERT_EQ(two.ready, attacked && roll > 1 ? 0 : 1) << roll;
    punches += roll == 1;
    kicks += roll == 0;
    blocks += attacked && roll > 1;
    letThrough += attacked && roll <= 1;
  }
  EXPECT_EQ(rolls.size(), 31u);
  EXPECT_EQ(*rolls.begin(), 0);
  EXPECT_EQ(*rolls.rbegin(), 30);
  EXPECT_GT(punches, 0);
  EXPECT_GT(kicks, 0);
  EXPECT_GT(letThrough, 0);
  EXPECT_GT(blocks, 1300);  // 29 rolls in 31 block
}

TEST_F(Fighter2Test, ABlockLastsUntilAnAttackMeetsALowRoll) {
  StandClose();
  one.punching = 1;
  do {
    two.blocking = 0;
    two.punching = two.kicking = 0;
    two.ready = 1;
    UpdateFighter2();
  } while (two.blocking != 1);
  one.punching = 0;
  for (int pass = 0; pass < 50; ++pass) {
    UpdateFighter2();
    two.punching = two.kicking = 0;  // its own random attacks aside
  }
  EXPECT_EQ(two.blocking, 1);  // no attack: nothing releases it
  EXPECT_EQ(two.ready, 0);
  // A pass that rolls no attack of its own shows the block.
  one.ready = 0;
  UpdateFighter2();
  EXPECT_EQ(two.baseFrame + two.frameOffset, 6);

  // Fighter 1 not ready: no roll, the last one decides.
  one.ready = 0;
  one.kicking = 1;
  gameVariables.aiReaction = 1;
  UpdateFighter2();
  EXPECT_EQ(gameVariables.aiReaction, 1);
  EXPECT_EQ(two.blocking, 0);
  EXPECT_EQ(two.ready, 1);
}

// Fighter 1 walks past inside the dead zone: fighter 2 turns on the spot
// and shows the walk facing the new way, on the walking frame it kept.
TEST_F(Fighter2Test, TurningOnTheSpotShowsTheNewFacing) {
  PlaceFighters(160, 100, 150, 100);
  one.ready = 0;  // no roll
  two.facing = -1;
  two.baseFrame = 36;
  two.frameOffset = 1;
  UpdateFighter2();
  EXPECT_EQ(two.x, 150);
  EXPECT_EQ(two.facing, 1);
  EXPECT_EQ(two.baseFrame + two.frameOffset, 43);
}

// A blocking fighter 2 knocked back (keypad 9), down (keypad 7) or both,
// facing left: the knock runs its course, its frames in turn, and the
// block goes on after it. Were the block's step to run meanwhile, it would
// put the frame back to the block's every pass: a knock-back would never
// end, a knock-down would lie on its first frame.
TEST_F(Fighter2Test, AKnockOnABlockingFighter2RunsItsCourse) {
  struct Case {
    const char* name;
    double knockedBack, knockedDown;
    int passes;               // until neither is set
    double moved;             // along x
    std::set<double> frames;  // shown while it lasts
    double standsOn;
  };
  const Case cases[] = {
      {"knocked back", 1, 0, 37, 3, {12, 13, 14, 15, 16, 17}, 17},
      {"knocked down", 0, 1, 201, 0, {24, 25, 26}, 38},
      // The knock-down ends with the knock-back.
      {"knocked down, then back", 1, 1, 37, 3, {12, 13, 14, 15, 16, 17}, 38},
  };
  for (const Case& c : cases) {
    SetUp();
    Fighter1Away();
    two.facing = -1;
    two.blocking = 1;
    two.ready = 0;
    two.knockedBack = c.knockedBack;
    two.knockedDown = c.knockedDown;
    const double x = two.x;
    std::set<double> frames;
    int passes = 0;
    while ((two.knockedBack == 1 || two.knockedDown == 1) && passes < 400) {
      UpdateFighter2();
      ++passes;
      const bool knocked = two.knockedBack == 1 || two.knockedDown == 1;
      if (knocked) frames.insert(two.baseFrame + two.frameOffset);
    }
    EXPECT_EQ(passes, c.passes) << c.name;
    EXPECT_EQ(two.x, x + c.moved) << c.name;
    EXPECT_EQ(frames, c.frames) << c.name;
    EXPECT_EQ(two.baseFrame + two.frameOffset, c.standsOn) << c.name;
    EXPECT_EQ(two.blocking, 1) << c.name;  // kept: the block goes on
  }
}

TEST_F(Fighter2Test, NoDecisionWithoutOverlappingShadows) {
  PlaceFighters(20, 100, 200, 100);
  one.punching = 1;
  gameVariables.aiReaction = 17;
  UpdateFighter2();
  EXPECT_EQ(two.blocking, 0);
  EXPECT_EQ(gameVariables.aiReaction, 17);
}

}  // namespace
