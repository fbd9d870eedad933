#pragma once
// Seeded cost grids and a planner run that reports what a test compares:
// the route, its cost and the sizes of open and closed.

#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

#include "path/planner.h"

// splitmix64: the same numbers with every compiler and library.
class TestRandom {
 public:
  explicit TestRandom(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1p-53; }  // [0, 1)
  int32_t Below(int32_t n) { return static_cast<int32_t>(Next() % static_cast<uint64_t>(n)); }

 private:
  uint64_t state_;
};

enum class CostKind { kOnes, kIntegers, kReals };

struct CostRange {
  CostKind kind = CostKind::kOnes;
  double low = 1;
  double high = 1;
};

struct Grid {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<double> costs;
  double& At(int32_t x, int32_t y) { return costs[static_cast<size_t>(x + y * width)]; }
};

// Walls are 0 or below (0, -1 or a negative real), wallShare of the cells.
inline Grid MakeGrid(int32_t width, int32_t height, uint64_t seed, double wallShare,
                     CostRange range) {
  TestRandom random(seed);
  Grid grid{width, height, std::vector<double>(static_cast<size_t>(width) * height)};
  for (double& cost : grid.costs) {
    if (random.Unit() < wallShare) {
      const int32_t kind = random.Below(3);
      cost = kind == 0 ? 0.0 : kind == 1 ? -1.0 : -random.Unit() * 5;
      continue;
    }
    switch (range.kind) {
      case CostKind::kOnes: cost = 1; break;
      case CostKind::kIntegers:
        cost = range.low + random.Below(static_cast<int32_t>(range.high - range.low) + 1);
        break;
      case CostKind::kReals: cost = range.low + random.Unit() * (range.high - range.low); break;
    }
  }
  return grid;
}

// The map as the planner normalises it, worked out here on its own:
// -1 for walls, else cost / largest + 1 in float.
inline std::vector<float> NormalisedCosts(const Grid& grid) {
  std::vector<float> cells(grid.costs.size());
  float largest = 0;
  for (size_t i = 0; i < cells.size(); ++i) {
    const float cost = static_cast<float>(grid.costs[i]);
    cells[i] = cost > 0 && !std::isinf(cost) ? cost : -1.0f;
    if (cells[i] > largest) largest = cells[i];
  }
  for (float& cell : cells) {
    if (cell != -1.0f) cell = cell / largest + 1.0f;
  }
  return cells;
}

struct Cell {
  int32_t x;
  int32_t y;
  bool operator==(const Cell&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Cell& cell) {
  return out << '(' << cell.x << ',' << cell.y << ')';
}

struct Settings {
  Cell start;
  Cell goal;
  float weight = 0.5f;
  bool diagonalMoves = false;
  bool diagonalCost = true;
  int32_t poolSize = 0;
  int32_t openCapacity = 0;
  int32_t hashBits = 8;
};

inline PlannerParams MakeParams(const Grid& grid, const Settings& s) {
  PlannerParams params{};
  params.startX = s.start.x;
  params.startY = s.start.y;
  params.goalX = s.goal.x;
  params.goalY = s.goal.y;
  params.diagonalCost = s.diagonalCost;
  params.diagonalMoves = s.diagonalMoves;
  params.poolSize = s.poolSize;
  params.openCapacity = s.openCapacity;
  params.hashBits = s.hashBits;
  params.weight = s.weight;
  params.width = grid.width;
  params.height = grid.height;
  params.costs = grid.costs.data();
  return params;
}

struct Outcome {
  bool mapSet = false;    // SetMap's answer
  bool searched = false;  // Search's answer
  std::vector<Cell> route;  // start first; empty when no route
  float cost = -1;
  int32_t openCount = 0;
  int32_t closedCount = 0;
  bool operator==(const Outcome&) const = default;
};

inline std::vector<Cell> RouteOf(const Planner& planner) {
  std::vector<Cell> route;
  for (const Node* node = planner.result; node; node = node->parent) route.push_back({node->x, node->y});
  return {route.rbegin(), route.rend()};
}

// Start and Search on a planner whose map is set; the nodes stay out.
inline Outcome SearchOnce(Planner& planner) {
  planner.Start();
  Outcome outcome;
  outcome.mapSet = true;
  outcome.searched = planner.Search();
  outcome.route = RouteOf(planner);
  outcome.cost = planner.ResultCost();
  outcome.openCount = planner.OpenCount();
  outcome.closedCount = planner.ClosedCount();
  return outcome;
}

// One whole planner run; the map must be accepted.
inline Outcome Plan(const Grid& grid, const Settings& settings) {
  AStarPlanner planner;
  if (!planner.SetMap(MakeParams(grid, settings))) return Outcome{};
  Outcome outcome = SearchOnce(planner);
  planner.Release();
  return outcome;
}
