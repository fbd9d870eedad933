#include <cassert>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "path/open_list.h"
#include "path/planner.h"

namespace {

constexpr float kDiagonalFactor = 1.4142137f;

}  // namespace

AStarPlanner::~AStarPlanner() = default;

void AStarPlanner::Start() {
  // A search left running would leave its nodes out of the pool for good.
  if (pool.used > 0) Release();
  Planner::Start();
  if (!HasMap()) return;
  Node* node = pool.Take();
  if (!node) return;
  *node = Node{nullptr, params.startX, params.startY, 0.0f, 0.0f, nullptr};
  if (!open.PushBack(node)) {
    pool.GiveBack();
    return;
  }
  // No step improves on the start, whether or not it is a wall.
  CellRecord& record = cellRecords_[RecordOf(node->x, node->y)];
  record.node = OpenRecord(pool.IndexOf(node));
  record.g = -std::numeric_limits<float>::infinity();
}

bool AStarPlanner::Search() {
  ++searchCount;
  return params.diagonalMoves ? Run<true>() : Run<false>();
}

template <bool kEightNeighbours>
bool AStarPlanner::Run() {
  const float diagonal = params.diagonalCost ? kDiagonalFactor : 1.0f;
  const int32_t stride = recordStride_;
  while (!open.IsEmpty()) {
    Node* const p = open.Back();
    open.PopBack();
    // Nothing an expansion does changes its own node.
    const int32_t px = p->x;
    const int32_t py = p->y;
    const float pg = p->g;
    CellRecord* const here = cellRecords_ + RecordOf(px, py);
    if (px == params.goalX && py == params.goalY) {
      closed.InsertNew(p);
      here->node |= kClosedBit;
      finished = 1;
      result = p;
      return true;
    }
    bool expanded = true;
    const auto visit = [&](int32_t dx, int32_t dy, float stepFactor) {
      if (!expanded) return;
      CellRecord& record = here[dx + dy * stride];
      // Float arithmetic exactly as written: it decides the order of equal keys.
      const float g = pg + record.cost * stepFactor;
      // Walls, the border and nodes that are no dearer turn the step away.
      if (!(record.g > g)) return;
      expanded = Enter(p, record, px + dx, py + dy, g);
    };
    // The neighbour order decides among equal routes: keep it.
    if constexpr (kEightNeighbours) {
      visit(-1, -1, diagonal);
      visit(0, -1, 1.0f);
      visit(1, -1, diagonal);
      visit(1, 0, 1.0f);
      visit(-1, 0, 1.0f);
      visit(-1, 1, diagonal);
      visit(0, 1, 1.0f);
      visit(1, 1, diagonal);
    } else {
      visit(0, -1, 1.0f);
      visit(1, 0, 1.0f);
      visit(-1, 0, 1.0f);
      visit(0, 1, 1.0f);
    }
    closed.InsertNew(p);
    here->node |= kClosedBit;
    if (!expanded) {
      // The pool or the open list ran out: no answer can be trusted.
      finished = 1;
      result = nullptr;
      return false;
    }
  }
  finished = 1;
  result = nullptr;
  return true;
}

inline bool AStarPlanner::Enter(Node* p, CellRecord& record, int32_t x, int32_t y, float g) {
  const int32_t h = std::abs(params.goalX - x) + std::abs(params.goalY - y);
  const float f = g + params.weight * (static_cast<float>(h) - g);
  if (record.node != kNoNode) return Improve(p, record, x, y, g, f);
  Node* node = pool.Take();
  if (!node) return false;
  *node = Node{p, x, y, f, g, nullptr};
  if (!open.InsertAt(OpenPlaceOf(open, f, openTail_), node)) {
    pool.GiveBack();
    return false;
  }
  record.node = OpenRecord(pool.used - 1);
  record.g = g;
  return true;
}

bool AStarPlanner::Improve(Node* p, CellRecord& record, int32_t x, int32_t y, float g, float f) {
  const int32_t index = static_cast<int32_t>(record.node >> 1);
  Node* node = pool.NodeAt(index);
  if (record.node & kClosedBit) {
    if (open.IsFull()) return false;
    NodeHashIterator chain;
    chain.Init(closed);
    chain.Find(x, y);
    chain.Erase();
  } else {
    const int32_t from = OpenIndexOf(open, node, openTail_);
    assert(from >= 0 && "a cell's open node is missing from open");
    // Its place once it is out of the list: it is in front of the place
    // when its old key is the greater.
    const int32_t to = OpenPlaceOf(open, f, openTail_) - (node->f > f ? 1 : 0);
    node->parent = p;
    node->g = g;
    node->f = f;
    record.g = g;
    if (MoveInsideRing(from, to)) return true;
    open.EraseAt(from);
    open.InsertAt(to, node);
    return true;
  }
  node->parent = p;
  node->g = g;
  node->f = f;
  open.InsertAt(OpenPlaceOf(open, f, openTail_), node);
  record.node = OpenRecord(index);
  record.g = g;
  return true;
}

bool AStarPlanner::MoveInsideRing(int32_t from, int32_t to) {
  // EraseAt(from) then InsertAt(to) in one move, where both would take
  // their short ways: a ring from slot 0 and places inside it. The
  // elements between the two places shift by one; the rest stay.
  const int32_t tail = open.tail;
  if (open.head != 0 || from <= 0 || from >= tail - 1 || to <= 0 || to >= tail - 1) return false;
  Node** items = open.items;
  Node* const node = items[from];
  if (from < to) {
    std::memmove(items + from, items + from + 1, sizeof(Node*) * static_cast<uint32_t>(to - from));
  } else if (to < from) {
    std::memmove(items + to + 1, items + to, sizeof(Node*) * static_cast<uint32_t>(from - to));
  }
  items[to] = node;
  return true;
}
