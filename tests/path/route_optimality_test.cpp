// Routes are valid walks across the grid, and with settings whose distance
// estimate never over-counts they are as cheap as a plain Dijkstra's.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <queue>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/path/grid_fixture.h"

namespace {

// Each cell's distance until a path reaches it. The goal keeps this value when no path exists, and
// CompareWithDijkstra tests for it by equality.
constexpr double kUnreached = std::numeric_limits<double>::infinity();

// Cheapest cost from start to goal over the normalised floats, entering
// only open cells; the start may be a wall.
double Dijkstra(const Grid& grid, const Settings& s) {
  // Cells whose normalised cost is -1 are walls and are never entered below.
  const std::vector<float> costs = NormalisedCosts(grid);
  // Without diagonal costing, a diagonal step costs the same as a straight step into the same
  // cell.
  const float diagonal = s.diagonalCost ? 1.4142137f : 1.0f;
  std::vector<double> best(costs.size(), kUnreached);
  using Entry = std::pair<double, int32_t>;
  // A min-heap of (distance, cell) pairs; std::greater puts the smallest distance on top.
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
  // Cells are indexed row by row as x + y * width, the same layout the costs use.
  const int32_t start = s.start.x + s.start.y * grid.width;
  // The start gets 0 whatever its own cost, because each step pays only for the cell it enters.
  best[start] = 0;
  queue.push({0, start});
  while (!queue.empty()) {
    const auto [d, cell] = queue.top();
    queue.pop();
    // An entry pushed before its cell was later improved is stale and is skipped.
    if (d > best[cell]) continue;
    const int32_t x = cell % grid.width, y = cell / grid.width;
    for (int32_t dy = -1; dy <= 1; ++dy) {
      for (int32_t dx = -1; dx <= 1; ++dx) {
        const bool isDiagonal = dx != 0 && dy != 0;
        if ((dx == 0 && dy == 0) || (isDiagonal && !s.diagonalMoves)) continue;
        const int32_t nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= grid.width || ny >= grid.height) continue;
        const int32_t next = nx + ny * grid.width;
        if (costs[next] == -1.0f) continue;
        // Example: entering a cell of cost 3 diagonally with diagonal costing adds 3 * 1.4142137,
        // about 4.243; entering it straight adds 3.
        const double step = isDiagonal ? costs[next] * diagonal : costs[next];
        if (d + step < best[next]) {
          best[next] = d + step;
          queue.push({best[next], next});
        }
      }
    }
  }
  // This is still infinity when the goal is a wall or cut off.
  return best[s.goal.x + s.goal.y * grid.width];
}

// The same seed always gives the same ends, and the goal differs from the start on any grid of
// more than one cell. When the random goal repeats the start, it is first mirrored through the
// centre. If that is still the start, as with (2, 2) on a 5 x 5 grid, it moves one cell on each
// axis with wrap-around, giving (3, 3).
std::pair<Cell, Cell> SeededEnds(int32_t width, int32_t height, uint64_t seed) {
  TestRandom random(seed * 31 + 7);
  const Cell start{random.Below(width), random.Below(height)};
  Cell goal{random.Below(width), random.Below(height)};
  if (goal == start) goal = {width - 1 - start.x, height - 1 - start.y};
  if (goal == start) goal = {(start.x + 1) % width, (start.y + 1) % height};
  return {start, goal};
}

// One family of grids with a given size, cost kind and wall share. It runs for seeds 1 to seeds,
// and every weight in weights is tried against the same Dijkstra result.
struct Sweep {
  int32_t width, height;
  CostRange costs;
  double walls;
  int seeds;
  std::vector<float> weights;
  bool diagonalMoves;
};

// Runs both searches on every grid of the sweep; answers the number of
// reachable goals, so a sweep cannot pass by finding nothing.
int CompareWithDijkstra(const Sweep& sweep) {
  int reached = 0;
  for (int seed = 1; seed <= sweep.seeds; ++seed) {
    const Grid grid =
        MakeGrid(sweep.width, sweep.height, static_cast<uint64_t>(seed), sweep.walls, sweep.costs);
    const auto [start, goal] = SeededEnds(sweep.width, sweep.height, static_cast<uint64_t>(seed));
    for (bool diagonalCost : {true, false}) {
      // With only four neighbours the diagonal cost never applies, so only one of its two values
      // is run.
      if (!sweep.diagonalMoves && !diagonalCost) continue;
      // The fields are start, goal, weight, diagonal moves and diagonal cost. The weight is filled
      // in per run below, and Dijkstra does not read it.
      Settings s{start, goal, 0, sweep.diagonalMoves, diagonalCost};
      const double best = Dijkstra(grid, s);
      for (float weight : sweep.weights) {
        s.weight = weight;
        const Outcome outcome = Plan(grid, s);
        const std::string where = std::to_string(sweep.width) + "x" +
                                  std::to_string(sweep.height) + " seed " +
                                  std::to_string(seed) + " weight " + std::to_string(weight) +
                                  " diagonal cost " + std::to_string(diagonalCost);
        EXPECT_TRUE(outcome.searched) << where;
        // A route must exist exactly when Dijkstra reaches the goal.
        EXPECT_EQ(outcome.route.empty(), best == kUnreached) << where;
        // There is nothing to compare when either side found no route; any mismatch was already
        // reported above.
        if (best == kUnreached || outcome.route.empty()) continue;
        // The tolerance scales with the cost, so routes with large sums get proportionally more
        // room for rounding.
        EXPECT_NEAR(outcome.cost, best, best * 1e-5) << where;
        // Counts only the runs whose cost was actually compared.
        ++reached;
      }
    }
  }
  return reached;
}

TEST(RouteOptimality, SmallGridsOfEverySize) {
  int reached = 0;
  for (int32_t height = 1; height <= 9; ++height) {
    // Height 1 starts at width 2, which leaves out the single-cell grid where start and goal
    // cannot differ.
    for (int32_t width = height == 1 ? 2 : 1; width <= 9; ++width) {
      for (double walls : {0.0, 0.3}) {
        for (const CostRange& costs : {CostRange{CostKind::kOnes}, CostRange{CostKind::kIntegers, 1, 9}}) {
          // 80 sizes x 2 wall shares x 2 cost kinds give 320 sweeps, each of 20 seeds x 3 weights,
          // so at most 19,200 runs are compared.
          reached += CompareWithDijkstra({width, height, costs, walls, 20, {0, 0.25f, 0.5f}, false});
        }
      }
    }
  }
  // Guards against grids so walled that few goals are reached and the checks above pass without
  // comparing anything.
  EXPECT_GT(reached, 5000);
}

TEST(RouteOptimality, LargerAndNarrowGrids) {
  int reached = 0;
  for (double walls : {0.2, 0.4}) {
    reached += CompareWithDijkstra({64, 64, {CostKind::kReals, 0.5, 50}, walls, 10, {0, 0.5f}, false});
  }
  // Long strips three cells wide, in both orientations.
  for (auto [w, h] : {std::pair{200, 3}, std::pair{3, 200}}) {
    reached += CompareWithDijkstra({w, h, {CostKind::kIntegers, 1, 3}, 0.35, 10, {0.5f}, false});
  }
  reached += CompareWithDijkstra({256, 256, {CostKind::kReals, 1, 10}, 0.2, 2, {0.5f}, false});
  EXPECT_GT(reached, 20);
}

TEST(RouteOptimality, EightNeighbours) {
  const int reached =
      CompareWithDijkstra({31, 17, {CostKind::kIntegers, 1, 9}, 0.2, 20, {0, 0.25f}, true});
  EXPECT_GT(reached, 40);
}

// Every route: start to goal, neighbouring steps inside the grid, no wall
// entered, no cell twice, and the entered costs add up to ResultCost.
TEST(RouteValidity, RoutesAreWalksThroughOpenCells) {
  int routes = 0;
  for (int seed = 1; seed <= 12; ++seed) {
    // Odd seeds get real costs and even seeds unit costs.
    const Grid grid = MakeGrid(24, 19, static_cast<uint64_t>(seed), 0.25,
                               seed % 2 ? CostRange{CostKind::kReals, 1, 10}
                                        : CostRange{CostKind::kOnes});
    const std::vector<float> costs = NormalisedCosts(grid);
    const auto [start, goal] = SeededEnds(24, 19, static_cast<uint64_t>(seed));
    // Weights up to 1 are included because only the route's shape and cost sum are checked here,
    // not its optimality.
    for (float weight : {0.0f, 0.3f, 0.7f, 1.0f}) {
      for (bool eight : {false, true}) {
        // Diagonal steps are always costed here, which matches the multiplier used in the sum
        // below.
        const Settings s{start, goal, weight, eight, true};
        const Outcome outcome = Plan(grid, s);
        const std::string where = "seed " + std::to_string(seed) + " weight " +
                                  std::to_string(weight) + " eight " + std::to_string(eight);
        // An unreached goal gives no route to check and is not counted.
        if (outcome.route.empty()) continue;
        ++routes;
        ASSERT_EQ(outcome.route.front(), start) << where;
        ASSERT_EQ(outcome.route.back(), goal) << where;
        // The start is marked seen first, so a route that returns to it fails the no-repeat check.
        std::set<std::pair<int32_t, int32_t>> seen{{start.x, start.y}};
        float sum = 0;
        for (size_t i = 1; i < outcome.route.size(); ++i) {
          const Cell from = outcome.route[i - 1], to = outcome.route[i];
          const int32_t dx = std::abs(to.x - from.x), dy = std::abs(to.y - from.y);
          // Each step must move to one of the eight neighbours, and only straight when in
          // four-neighbour mode.
          ASSERT_TRUE(dx <= 1 && dy <= 1 && dx + dy > 0 && (eight || dx + dy == 1)) << where;
          ASSERT_TRUE(to.x >= 0 && to.y >= 0 && to.x < grid.width && to.y < grid.height) << where;
          const float cost = costs[to.x + to.y * grid.width];
          ASSERT_NE(cost, -1.0f) << where;
          ASSERT_TRUE(seen.insert({to.x, to.y}).second) << where;
          // Mirrors the cost rule: the entered cell's cost, times the multiplier when both
          // coordinates change.
          sum += dx + dy == 2 ? cost * 1.4142137f : cost;
        }
        EXPECT_NEAR(sum, outcome.cost, outcome.cost * 1e-6) << where;
      }
    }
  }
  // 12 seeds x 4 weights x 2 neighbour modes allow at most 96 routes.
  EXPECT_GT(routes, 60);
}

}  // namespace
