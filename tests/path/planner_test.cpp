// The planner and PLANGRIDROUTE on small maps worked out by hand, the
// edge cases of the command, and the ways a map or settings can fail.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "path/path_commands.h"
#include "path/planner.h"
#include "tests/path/grid_fixture.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Width comes from the first row, which must exist; rows are appended in order so cell (x, y) sits
// at x + y * width.
Grid FromRows(const std::vector<std::vector<double>>& rows) {
  Grid grid{static_cast<int32_t>(rows[0].size()), static_cast<int32_t>(rows.size()), {}};
  for (const auto& row : rows) grid.costs.insert(grid.costs.end(), row.begin(), row.end());
  return grid;
}

void FillMap(NumberArray& map, const Grid& grid) {
  map.Dimension(grid.width, grid.height);
  for (int32_t y = 0; y < grid.height; ++y) {
    for (int32_t x = 0; x < grid.width; ++x) map.At(x, y) = grid.costs[x + y * grid.width];
  }
}

// One row per route cell, x in column 0 and y in column 1, for size[0] rows.
std::vector<Cell> RouteRows(const NumberArray& route) {
  std::vector<Cell> cells;
  for (int32_t i = 0; i < route.size[0]; ++i) {
    cells.push_back({static_cast<int32_t>(route.At(i, 0)), static_cast<int32_t>(route.At(i, 1))});
  }
  return cells;
}

const Grid kThreeByThree = FromRows({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
// Column 2 costs 9 and (3, 0) is a wall; normalised as cost / 9 + 1, a 1 costs 10/9 and a 9 costs
// 2.
const Grid kFourByThree = FromRows({{1, 1, 9, 0}, {1, 1, 9, 1}, {1, 1, 9, 1}});
// Route cost sums the cells entered, not the start: the low route crosses one 9 for 4 × 10/9 + 2 =
// 58/9, the high route two for 3 × 10/9 + 2 × 2 = 66/9.
const std::vector<Cell> kLowRoute = {{0, 0}, {1, 0}, {1, 1}, {1, 2}, {2, 2}, {3, 2}};
const std::vector<Cell> kHighRoute = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {3, 1}, {3, 2}};

TEST(Planner, UniformThreeByThreeTakesTheSameRouteAtEveryWeight) {
  for (float weight : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
    SCOPED_TRACE(weight);
    const Outcome there = Plan(kThreeByThree, {{0, 0}, {2, 2}, weight});
    EXPECT_TRUE(there.searched);
    EXPECT_EQ(there.route, (std::vector<Cell>{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}));
    // Every cell normalises to 1 / 1 + 1 = 2, so the four cells entered after the start cost 8.
    EXPECT_EQ(there.cost, 8.0f);
    const Outcome back = Plan(kThreeByThree, {{2, 2}, {0, 0}, weight});
    EXPECT_EQ(back.route, (std::vector<Cell>{{2, 2}, {2, 1}, {2, 0}, {1, 0}, {0, 0}}));
  }
  const Outcome half = Plan(kThreeByThree, {{0, 0}, {2, 2}, 0.5f});
  EXPECT_EQ(half.openCount, 0);
  EXPECT_EQ(half.closedCount, 9);
}

TEST(Planner, WeightChoosesBetweenCheapAndShortRoutes) {
  for (float weight : {0.0f, 0.3f, 0.5f, 0.7f, 0.9f}) {
    SCOPED_TRACE(weight);
    const Outcome outcome = Plan(kFourByThree, {{0, 0}, {3, 2}, weight});
    EXPECT_EQ(outcome.route, kLowRoute);
    EXPECT_FLOAT_EQ(outcome.cost, 58.0f / 9);
  }
  // Weight 1, NaN and 7 give the same high route, cost and node counts; a weight below 0 gives
  // exactly the weight-0 outcome.
  for (float weight : {1.0f, std::numeric_limits<float>::quiet_NaN(), 7.0f}) {
    SCOPED_TRACE(weight);
    const Outcome outcome = Plan(kFourByThree, {{0, 0}, {3, 2}, weight});
    EXPECT_EQ(outcome.route, kHighRoute);
    EXPECT_FLOAT_EQ(outcome.cost, 66.0f / 9);
    EXPECT_EQ(outcome.openCount, 3);
    EXPECT_EQ(outcome.closedCount, 6);
  }
  EXPECT_EQ(Plan(kFourByThree, {{0, 0}, {3, 2}, -2.0f}), Plan(kFourByThree, {{0, 0}, {3, 2}, 0.0f}));
}

TEST(PlanGridRoute, WritesTheRouteFromStartToGoal) {
  NumberArray map, route;
  FillMap(map, kFourByThree);
  // The command returns the route length, 6, and shapes route as 6 rows by 2 columns.
  EXPECT_EQ(PLANGRIDROUTE(map, route, 0.5, 0, 0, 3, 2), 6.0);
  EXPECT_EQ(route.size[0], 6);
  EXPECT_EQ(route.size[1], 2);
  EXPECT_EQ(RouteRows(route), kLowRoute);
  // NaN weight counts as 1, as do weights above 1; below 0 counts as 0.
  for (double weight : {kNaN, 1.0, 2.5}) {
    EXPECT_EQ(PLANGRIDROUTE(map, route, weight, 0, 0, 3, 2), 6.0);
    EXPECT_EQ(RouteRows(route), kHighRoute);
  }
  // Coordinates truncate toward zero, so 0.9 and 3.9 name cells 0 and 3, and weight -1 acts as 0,
  // giving the low route.
  EXPECT_EQ(PLANGRIDROUTE(map, route, -1, 0.9, 0.9, 3.9, 2.9), 6.0);  // truncated
  EXPECT_EQ(RouteRows(route), kLowRoute);
}

TEST(PlanGridRoute, CostMapMayBeTheRouteArray) {
  NumberArray map;
  FillMap(map, kFourByThree);
  // With the map passed as the route array too, the result still matches the separate-array run,
  // and the array is overwritten with the route.
  EXPECT_EQ(PLANGRIDROUTE(map, map, 0, 0, 0, 3, 2), 6.0);
  EXPECT_EQ(RouteRows(map), kLowRoute);
}

// What the route array holds afterwards.
enum class RouteAfter { kUntouched, kEmptied, kRows };

// answer is the command's return value; rows is compared only when after is kRows.
struct CommandCase {
  std::string name;
  Grid grid;
  bool oneDimension;
  double weight, startX, startY, goalX, goalY;
  double answer;
  RouteAfter after;
  std::vector<Cell> rows;
};

TEST(PlanGridRoute, EdgeCases) {
  const Grid ones = FromRows({{1, 1, 1}, {1, 1, 1}});
  // Walls 0 and -2 at (2, 0), (2, 1), (2, 2) and (3, 2) shut goal (3, 0) and its neighbour (3, 1)
  // off from the start, diagonals included.
  const Grid walledGoal = FromRows({{1, 1, 0, 1}, {1, 1, -2, 1}, {1, 1, 0, 0}});
  const Grid goalWall = FromRows({{1, 1, 1}, {1, 1, 0}});
  // Bad or non-finite coordinates, a start equal to the goal, a one-dimensional map or one with no
  // positive cost return 0 and leave route alone; an unreachable or walled goal returns 0 and
  // empties it; otherwise the answer is the row count.
  const CommandCase cases[] = {
      {"start is goal", ones, false, 0.5, 1, 1, 1, 1, 0, RouteAfter::kUntouched, {}},
      {"start x below", ones, false, 0.5, -1, 0, 2, 1, 0, RouteAfter::kUntouched, {}},
      {"start y past", ones, false, 0.5, 0, 2, 2, 1, 0, RouteAfter::kUntouched, {}},
      {"goal x past", ones, false, 0.5, 0, 0, 3, 1, 0, RouteAfter::kUntouched, {}},
      {"goal y below", ones, false, 0.5, 0, 0, 2, -0.5 - 1, 0, RouteAfter::kUntouched, {}},
      {"start NaN", ones, false, 0.5, kNaN, 0, 2, 1, 0, RouteAfter::kUntouched, {}},
      {"goal huge", ones, false, 0.5, 0, 0, 1e12, 1, 0, RouteAfter::kUntouched, {}},
      {"goal -inf", ones, false, 0.5, 0, 0, 2, -kInf, 0, RouteAfter::kUntouched, {}},
      {"no cost above 0", FromRows({{0, -1}, {-3, 0}}), false, 0.5, 0, 0, 1, 1, 0,
       RouteAfter::kUntouched, {}},
      {"one dimension", FromRows({{1, 1, 1}}), true, 0.5, 0, 0, 2, 0, 0, RouteAfter::kUntouched,
       {}},
      {"goal walled in", walledGoal, false, 0.5, 0, 0, 3, 0, 0, RouteAfter::kEmptied, {}},
      {"goal is a wall", goalWall, false, 0.5, 0, 0, 2, 1, 0, RouteAfter::kEmptied, {}},
      {"two cells", FromRows({{3, 5}}), false, 0.5, 1, 0, 0, 0, 2, RouteAfter::kRows,
       {{1, 0}, {0, 0}}},
      {"start on a wall", FromRows({{0, 1, 1}}), false, 0.5, 0, 0, 2, 0, 3, RouteAfter::kRows,
       {{0, 0}, {1, 0}, {2, 0}}},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    NumberArray map, route;
    if (c.oneDimension) {
      map.Dimension(c.grid.width);
      for (int32_t x = 0; x < c.grid.width; ++x) map.At(x) = c.grid.costs[x];
    } else {
      FillMap(map, c.grid);
    }
    route.Dimension(3);
    // Prefilled as 7, 8, 9 so an untouched array reads 7 + 80 + 900 = 987.
    route.At(0) = 7, route.At(1) = 8, route.At(2) = 9;
    EXPECT_EQ(PLANGRIDROUTE(map, route, c.weight, c.startX, c.startY, c.goalX, c.goalY), c.answer);
    switch (c.after) {
      case RouteAfter::kUntouched:
        EXPECT_EQ(route.size[0], 3);
        EXPECT_EQ(route.size[1], 0);
        EXPECT_EQ(route.At(0) + route.At(1) * 10 + route.At(2) * 100, 987);
        break;
      case RouteAfter::kEmptied:
        EXPECT_EQ(route.size[0], 0);
        EXPECT_EQ(route.dimensionCount, 0);
        break;
      case RouteAfter::kRows:
        EXPECT_EQ(RouteRows(route), c.rows);
        break;
    }
  }
}

TEST(Planner, StartOnAWallCostsTheCellsEntered) {
  const Outcome outcome = Plan(FromRows({{0, 1, 1}}), {{0, 0}, {2, 0}, 0.5f});
  EXPECT_EQ(outcome.route.size(), 3u);
  // The start cell's cost is not counted, so its wall does not block; the two cells entered
  // normalise to 1 / 1 + 1 = 2 each, total 4.
  EXPECT_EQ(outcome.cost, 4.0f);
}

TEST(Planner, FreshPlannerIsIdle) {
  AStarPlanner planner;
  // A fresh planner starts with finished at 1, no pool, open capacity 0 and a one-bucket closed
  // table; ResultCost gives -1 with no result.
  EXPECT_EQ(planner.finished, 1);
  EXPECT_EQ(planner.pool.capacity, 0);
  EXPECT_EQ(planner.open.capacity, 0u);
  EXPECT_EQ(planner.closed.BucketCount(), 1);
  EXPECT_EQ(planner.cellCosts, nullptr);
  EXPECT_EQ(planner.result, nullptr);
  EXPECT_EQ(planner.params.width, 0);
  EXPECT_EQ(planner.ResultCost(), -1.0f);
  EXPECT_EQ(planner.PathLength(), 0);
  // Searching without a map finds nothing and touches nothing.
  planner.Start();
  EXPECT_EQ(planner.finished, 0);
  // Without a map Search still returns true, leaves result null and sets finished back to 1.
  EXPECT_TRUE(planner.Search());
  EXPECT_EQ(planner.result, nullptr);
  EXPECT_EQ(planner.finished, 1);
  EXPECT_EQ(planner.searchCount, 1);
  planner.Release();
}

TEST(Planner, RepeatedSearchesGiveTheSameRouteAndEveryNodeBack) {
  const Grid grid = MakeGrid(20, 20, 7, 0.1, {CostKind::kIntegers, 1, 5});
  AStarPlanner planner;
  ASSERT_TRUE(planner.SetMap(MakeParams(grid, {{0, 0}, {19, 19}, 0.5f})));
  const Outcome first = SearchOnce(planner);
  ASSERT_FALSE(first.route.empty());
  EXPECT_EQ(planner.PathLength(), static_cast<int32_t>(first.route.size()));
  planner.Release();
  // Release gives every node back and empties open, closed and result, so the next search repeats
  // the first outcome exactly.
  EXPECT_EQ(planner.pool.used, 0);
  EXPECT_EQ(planner.OpenCount(), 0);
  EXPECT_EQ(planner.ClosedCount(), 0);
  EXPECT_EQ(planner.result, nullptr);
  EXPECT_EQ(SearchOnce(planner), first);
  planner.Release();
  EXPECT_EQ(planner.pool.used, 0);

  // A search that reaches a few cells of a large map is forgotten node by
  // node, one that reaches most of it row by row: a record left behind
  // would change the next search.
  const Grid wide = MakeGrid(60, 60, 2, 0.1, {CostKind::kReals, 1, 3});
  for (const Settings& s : {Settings{{30, 30}, {33, 31}, 1.0f}, Settings{{0, 0}, {59, 59}, 0.0f}}) {
    AStarPlanner other;
    ASSERT_TRUE(other.SetMap(MakeParams(wide, s)));
    const Outcome once = SearchOnce(other);
    other.Release();
    EXPECT_EQ(SearchOnce(other), once);
  }

  // Start again without Release: the old search is given back first.
  SearchOnce(planner);
  EXPECT_EQ(SearchOnce(planner), first);
  // Pool use equals one search's open plus closed nodes, so the earlier search's nodes went back
  // on Start.
  EXPECT_EQ(planner.pool.used, first.openCount + first.closedCount);

  // A new map while nodes are out: they go back before the pool is remade.
  const Grid other = MakeGrid(9, 5, 3, 0.0, {CostKind::kReals, 1, 4});
  ASSERT_TRUE(planner.SetMap(MakeParams(other, {{8, 4}, {0, 0}, 0.3f})));
  // SetMap with nodes out returns them before remaking the pool, and the reused planner then
  // matches a fresh Plan on the new map.
  EXPECT_EQ(planner.pool.used, 0);
  EXPECT_EQ(SearchOnce(planner), Plan(other, {{8, 4}, {0, 0}, 0.3f}));

  // FreeMap clears the costs and sizes and leaves no node out; Search afterwards returns true with
  // no result, as on a fresh planner.
  planner.FreeMap();
  EXPECT_EQ(planner.cellCosts, nullptr);
  EXPECT_EQ(planner.params.width, 0);
  EXPECT_EQ(planner.pool.used, 0);
  planner.Start();
  EXPECT_TRUE(planner.Search());
  EXPECT_EQ(planner.result, nullptr);
}

// A check that fails leaves the planner's current map as it was.
TEST(Planner, RejectedStartKeepsTheMap) {
  AStarPlanner planner;
  ASSERT_TRUE(planner.SetMap(MakeParams(kFourByThree, {{0, 0}, {3, 2}, 0.5f})));
  // Goal x 4 is past width 4, so SetMap refuses and the earlier map keeps giving the low route.
  EXPECT_FALSE(planner.SetMap(MakeParams(kFourByThree, {{0, 0}, {4, 2}, 0.5f})));
  EXPECT_EQ(SearchOnce(planner).route, kLowRoute);
}

struct FaultCase {
  std::string name;
  Grid grid;
  Settings settings;
  bool mapSet;
  bool searched;
  bool route;
};

TEST(Planner, Faults) {
  const Grid open8 = MakeGrid(8, 8, 1, 0.0, {CostKind::kOnes});
  // 1e39 is beyond float range, so like NaN and infinity it counts as a wall, and with column 1
  // walled in rows 0 to 2 the way from (0, 0) to (2, 0) passes through row 3.
  Grid poisoned = FromRows({{1, kNaN, 1}, {1, kInf, 1}, {1, 1e39, 1}, {1, 1, 1}});
  Grid allPoison = FromRows({{kNaN, kInf}, {-kInf, 1e300}});
  // 65536 × 65536 is 2^32 and 46341 × 46341 = 2147488281, both beyond int32, so SetMap refuses
  // these sizes as it does negative ones.
  Grid tooWide{65536, 65536, {1, 1}};
  Grid tooBig{46341, 46341, {1, 1}};
  Grid negative{-4, -4, {1, 1}};
  // Pools or open lists too small for the search let SetMap succeed but make Search fail without a
  // route, while three nodes suffice for a three-cell row; inputs SetMap refuses leave a planner
  // whose Search returns true with nothing found.
  const FaultCase cases[] = {
      {"pool of 1", open8, {{0, 0}, {7, 7}, 0.5f, false, true, 1}, true, false, false},
      {"pool of 5", open8, {{0, 0}, {7, 7}, 0.5f, false, true, 5}, true, false, false},
      {"pool just enough", FromRows({{1, 1, 1}}), {{0, 0}, {2, 0}, 0.5f, false, true, 3}, true,
       true, true},
      {"open of 1", open8, {{0, 0}, {7, 7}, 0.5f, false, true, 0, 1}, true, false, false},
      {"open of 2, eight ways", open8, {{3, 3}, {7, 7}, 0.5f, true, true, 0, 2}, true, false,
       false},
      {"NaN and infinite costs", poisoned, {{0, 0}, {2, 0}, 0.5f}, true, true, true},
      // Without a map a search finds nothing.
      {"only NaN and infinite", allPoison, {{0, 0}, {1, 1}, 0.5f}, false, true, false},
      {"negative pool", open8, {{0, 0}, {7, 7}, 0.5f, false, true, -1}, false, true, false},
      {"negative open", open8, {{0, 0}, {7, 7}, 0.5f, false, true, 0, -8}, false, true, false},
      {"product 2^32", tooWide, {{0, 0}, {1, 0}, 0.5f}, false, true, false},
      {"product past int32", tooBig, {{0, 0}, {1, 0}, 0.5f}, false, true, false},
      {"negative sizes", negative, {{0, 0}, {1, 0}, 0.5f}, false, true, false},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    AStarPlanner planner;
    ASSERT_EQ(planner.SetMap(MakeParams(c.grid, c.settings)), c.mapSet);
    // Two rounds show that a failed search repeats and that Release returns its nodes each time.
    for (int round = 0; round < 2; ++round) {
      const Outcome outcome = SearchOnce(planner);
      EXPECT_EQ(outcome.searched, c.searched);
      EXPECT_EQ(!outcome.route.empty(), c.route);
      EXPECT_EQ(planner.finished, 1);
      planner.Release();
      EXPECT_EQ(planner.pool.used, 0);  // the pool does not shrink
    }
  }
  PlannerParams noCosts = MakeParams(kFourByThree, {{0, 0}, {3, 2}});
  // A null cost pointer is refused like the bad sizes.
  noCosts.costs = nullptr;
  AStarPlanner planner;
  EXPECT_FALSE(planner.SetMap(noCosts));
}

// NaN and infinite costs (also finite doubles beyond the float range) are
// walls: the route is the one around walls in their places.
TEST(Planner, NaNAndInfiniteCostsAreWalls) {
  Grid poisoned = MakeGrid(12, 12, 5, 0.0, {CostKind::kReals, 1, 9});
  Grid walled = poisoned;
  const double poisons[] = {kNaN, kInf, 1e39, -kNaN};
  TestRandom random(9);
  for (int i = 0; i < 40; ++i) {
    const size_t cell = static_cast<size_t>(random.Below(144));
    // Cell 0 is the start and stays unpoisoned.
    if (cell == 0) continue;
    poisoned.costs[cell] = poisons[i % 4];
    // walled gets 0 in exactly the cells where poisoned gets a NaN, infinite or out-of-range cost,
    // so both maps must plan alike.
    walled.costs[cell] = 0;
  }
  for (float weight : {0.0f, 0.5f, 1.0f}) {
    const Outcome got = Plan(poisoned, {{0, 0}, {11, 11}, weight});
    EXPECT_TRUE(std::isfinite(got.cost));
    EXPECT_EQ(got, Plan(walled, {{0, 0}, {11, 11}, weight}));
  }
}

}  // namespace
