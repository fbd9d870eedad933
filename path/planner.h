#pragma once
// Planner: route search over a grid of cell costs. SetMap takes the grid
// and its settings and allocates everything a search can need; Start,
// Search and Release run one search on it, as often as wanted. AStarPlanner
// is the A* implementation.

#include <cstdint>

#include "path/fixed_deque.h"
#include "path/node.h"
#include "path/node_factory.h"
#include "path/node_hash_table.h"
#include "path/open_list.h"

struct PlannerParams {
  int32_t startX;
  int32_t startY;
  int32_t goalX;
  int32_t goalY;
  uint8_t diagonalCost;   // 1: a diagonal step costs the cell's cost times 1.4142137
  uint8_t diagonalMoves;  // 1: eight neighbours; 0: four
  int32_t poolSize;       // nodes to make; 0: width * height
  int32_t openCapacity;   // slots of the open list; 0: width * height
  int32_t hashBits;       // bucket bits of the closed set
  float weight;           // 0 to 1: the share of the distance estimate in a key
  int32_t width;
  int32_t height;
  const double* costs;    // cell (x, y) at x + y * width; 0 or less is a wall
};

class Planner {
 public:
  static constexpr float kWall = -1.0f;

  uint8_t finished = 1;  // 0 from Start until Search ends
  NodeFactory pool;
  PlannerParams params{};
  float* cellCosts = nullptr;  // the normalised map: kWall, or a cost in (1, 2]
  int32_t searchCount = 0;     // Search calls since Start
  FixedDeque<Node*> open;      // waiting nodes, the smallest f at the back
  NodeHashTable closed;        // expanded nodes
  Node* result = nullptr;      // the goal node of the last search, or null

  Planner() = default;
  Planner(const Planner&) = delete;
  Planner& operator=(const Planner&) = delete;
  virtual ~Planner();
  // Sets up one search. Without a usable map there is nothing to search.
  virtual void Start();
  // Runs the search to its end: true, with result the goal node or null
  // when there is no route; false when the pool or the open list ran out.
  virtual bool Search() = 0;
  // Hands every node back to the pool and empties open and closed.
  virtual void Release();

  // Takes the map: false for a start or goal outside it, start == goal, no
  // cost above 0, a size beyond the int32 range, no costs, or memory that
  // cannot be had. A failure past the checks of start and goal leaves no
  // usable map.
  bool SetMap(const PlannerParams& settings);
  void FreeMap();

  float ResultCost() const { return result ? result->g : -1.0f; }
  int32_t PathLength() const;
  int32_t OpenCount() const { return open.Size(); }
  int32_t ClosedCount() const { return closed.Count(); }

 protected:
  // What a search knows of a cell without walking closed's chains,
  // scanning open or touching a node. The records cover the map with a
  // border of walls one cell wide around it, so a step off the map is
  // turned away like any wall.
  struct CellRecord {
    float cost;     // the normalised cost, kWall for a wall
    uint32_t node;  // kNoNode, or the node's place in the pool << 1 | kClosedBit
    // The node's g; +inf without a node; -inf where no step may lead:
    // walls and the start.
    float g;
  };
  static constexpr uint32_t kNoNode = UINT32_MAX;
  static constexpr uint32_t kClosedBit = 1;
  static uint32_t OpenRecord(int32_t index) { return static_cast<uint32_t>(index) << 1; }

  int32_t RecordOf(int32_t x, int32_t y) const { return x + 1 + (y + 1) * recordStride_; }
  bool HasMap() const { return cellRecords_ != nullptr && params.width > 0; }
  // Every record back to no node, after a search.
  void ForgetNodes();

  CellRecord* cellRecords_ = nullptr;
  int32_t recordStride_ = 0;  // width + 2
  OpenTail openTail_ = OpenTail::kCount;

 private:
  bool Normalise(const PlannerParams& settings, int32_t cells);
  bool Allocate(const PlannerParams& settings, int32_t cells);
  bool MakeRecords(int32_t width, int32_t height);
};

class AStarPlanner : public Planner {
 public:
  AStarPlanner() = default;
  ~AStarPlanner() override;
  void Start() override;
  bool Search() override;

 private:
  template <bool kEightNeighbours>
  bool Run();
  // Puts the cell's node into open with g: new, moved up in open, or
  // taken back from closed. False when the pool or open ran out.
  bool Enter(Node* p, CellRecord& record, int32_t x, int32_t y, float g);
  // Enter for a cell that has a node already; rare, so kept out of line.
  [[gnu::noinline]] bool Improve(Node* p, CellRecord& record, int32_t x, int32_t y, float g,
                                 float f);
  bool MoveInsideRing(int32_t from, int32_t to);
};
