// The planner's speed-ups must not change a single step of the search: a
// literal model of the search (a sorted vector, linear scans, every rule
// as written) and the planner find the same route with the same cost and
// leave the same numbers of nodes in open and closed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/path/grid_fixture.h"

namespace {

// One node per reached cell. parent indexes the model's node list, g is the path cost from the
// start, and f is the key that open is sorted by.
struct ModelNode {
  int32_t parent;  // index, -1 for the start
  int32_t x, y;
  float f, g;
};

// Open is a vector sorted by falling f, so the cheapest node sits at the back and is taken with
// pop_back. Each cell maps to at most one node, found through closedAt_ when closed or by scanning
// open.
class LiteralSearch {
 public:
  // closedAt_ is sized from costs_; this works because costs_ is declared, and so initialised,
  // before closedAt_.
  LiteralSearch(const Grid& grid, const Settings& s)
      : grid_(grid), s_(s), costs_(NormalisedCosts(grid)), closedAt_(costs_.size(), -1) {}

  int32_t reopened = 0;  // closed nodes put back into open
  int32_t updated = 0;   // open nodes given a cheaper way

  // Meant to run once per object, since nodes and counters are never reset. The search ends when
  // the goal is popped or open runs out; in the second case result stays -1, the route is empty
  // and the cost is -1.
  Outcome Run() {
    nodes_.push_back({-1, s_.start.x, s_.start.y, 0, 0});
    open_.push_back(0);
    const float diagonal = s_.diagonalCost ? 1.4142137f : 1.0f;
    int32_t result = -1;
    while (!open_.empty()) {
      const int32_t p = open_.back();
      open_.pop_back();
      // The goal counts only when popped, not when first generated, so a cheaper way to it found
      // in the meantime still replaces its g.
      if (nodes_[p].x == s_.goal.x && nodes_[p].y == s_.goal.y) {
        Close(p);
        result = p;
        break;
      }
      // Neighbours are tried in this fixed order. Equal keys pop oldest first, so this order
      // decides which tied node is expanded next, and the planner must follow it for the counts to
      // match.
      const int32_t order[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0},
                                   {-1, 0},  {-1, 1}, {0, 1},  {1, 1}};
      for (const auto& d : order) {
        const bool isDiagonal = d[0] != 0 && d[1] != 0;
        if (isDiagonal && !s_.diagonalMoves) continue;
        const int32_t nx = nodes_[p].x + d[0], ny = nodes_[p].y + d[1];
        if (nx < 0 || ny < 0 || nx >= grid_.width || ny >= grid_.height) continue;
        const float c = costs_[nx + ny * grid_.width];
        if (c == -1.0f) continue;
        // The entered cell's cost, times the multiplier on diagonal steps when diagonal costing is
        // on.
        const float g = isDiagonal ? nodes_[p].g + c * diagonal : nodes_[p].g + c;
        // Manhattan distance in cells, ignoring costs and diagonal moves.
        const int32_t h = std::abs(s_.goal.x - nx) + std::abs(s_.goal.y - ny);
        // f = (1 - w) g + w h. Example: g = 6, h = 4 and w = 0.5 give 6 + 0.5 * (4 - 6) = 5. With
        // w = 0 the order is by g alone, and with w = 1 by h alone.
        const float f = g + weight() * (static_cast<float>(h) - g);
        const int32_t cell = nx + ny * grid_.width;
        // A closed cell is reopened only for a strictly smaller g. The node keeps its index, so
        // nodes that already name it as parent follow the new path.
        if (closedAt_[cell] >= 0) {
          const int32_t n = closedAt_[cell];
          if (nodes_[n].g > g) {
            ++reopened;
            closedAt_[cell] = -1;
            --closedCount_;
            nodes_[n].parent = p, nodes_[n].g = g, nodes_[n].f = f;
            InsertSorted(n);
          }
          continue;
        }
        // An improved open node is taken out and reinserted so that open stays sorted after its
        // key changes.
        const int32_t at = FindInOpen(nx, ny);
        if (at >= 0) {
          const int32_t n = open_[at];
          if (nodes_[n].g > g) {
            ++updated;
            open_.erase(open_.begin() + at);
            nodes_[n].parent = p, nodes_[n].g = g, nodes_[n].f = f;
            InsertSorted(n);
          }
          continue;
        }
        // nodes_ only grows, so the indices held in open, closedAt_ and parents stay valid.
        nodes_.push_back({p, nx, ny, f, g});
        InsertSorted(static_cast<int32_t>(nodes_.size()) - 1);
      }
      Close(p);
    }
    Outcome outcome;
    outcome.mapSet = outcome.searched = true;
    // Following parents from the goal and inserting at the front gives the route from start to
    // goal. The loop does not run when result is -1.
    for (int32_t n = result; n >= 0; n = nodes_[n].parent) {
      outcome.route.insert(outcome.route.begin(), {nodes_[n].x, nodes_[n].y});
    }
    outcome.cost = result >= 0 ? nodes_[result].g : -1.0f;
    // The goal was closed before the loop broke, so it is included in the closed count.
    outcome.openCount = static_cast<int32_t>(open_.size());
    outcome.closedCount = closedCount_;
    return outcome;
  }

 private:
  float weight() const { return s_.weight; }  // the table keeps it within 0 to 1

  void Close(int32_t n) {
    closedAt_[nodes_[n].x + nodes_[n].y * grid_.width] = n;
    ++closedCount_;
  }
  // From the back of open to the front.
  int32_t FindInOpen(int32_t x, int32_t y) const {
    // Returns a position in open_, not a node index, or -1 when the cell has no open node.
    for (int32_t i = static_cast<int32_t>(open_.size()) - 1; i >= 0; --i) {
      if (nodes_[open_[i]].x == x && nodes_[open_[i]].y == y) return i;
    }
    return -1;
  }
  // Binary search for the first position whose f is not above the new node's f, so a new node goes
  // in front of older nodes with an equal key and the oldest pops first. Example: with open f =
  // [5, 3, 3], a new f = 3 lands at position 1, giving [5, 3new, 3, 3].
  void InsertSorted(int32_t n) {
    int32_t low = 0, high = static_cast<int32_t>(open_.size());
    while (low < high) {
      const int32_t mid = (low + high) / 2;
      if (nodes_[open_[mid]].f > nodes_[n].f) {
        low = mid + 1;
      } else {
        high = mid;
      }
    }
    open_.insert(open_.begin() + low, n);
  }

  const Grid& grid_;
  Settings s_;
  std::vector<float> costs_;
  // Every node ever made; positions in this vector serve as node ids.
  std::vector<ModelNode> nodes_;
  std::vector<int32_t> open_;      // f never increasing from front to back
  std::vector<int32_t> closedAt_;  // closed node of each cell, or -1
  // Kept apart from closedAt_ because reopening takes a node back out of closed.
  int32_t closedCount_ = 0;
};

struct OrderCase {
  int32_t width, height;
  CostRange costs;
  double walls;
  int seeds;
};

TEST(RouteOrder, PlannerTakesExactlyTheLiteralSteps) {
  const OrderCase cases[] = {
      {5, 4, {CostKind::kOnes}, 0.0, 6},          {9, 9, {CostKind::kOnes}, 0.2, 6},
      {16, 11, {CostKind::kIntegers, 1, 3}, 0.25, 6}, {23, 30, {CostKind::kReals, 0.5, 50}, 0.3, 4},
      {40, 40, {CostKind::kOnes}, 0.1, 2},        {64, 64, {CostKind::kIntegers, 1, 9}, 0.2, 1},
      {64, 64, {CostKind::kOnes}, 0.3, 1},        {64, 48, {CostKind::kReals, 1, 10}, 0.2, 1},
  };
  const float weights[] = {0.0f, 0.5f, 0.75f, 1.0f};
  int32_t reopened = 0, updated = 0;
  for (const OrderCase& c : cases) {
    for (int seed = 1; seed <= c.seeds; ++seed) {
      const Grid grid = MakeGrid(c.width, c.height, static_cast<uint64_t>(seed), c.walls, c.costs);
      // Start and goal come from their own random stream, seeded apart from the grid.
      TestRandom random(static_cast<uint64_t>(seed) + 99);
      const Cell start{random.Below(c.width), random.Below(c.height)};
      Cell goal{random.Below(c.width), random.Below(c.height)};
      if (goal == start) goal = {c.width - 1 - start.x, c.height - 1 - start.y};
      // Drops seeds where the mirrored goal is still the start, which happens at the centre of an
      // odd-sized grid, such as (4, 4) on 9 x 9.
      if (goal == start) continue;
      for (float weight : weights) {
        for (int neighbours : {4, 8}) {
          for (bool diagonalCost : {true, false}) {
            if (neighbours == 4 && !diagonalCost) continue;
            Settings s{start, goal, weight, neighbours == 8, diagonalCost};
            const std::string where = std::to_string(c.width) + "x" + std::to_string(c.height) +
                                      " seed " + std::to_string(seed) + " weight " +
                                      std::to_string(weight) + " neighbours " +
                                      std::to_string(neighbours) + " diagonal cost " +
                                      std::to_string(diagonalCost);
            const Outcome planned = Plan(grid, s);
            LiteralSearch model(grid, s);
            const Outcome literal = model.Run();
            reopened += model.reopened;
            updated += model.updated;
            ASSERT_EQ(planned.route, literal.route) << where;
            // Costs must be equal, not just close. The open and closed counts differ as soon as
            // any node is expanded in a different order.
            ASSERT_EQ(planned.cost, literal.cost) << where;
            ASSERT_EQ(planned.openCount, literal.openCount) << where;
            ASSERT_EQ(planned.closedCount, literal.closedCount) << where;
          }
        }
      }
    }
  }
  // The cases must reach the paths where keys change.
  EXPECT_GT(reopened, 100);
  EXPECT_GT(updated, 1000);
}

}  // namespace
