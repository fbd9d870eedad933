#include "path/planner.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>

#include "core/basic_number.h"

namespace {

// A product of sizes the int32 cell index can address, or -1.
int64_t CellCount(int64_t width, int64_t height) {
  const int64_t cells = width * height;
  return cells > INT32_MAX ? -1 : cells;
}

bool Inside(int32_t v, int32_t size) { return v >= 0 && v < size; }

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Maps up to this many cells keep their nodes in the nearest caches (half
// a megabyte of nodes).
constexpr int32_t kSmallMapCells = 128 * 128;

}  // namespace

Planner::~Planner() {
  delete[] cellCosts;
  delete[] cellRecords_;
}

void Planner::Start() {
  finished = 0;
  searchCount = 0;
  result = nullptr;
}

void Planner::Release() {
  // Every node out of the pool sits in open or in closed, so counting them
  // all back needs no walk along closed's chains.
  assert(pool.used == open.Size() + closed.Count());
  if (cellRecords_) ForgetNodes();
  pool.GiveBack(pool.used);
  open.Clear();
  closed.ClearBuckets();
  result = nullptr;
  finished = 1;
}

bool Planner::SetMap(const PlannerParams& settings) {
  const int32_t width = settings.width;
  const int32_t height = settings.height;
  if (!Inside(settings.startX, width) || !Inside(settings.goalX, width)) return false;
  if (!Inside(settings.startY, height) || !Inside(settings.goalY, height)) return false;
  if (settings.startX == settings.goalX && settings.startY == settings.goalY) return false;
  const int64_t cells = CellCount(width, height);
  if (cells < 0 || !settings.costs) return false;

  // The nodes of a search in progress are about to be freed.
  Release();
  if (cellCosts) FreeMap();

  if (!Normalise(settings, static_cast<int32_t>(cells))) return false;
  if (!Allocate(settings, static_cast<int32_t>(cells))) return false;

  params = settings;
  result = nullptr;
  // NaN counts as 1, as the command takes it.
  params.weight = std::isnan(settings.weight) ? 1.0f : std::clamp(settings.weight, 0.0f, 1.0f);
  searchCount = 0;
  finished = 1;
  return true;
}

bool Planner::Normalise(const PlannerParams& settings, int32_t cells) {
  cellCosts = new (std::nothrow) float[static_cast<size_t>(cells)];
  if (!cellCosts) return false;
  float largest = 0.0f;
  for (int32_t i = 0; i < cells; ++i) {
    const float cost = ToFloat(settings.costs[i]);
    // NaN and costs beyond the float range would poison every cost below.
    if (!(cost > 0.0f) || std::isinf(cost)) {
      cellCosts[i] = kWall;
      continue;
    }
    cellCosts[i] = cost;
    largest = std::max(largest, cost);
  }
  if (largest == 0.0f) return false;
  for (int32_t i = 0; i < cells; ++i) {
    if (cellCosts[i] != kWall) cellCosts[i] = cellCosts[i] / largest + 1.0f;
  }
  return true;
}

bool Planner::Allocate(const PlannerParams& settings, int32_t cells) {
  if (settings.poolSize < 0 || settings.openCapacity < 0) return false;
  if (!pool.Reserve(settings.poolSize != 0 ? settings.poolSize : cells)) return false;
  const int32_t slots = settings.openCapacity != 0 ? settings.openCapacity : cells;
  if (!open.Reserve(static_cast<uint32_t>(slots))) return false;
  if (!closed.Resize(settings.hashBits)) return false;
  openTail_ = cells <= kSmallMapCells ? OpenTail::kHalve : OpenTail::kCount;
  return MakeRecords(settings.width, settings.height);
}

bool Planner::MakeRecords(int32_t width, int32_t height) {
  // A map this large could not have its costs in memory anyway.
  const int64_t records = CellCount(width + int64_t{2}, height + int64_t{2});
  if (records < 0) return false;
  cellRecords_ = new (std::nothrow) CellRecord[static_cast<size_t>(records)];
  if (!cellRecords_) return false;
  recordStride_ = width + 2;
  const CellRecord border{kWall, kNoNode, -kInfinity};
  CellRecord* row = cellRecords_;
  std::fill_n(row, recordStride_, border);
  for (int32_t y = 0; y < height; ++y) {
    row += recordStride_;
    row[0] = border;
    const float* costs = cellCosts + static_cast<int64_t>(y) * width;
    for (int32_t x = 0; x < width; ++x) {
      row[x + 1] = CellRecord{costs[x], kNoNode, costs[x] == kWall ? -kInfinity : kInfinity};
    }
    row[width + 1] = border;
  }
  std::fill_n(row + recordStride_, recordStride_, border);
  return true;
}

void Planner::ForgetNodes() {
  const auto forget = [](CellRecord& record) {
    record.node = kNoNode;
    record.g = record.cost == kWall ? -kInfinity : kInfinity;
  };
  // A search that reached much of the map is forgotten faster row by row
  // than node by node.
  const int64_t cells = int64_t{params.width} * params.height;
  if (pool.used < cells / 4) {
    for (int32_t i = 0; i < pool.used; ++i) {
      const Node* node = pool.NodeAt(i);
      forget(cellRecords_[RecordOf(node->x, node->y)]);
    }
    return;
  }
  for (int32_t y = 0; y < params.height; ++y) {
    CellRecord* row = cellRecords_ + RecordOf(0, y);
    for (int32_t x = 0; x < params.width; ++x) forget(row[x]);
  }
}

void Planner::FreeMap() {
  Release();
  delete[] cellCosts;
  cellCosts = nullptr;
  delete[] cellRecords_;
  cellRecords_ = nullptr;
  params = PlannerParams{};
  searchCount = 0;
  result = nullptr;
}

int32_t Planner::PathLength() const {
  int32_t length = 0;
  for (const Node* node = result; node; node = node->parent) ++length;
  return length;
}
