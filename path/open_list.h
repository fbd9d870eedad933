#pragma once
// Searches in the planner's open list: nodes sorted with f never increasing
// from front to back, so the smallest key is at the back.

#include <cstdint>

#include "path/fixed_deque.h"
#include "path/node.h"

// How the last few nodes of a search are read. Nodes of a small map sit
// in the nearest cache, where halving takes the fewest steps; on a large
// map reads that do not wait for each other are faster.
enum class OpenTail : uint8_t { kCount, kHalve };

namespace open_list_detail {

// The sorted place in one stretch of sorted nodes: eight-way steps, each
// reading seven nodes at once and choosing the eighth of the range that
// holds the place without a branch, then the last few nodes.
inline int32_t PlaceInStretch(Node* const* nodes, int32_t size, float key, OpenTail tail) {
  int32_t low = 0;   // every node before low has f > key
  int32_t n = size;  // the place is low + 0 .. low + n
  while (n > 8) {
    const int32_t step = n / 8;
    Node* const* probe = nodes + low + step - 1;
    const int32_t greater = (probe[0]->f > key) + (probe[step]->f > key) +
                            (probe[2 * step]->f > key) + (probe[3 * step]->f > key) +
                            (probe[4 * step]->f > key) + (probe[5 * step]->f > key) +
                            (probe[6 * step]->f > key);
    const int32_t rest = n - 7 * step;
    low += greater * step;
    n = greater < 7 ? step - 1 : rest;
  }
  if (tail == OpenTail::kHalve) {
    while (n > 0) {
      const int32_t half = n / 2;
      const bool greater = nodes[low + half]->f > key;
      low = greater ? low + half + 1 : low;
      n = greater ? n - half - 1 : half;
    }
    return low;
  }
  int32_t greater = 0;
  for (int32_t i = 0; i < n; ++i) greater += nodes[low + i]->f > key ? 1 : 0;
  return low + greater;
}

}  // namespace open_list_detail

// The first index whose node has an f not greater than key: in front of
// every equal key.
[[gnu::always_inline]] inline int32_t OpenPlaceOf(const FixedDeque<Node*>& open, float key,
                                                  OpenTail tail = OpenTail::kCount) {
  // The usual state: from slot 0 to the tail.
  if (open.head == 0 && open.tail > 0) {
    return open_list_detail::PlaceInStretch(open.items, open.tail, key, tail);
  }
  const int32_t size = open.Size();
  if (static_cast<int64_t>(open.head) + size <= open.capacity) {
    return open_list_detail::PlaceInStretch(open.items + open.head, size, key, tail);
  }
  int32_t low = 0;
  int32_t high = size;
  while (low < high) {
    const int32_t mid = low + (high - low) / 2;
    if (open.At(mid)->f > key) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low;
}

// The index of a node that is in the list: the start of its key's run of
// equal keys, then along the run.
inline int32_t OpenIndexOf(const FixedDeque<Node*>& open, const Node* node,
                           OpenTail tail = OpenTail::kCount) {
  const int32_t size = open.Size();
  for (int32_t i = OpenPlaceOf(open, node->f, tail); i < size && open.At(i)->f == node->f; ++i) {
    if (open.At(i) == node) return i;
  }
  return -1;
}
