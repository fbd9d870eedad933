/*
 * Runs one route search for the command: the doubles become planner settings, SetMap checks and
 * copies the map, and the goal's parent chain is written back to front into a two-column route
 * array.
 */
#include "path/path_commands.h"

#include <algorithm>
#include <cmath>

#include "core/basic_number.h"
#include "path/planner.h"

namespace {

constexpr int32_t kCommandHashBits = 8;

float CommandWeight(double weight) {
  if (std::isnan(weight)) return 1.0f;
  return static_cast<float>(std::clamp(weight, 0.0, 1.0));
}

}  // namespace

double PLANGRIDROUTE(const NumberArray& costMap, NumberArray& route, double weight, double startX,
                     double startY, double goalX, double goalY) {
  AStarPlanner planner;
  PlannerParams params{};
  params.startX = ToInt32(startX);
  params.startY = ToInt32(startY);
  params.goalX = ToInt32(goalX);
  params.goalY = ToInt32(goalY);
  params.diagonalCost = 1;
  params.diagonalMoves = 0;
  params.hashBits = kCommandHashBits;
  params.weight = CommandWeight(weight);
  params.width = costMap.size[0];
  params.height = costMap.size[1];
  params.costs = costMap.data;
  if (!planner.SetMap(params)) return 0.0;

  planner.Start();
  planner.Search();
  const int32_t n = planner.PathLength();
  if (n == 0) {
    route.Dimension(0, 0, 0, 0);
    return 0.0;
  }
  // The cost map may be the route array itself: the planner holds its own
  // copy of the costs by now.
  route.Dimension(n, 2);
  // The chain runs from goal to start through parent, so rows fill downwards: on a 3-cell path the
  // goal lands in row 2 and the start in row 0.
  int32_t row = n - 1;
  for (const Node* node = planner.result; node; node = node->parent, --row) {
    route.At(row, 0) = node->x;
    route.At(row, 1) = node->y;
  }
  planner.Release();
  return route.size[0];
}
