#include "game/stage_floor.h"

#include "tests/game/logic_fixture.h"

namespace {

using FloorTest = GameLogicTest;

// Lowest and highest y of each stage; -1 where the stage sets no limit.
constexpr int kBands[32][2] = {
    {70, 150}, {140, -1}, {35, -1}, {66, -1}, {65, -1},  {83, -1},  {72, -1},  {47, 156},
    {63, -1},  {42, -1},  {38, 180}, {65, 180}, {70, 170}, {48, -1}, {25, -1},  {15, -1},
    {117, -1}, {97, -1},  {95, -1},  {20, -1},  {70, -1},  {78, 156}, {61, -1}, {83, -1},
    {84, -1},  {94, -1},  {61, 181}, {94, -1},  {70, -1},  {-1, -1}, {123, -1}, {70, -1},
};

TEST_F(FloorTest, BothFightersAreKeptInTheStagesBand) {
  for (int n = 0; n < 32; ++n) {
    SCOPED_TRACE(200 + n);
    gameVariables.stage = 200 + n;
    const double low = kBands[n][0] < 0 ? 0 : kBands[n][0];
    const double high = kBands[n][1] < 0 ? 192 : kBands[n][1];
    one.y = 0;
    two.y = 192;
    ClampToStageFloor();
    EXPECT_EQ(one.y, low);
    EXPECT_EQ(two.y, high);
    // Values on a limit or inside stay.
    one.y = low;
    two.y = (low + high) / 2 + 0.25;
    ClampToStageFloor();
    EXPECT_EQ(one.y, low);
    EXPECT_EQ(two.y, (low + high) / 2 + 0.25);
  }
}

TEST_F(FloorTest, OnlyTheWalkingLimitsHoldOutsideTheBands) {
  gameVariables.stage = 229;  // no band at all
  one.y = -3;
  two.y = 250;
  ClampToStageFloor();
  EXPECT_EQ(one.y, -3);
  EXPECT_EQ(two.y, 250);

  gameVariables.stage = 201;  // a lowest value only
  two.y = 250;
  ClampToStageFloor();
  EXPECT_EQ(two.y, 250);

  gameVariables.stage = 232;  // not a stage
  one.y = 0;
  ClampToStageFloor();
  EXPECT_EQ(one.y, 0);
}

}  // namespace
