#include "path/open_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "tests/path/grid_fixture.h"

namespace {

// The sorted place as the planner's rules spell it out.
int32_t PlainPlace(const std::vector<Node>& nodes, float key) {
  int32_t low = 0, high = static_cast<int32_t>(nodes.size());
  while (low < high) {
    const int32_t mid = (low + high) / 2;
    if (nodes[mid].f > key) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low;
}

// Keys with many ties, on rings whose front sits at several slots, with
// either way of reading the last few nodes.
TEST(OpenList, PlaceAndIndexAgreeWithAPlainBinarySearch) {
  TestRandom random(3);
  for (int32_t size = 0; size <= 40; ++size) {
    std::vector<Node> nodes(static_cast<size_t>(size));
    for (Node& n : nodes) n.f = static_cast<float>(random.Below(12)) * 0.5f;
    std::sort(nodes.begin(), nodes.end(), [](const Node& a, const Node& b) { return a.f > b.f; });
    for (int32_t shift : {0, 1, size / 2 + 3}) {
      FixedDeque<Node*> open(static_cast<uint32_t>(size + 5));
      for (int32_t k = 0; k < shift; ++k) open.PushBack(nullptr), open.PopFront();
      for (Node& n : nodes) open.PushBack(&n);
      for (OpenTail tail : {OpenTail::kCount, OpenTail::kHalve}) {
        for (float key = -0.5f; key <= 6.5f; key += 0.25f) {
          ASSERT_EQ(OpenPlaceOf(open, key, tail), PlainPlace(nodes, key)) << size << " " << key;
        }
        for (int32_t i = 0; i < size; ++i) ASSERT_EQ(OpenIndexOf(open, &nodes[i], tail), i);
        Node stranger{};
        EXPECT_EQ(OpenIndexOf(open, &stranger, tail), -1);
      }
    }
  }
}

}  // namespace
