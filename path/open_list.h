#pragma once
// Searches in the planner's open list: nodes sorted with f never increasing
// from front to back, so the smallest key is at the back.

#include <cstdint>

#include "path/fixed_deque.h"
#include "path/node.h"

// The first index whose node has an f not greater than key: in front of
// every equal key. New keys mostly land near the back, so the search
// gallops from there, then halves the last stride.
inline int32_t OpenPlaceOf(const FixedDeque<Node*>& open, float key) {
  const int32_t size = open.Size();
  if (size == 0 || open.At(size - 1)->f > key) return size;
  int32_t high = size - 1;  // f at high is <= key
  int32_t stride = 1;
  int32_t low = high - stride;  // f at low is > key once found
  while (low >= 0 && !(open.At(low)->f > key)) {
    high = low;
    stride *= 2;
    low = high - stride;
  }
  low = low < 0 ? 0 : low + 1;
  while (low < high) {
    const int32_t mid = low + (high - low) / 2;
    if (open.At(mid)->f > key) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return high;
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
