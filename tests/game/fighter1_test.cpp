#include "game/fighter1.h"

#include <cmath>
#include <vector>

#include "core/maths_commands.h"
#include "tests/game/logic_fixture.h"
#include "tests/game/test_keys.h"

namespace {

using Fighter1Test = GameLogicTest;

// One pass of fighter 1's own work.
void Pass() {
  HandleFighter1Actions();
  UpdateFighter1();
}

TEST_F(Fighter1Test, ArrowsWalkAPixelAcrossAndHalfDownWithinTheField) {
  struct Case {
    std::initializer_list<int32_t> held;
    double x, y, facing;  // start
    double endX, endY, endFacing;
  };
  const Case cases[] = {
      {{keys::kRight}, 10, 10, -1, 11, 10, 1},
      {{keys::kLeft}, 10, 10, 1, 9, 10, -1},
      {{keys::kLeft, keys::kRight}, 10, 10, -1, 11, 10, 1},  // right wins
      {{keys::kUp}, 10, 10, 1, 10, 9.5, 1},
      {{keys::kUp, keys::kDown}, 10, 10, 1, 10, 10.5, 1},    // down wins
      {{keys::kLeft}, 0.5, 0.2, 1, 0, 0.2, -1},
      {{keys::kRight, keys::kDown}, 271.5, 191.8, 1, 272, 192, 1},
      {{}, 275, -3, -1, 272, 0, -1},  // a walking pass brings a knock-back back in
  };
  for (const Case& c : cases) {
    one.x = c.x;
    one.y = c.y;
    one.facing = c.facing;
    Hold(c.held);
    Pass();
    EXPECT_EQ(one.x, c.endX) << c.x;
    EXPECT_EQ(one.y, c.endY) << c.y;
    EXPECT_EQ(one.facing, c.endFacing);
  }
}

TEST_F(Fighter1Test, NoWalkingWhileNotReadyOrInAnAction) {
  one.x = 50;
  Hold({keys::kRight, keys::kD});  // blocking: not ready
  Pass();
  EXPECT_EQ(one.x, 50);
  EXPECT_EQ(one.blocking, 1);
  EXPECT_EQ(one.ready, 0);
  EXPECT_EQ(one.frameOffset + one.baseFrame, 58);  // the block's first frame, facing right

  // Released, D leaves the fighter ready at once, but the blocking pass
  // has already cost the punch asked for with it.
  Hold({keys::kRight, keys::kA});
  Pass();
  EXPECT_EQ(one.punching, 0);
  EXPECT_EQ(one.blocking, 0);
  EXPECT_EQ(one.x, 51);

  Pass();  // now the punch starts, and stops the walk in its own pass
  EXPECT_EQ(one.punching, 1);
  EXPECT_EQ(one.x, 51);
}

TEST_F(Fighter1Test, AttacksStartOnlyFromReady) {
  Hold({keys::kA, keys::kS});
  HandleFighter1Actions();
  EXPECT_EQ(one.punching, 1);  // the punch took ready first
  EXPECT_EQ(one.kicking, 0);
  EXPECT_EQ(one.ready, 1);     // D up: ready again by the end of the pass

  one.punching = 0;
  one.ready = 1;
  one.knockedBack = 1;
  HandleFighter1Actions();
  EXPECT_EQ(one.punching, 0);
  EXPECT_EQ(one.kicking, 0);

  one.knockedBack = 0;
  Hold({keys::kS});
  HandleFighter1Actions();
  EXPECT_EQ(one.kicking, 1);
}

TEST_F(Fighter1Test, JumpArcPeaks50AboveTheTakeOffAndEndsAfter60Passes) {
  one.y = 100;
  Hold({keys::kW});
  HandleFighter1Actions();  // the start pass
  EXPECT_EQ(one.jumping, 1);
  EXPECT_EQ(one.jumpBase, 100);
  EXPECT_EQ(one.jumpAngle, 3);
  EXPECT_EQ(one.y, 100);
  EXPECT_EQ(one.jumpPrimed, 10);
  Hold({});
  std::vector<double> heights;
  for (int pass = 1; pass <= 60; ++pass) {
    HandleFighter1Actions();
    heights.push_back(100 - one.y);
    if (pass < 60) {
      EXPECT_EQ(one.jumping, 1) << pass;
    }
  }
  EXPECT_EQ(heights[29], 50);  // 30 passes after the start, at 90 degrees
  EXPECT_NEAR(heights[0], 50 * std::sin(3 * M_PI / 180), 1e-9);
  EXPECT_NEAR(heights[59], 0, 1e-9);
  EXPECT_EQ(one.jumping, 0);
  EXPECT_EQ(one.jumpBase, 0);
  EXPECT_EQ(one.jumpAngle, 0);
}

TEST_F(Fighter1Test, HeldJumpKeyStartsTheNextJumpAsTheLastEnds) {
  one.y = 100;
  Hold({keys::kW});
  std::vector<int> starts;
  for (int pass = 1; pass <= 130; ++pass) {
    HandleFighter1Actions();
    if (one.jumpAngle == 3) starts.push_back(pass);
  }
  EXPECT_EQ(starts, (std::vector<int>{1, 61, 121}));
}

TEST_F(Fighter1Test, AKnockEndsTheJumpWhereItIsAndTheNextJumpGoesOnFromItsAngle) {
  one.y = 100;
  Hold({keys::kW});
  HandleFighter1Actions();
  Hold({});
  for (int pass = 0; pass < 10; ++pass) HandleFighter1Actions();
  EXPECT_EQ(one.jumpAngle, 33);
  const double y = one.y;
  one.knockedBack = 1;
  HandleFighter1Actions();
  EXPECT_EQ(one.jumping, 0);
  EXPECT_EQ(one.y, y);
  EXPECT_EQ(one.jumpAngle, 33);
  one.knockedBack = 0;
  Hold({keys::kW});
  HandleFighter1Actions();
  EXPECT_EQ(one.jumpBase, y);
  EXPECT_EQ(one.jumpAngle, 36);  // only the first jump of the run starts at 0
}

// A new fight lands a jump under way where it took off, as its last pass
// would; a jump a knock already ended stays where the knock left it.
TEST_F(Fighter1Test, ANewFightLandsAJumpOnItsTakeOffDepth) {
  one.y = 100;
  Hold({keys::kW});
  HandleFighter1Actions();
  Hold({});
  for (int pass = 0; pass < 30; ++pass) HandleFighter1Actions();
  EXPECT_EQ(one.y, 50);
  LandFighter1();
  EXPECT_EQ(one.y, 100);
  EXPECT_EQ(one.jumping, 0);
  EXPECT_EQ(one.jumpBase, 0);
  EXPECT_EQ(one.jumpAngle, 0);

  one.y = 60;  // where a knock ended a jump from 100
  one.jumpBase = 100;
  LandFighter1();
  EXPECT_EQ(one.y, 60);
}

TEST_F(Fighter1Test, AHitEndsAnAttackAndAKnockBackCutsAKnockDownShort) {
  one.punching = 1;
  one.knockedBack = 1;
  UpdateFighter1();
  EXPECT_EQ(one.punching, 0);
  EXPECT_EQ(one.ready, 0);

  one.knockedBack = 1;
  one.knockedDown = 1;
  one.downTimer = 30;
  UpdateFighter1();
  EXPECT_EQ(one.downTimer, 200);
  EXPECT_EQ(one.knockedDown, 1);
  while (one.knockedBack == 1) UpdateFighter1();
  UpdateFighter1();  // the first knock-down pass after the knock-back ends it
  EXPECT_EQ(one.knockedDown, 0);
  EXPECT_EQ(one.ready, 1);
}

}  // namespace
