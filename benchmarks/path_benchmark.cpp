// Grid routes: the planner against a general graph library's A* on the
// same grid, same costs and same estimate. Grids of n x n cells, 20 % walls,
// real costs 1 to 10, from (0, 0) to (n - 1, n - 1) at weight 0.5.
//   Search:      Start, Search, Release on a set map  vs  astar_search on a built graph
//   Whole call:  PLANGRIDROUTE                         vs  building the graph, then astar_search

#include <benchmark/benchmark.h>

#include <boost/graph/astar_search.hpp>
#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/property_map/property_map.hpp>
#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "core/basic_number.h"
#include "core/number_array.h"
#include "path/path_commands.h"
#include "path/planner.h"

namespace {

constexpr float kWeight = 0.5f;
constexpr uint64_t kSeed = 2024;

// splitmix64: the same grid on every machine.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  double Unit() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<double>((z ^ (z >> 31)) >> 11) * 0x1p-53;
  }

 private:
  uint64_t state_;
};

bool GoalReachable(const NumberArray& map, int32_t n) {
  std::vector<uint8_t> seen(static_cast<size_t>(n) * n);
  std::vector<int32_t> stack{0};
  seen[0] = 1;
  while (!stack.empty()) {
    const int32_t cell = stack.back();
    stack.pop_back();
    const int32_t x = cell % n, y = cell / n;
    const int32_t next[4][2] = {{x, y - 1}, {x + 1, y}, {x - 1, y}, {x, y + 1}};
    for (const auto& [nx, ny] : next) {
      if (nx < 0 || ny < 0 || nx >= n || ny >= n) continue;
      const int32_t c = nx + ny * n;
      if (seen[c] || !(map.data[c] > 0)) continue;
      seen[c] = 1;
      stack.push_back(c);
    }
  }
  return seen[static_cast<size_t>(n) * n - 1] != 0;
}

// The cost map as a BASIC array, corners cleared; a seed whose goal is
// walled off is passed over.
std::unique_ptr<NumberArray> MakeCostMap(int32_t n) {
  auto map = std::make_unique<NumberArray>();
  for (uint64_t seed = kSeed;; ++seed) {
    map->Dimension(n, n);
    Random random(seed);
    for (int32_t y = 0; y < n; ++y) {
      for (int32_t x = 0; x < n; ++x) {
        const bool wall = random.Unit() < 0.2;
        const double cost = 1 + 9 * random.Unit();
        const bool corner = (x < 3 && y < 3) || (x >= n - 3 && y >= n - 3);
        map->At(x, y) = wall && !corner ? 0 : cost;
      }
    }
    if (GoalReachable(*map, n)) return map;
  }
}

const NumberArray& CostMap(int32_t n) {
  static std::map<int32_t, std::unique_ptr<NumberArray>> maps;
  auto& map = maps[n];
  if (!map) map = MakeCostMap(n);
  return *map;
}

PlannerParams CommandParams(const NumberArray& map, int32_t n) {
  PlannerParams params{};
  params.goalX = n - 1;
  params.goalY = n - 1;
  params.diagonalCost = 1;
  params.hashBits = 8;
  params.weight = kWeight;
  params.width = n;
  params.height = n;
  params.costs = map.data;
  return params;
}

// --- the graph library's side -------------------------------------------

struct EdgeCost {
  float cost;
};
using Graph = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, EdgeCost,
                                                 boost::no_property, uint32_t, uint32_t>;
using Vertex = Graph::vertex_descriptor;

// Edges from every cell into each open neighbour, costing the neighbour's
// normalised float, as the planner prices a step.
std::unique_ptr<Graph> BuildGraph(const NumberArray& map, int32_t n) {
  const size_t cells = static_cast<size_t>(n) * n;
  std::vector<float> costs(cells);
  float largest = 0;
  for (size_t i = 0; i < cells; ++i) {
    const float cost = ToFloat(map.data[i]);
    costs[i] = cost > 0 && !std::isinf(cost) ? cost : -1.0f;
    largest = std::max(largest, costs[i]);
  }
  for (float& cost : costs) {
    if (cost != -1.0f) cost = cost / largest + 1.0f;
  }
  std::vector<std::pair<uint32_t, uint32_t>> edges;
  std::vector<EdgeCost> edgeCosts;
  edges.reserve(cells * 4);
  edgeCosts.reserve(cells * 4);
  for (int32_t y = 0; y < n; ++y) {
    for (int32_t x = 0; x < n; ++x) {
      const int32_t next[4][2] = {{x, y - 1}, {x + 1, y}, {x - 1, y}, {x, y + 1}};
      for (const auto& [nx, ny] : next) {
        if (nx < 0 || ny < 0 || nx >= n || ny >= n) continue;
        const uint32_t to = static_cast<uint32_t>(nx + ny * n);
        if (costs[to] == -1.0f) continue;
        edges.push_back({static_cast<uint32_t>(x + y * n), to});
        edgeCosts.push_back({costs[to]});
      }
    }
  }
  return std::make_unique<Graph>(boost::edges_are_sorted, edges.begin(), edges.end(),
                                 edgeCosts.begin(), static_cast<uint32_t>(cells));
}

class Manhattan : public boost::astar_heuristic<Graph, float> {
 public:
  Manhattan(int32_t n, Vertex goal) : n_(n), goalX_(goal % n), goalY_(goal / n) {}
  float operator()(Vertex v) const {
    const int32_t x = static_cast<int32_t>(v) % n_, y = static_cast<int32_t>(v) / n_;
    return static_cast<float>(std::abs(goalX_ - x) + std::abs(goalY_ - y));
  }

 private:
  int32_t n_, goalX_, goalY_;
};

struct GoalReached {};

class StopAtGoal : public boost::default_astar_visitor {
 public:
  explicit StopAtGoal(Vertex goal) : goal_(goal) {}
  void examine_vertex(Vertex v, const Graph&) const {
    if (v == goal_) throw GoalReached{};
  }

 private:
  Vertex goal_;
};

struct SearchMaps {
  explicit SearchMaps(size_t cells)
      : predecessor(cells), distance(cells), rank(cells), color(cells) {}
  std::vector<Vertex> predecessor;
  std::vector<float> distance;
  std::vector<float> rank;
  std::vector<boost::default_color_type> color;
};

// The distance to the goal, or -1 when it was not reached.
float AStarSearch(const Graph& graph, int32_t n, SearchMaps& maps) {
  const Vertex goal = static_cast<Vertex>(n * n - 1);
  const auto index = boost::get(boost::vertex_index, graph);
  try {
    boost::astar_search(
        graph, Vertex{0}, Manhattan(n, goal),
        boost::visitor(StopAtGoal(goal))
            .predecessor_map(boost::make_iterator_property_map(maps.predecessor.begin(), index))
            .distance_map(boost::make_iterator_property_map(maps.distance.begin(), index))
            .rank_map(boost::make_iterator_property_map(maps.rank.begin(), index))
            .color_map(boost::make_iterator_property_map(maps.color.begin(), index))
            .weight_map(boost::get(&EdgeCost::cost, graph)));
  } catch (const GoalReached&) {
    return maps.distance[goal];
  }
  return -1;
}

// --- agreement ---------------------------------------------------------

void CheckSameCost(float planner, float library, int32_t n) {
  if (planner > 0 && std::fabs(planner - library) <= planner * 1e-5f) return;
  std::fprintf(stderr, "n = %d: the planner's cost %.9g and the library's %.9g differ\n", n,
               planner, library);
  std::abort();
}

void CheckAgreement(int32_t n) {
  static std::map<int32_t, bool> checked;
  if (checked[n]) return;
  const NumberArray& map = CostMap(n);
  AStarPlanner planner;
  if (!planner.SetMap(CommandParams(map, n))) std::abort();
  planner.Start();
  planner.Search();
  const auto graph = BuildGraph(map, n);
  SearchMaps maps(static_cast<size_t>(n) * n);
  CheckSameCost(planner.ResultCost(), AStarSearch(*graph, n, maps), n);
  checked[n] = true;
}

void SetCounters(benchmark::State& state, int32_t n) {
  state.counters["cells"] = static_cast<double>(n) * n;
}

// --- benchmarks --------------------------------------------------------

void PlannerSearch(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  CheckAgreement(n);
  AStarPlanner planner;
  planner.SetMap(CommandParams(CostMap(n), n));
  for (auto _ : state) {
    planner.Start();
    planner.Search();
    benchmark::DoNotOptimize(planner.result);
    planner.Release();
  }
  SetCounters(state, n);
}

void LibrarySearch(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  CheckAgreement(n);
  const auto graph = BuildGraph(CostMap(n), n);
  SearchMaps maps(static_cast<size_t>(n) * n);
  for (auto _ : state) benchmark::DoNotOptimize(AStarSearch(*graph, n, maps));
  SetCounters(state, n);
}

void PlanGridRoute(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  CheckAgreement(n);
  const NumberArray& map = CostMap(n);
  NumberArray route;
  for (auto _ : state) {
    benchmark::DoNotOptimize(PLANGRIDROUTE(map, route, kWeight, 0, 0, n - 1, n - 1));
  }
  SetCounters(state, n);
}

void LibraryBuildAndSearch(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  CheckAgreement(n);
  const NumberArray& map = CostMap(n);
  for (auto _ : state) {
    const auto graph = BuildGraph(map, n);
    SearchMaps maps(static_cast<size_t>(n) * n);
    benchmark::DoNotOptimize(AStarSearch(*graph, n, maps));
  }
  SetCounters(state, n);
}

}  // namespace

int main(int argc, char** argv) {
  // Freed memory stays with the process, so every call of either side
  // works on memory it had before: the figures are the work of each, not
  // this machine's price for fresh pages, which swings with the order of
  // the runs.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, -1);
  // Each size's runs side by side, the planner's and the library's, so a
  // change in the machine's load falls on both alike.
  for (const int64_t n : {64, 256, 1024}) {
    const auto add = [n](const char* name, void (*run)(benchmark::State&)) {
      benchmark::RegisterBenchmark(name, run)->Arg(n)->Unit(benchmark::kMicrosecond);
    };
    add("PlannerSearch", PlannerSearch);
    add("LibrarySearch", LibrarySearch);
    add("PlanGridRoute", PlanGridRoute);
    add("LibraryBuildAndSearch", LibraryBuildAndSearch);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
