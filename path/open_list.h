#pragma once
// Searches in the planner's open list: nodes sorted with f never increasing
// from front to back, so the smallest key is at the back.

#include <cstdint>

#include "path/fixed_deque.h"
#include "path/node.h"

namespace open_list_detail {

// Count of the first n nodes whose f is greater than key, n <= 8: the
// sorted place within them.
inline int32_t CountGreater(Node* const* nodes, int32_t n, float key) {
  int32_t count = 0;
  for (int32_t i = 0; i < n; ++i) count += nodes[i]->f > key ? 1 : 0;
  return count;
}

// The sorted place in one stretch of sorted nodes: eight-way steps, each
// reading seven nodes at once and choosing the eighth of the range that
// holds the place without a branch, then a count of the last few. The
// reads of one step do not wait for each other, which halving would.
inline int32_t PlaceInStretch(Node* const* nodes, int32_t size, float key) {
  int32_t low = 0;  // every node before low has f > key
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
  return low + CountGreater(nodes + low, n, key);
}

}  // namespace open_list_detail

// The first index whose node has an f not greater than key: in front of
// every equal key.
[[gnu::always_inline]] inline int32_t OpenPlaceOf(const FixedDeque<Node*>& open, float key) {
  // The usual state: from slot 0 to the tail.
  if (open.head == 0 && open.tail > 0) {
    return open_list_detail::PlaceInStretch(open.items, open.tail, key);
  }
  const int32_t size = open.Size();
  if (static_cast<int64_t>(open.head) + size <= open.capacity) {
    return open_list_detail::PlaceInStretch(open.items + open.head, size, key);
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
inline int32_t OpenIndexOf(const FixedDeque<Node*>& open, const Node* node) {
  const int32_t size = open.Size();
  for (int32_t i = OpenPlaceOf(open, node->f); i < size && open.At(i)->f == node->f; ++i) {
    if (open.At(i) == node) return i;
  }
  return -1;
}
