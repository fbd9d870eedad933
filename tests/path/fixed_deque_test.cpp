/*
 * Checks FixedDeque, a fixed-capacity ring, against RingModel, a std::deque that steps head and
 * tail by modular rules. The random test first turns head to each starting slot with push-pop
 * pairs. It then runs seeded pushes, pops, inserts and erases, comparing each return value and,
 * through ExpectSame, the size, head, tail and elements after every step. The other tests trace
 * small cases by hand: a full ring of three, in-place inserts at either end, erasing the lone
 * element, out-of-range indices, capacity zero and Reserve.
 */
#include "path/fixed_deque.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <string>

#include "tests/path/grid_fixture.h"

namespace {

// The ring as the containers' rules describe it: the elements in order,
// and head, tail and the empty flag stepped exactly as the rules step them.
struct RingModel {
  int32_t capacity;
  std::deque<int> elements;
  // Head is the front element's slot and tail the slot one past the back, so head equals tail both
  // when empty and when full; the size of elements tells the two apart.
  int32_t head = 0;
  int32_t tail = 0;

  int32_t Size() const { return static_cast<int32_t>(elements.size()); }
  bool Full() const { return Size() == capacity; }
  bool PushBack(int v) {
    if (capacity == 0 || Full()) return false;
    elements.push_back(v);
    tail = (tail + 1) % capacity;
    return true;
  }
  bool PushFront(int v) {
    if (capacity == 0 || Full()) return false;
    elements.push_front(v);
    head = (head + capacity - 1) % capacity;
    return true;
  }
  bool PopBack() {
    if (elements.empty()) return false;
    elements.pop_back();
    tail = (tail + capacity - 1) % capacity;
    return true;
  }
  bool PopFront() {
    if (elements.empty()) return false;
    elements.pop_front();
    head = (head + 1) % capacity;
    return true;
  }
  bool InsertAt(int32_t i, int v) {
    if (capacity == 0 || i < 0 || i > Size()) return false;
    // Turns the logical index into a slot: index Size lands on tail and index 0 on head, so both
    // ends take the push paths and leave the other end where it is.
    const int32_t p = (head + i) % capacity;
    // Tail is tested first: in an empty ring head equals tail, so index 0 becomes PushBack, and in
    // a full ring that same PushBack refuses.
    if (p == tail) return PushBack(v);
    if (p == head) return PushFront(v);
    if (Full()) return false;
    elements.insert(elements.begin() + i, v);
    // A middle insert renumbers the ring from slot 0, so tail is the new size mod capacity, which
    // is 0 when the insert fills the ring.
    head = 0;
    tail = Size() % capacity;
    return true;
  }
  bool EraseAt(int32_t i) {
    if (capacity == 0 || elements.empty() || i < 0 || i >= Size()) return false;
    const int32_t p = (head + i) % capacity;
    // The back sits one slot before tail; testing it before head sends the erase of a lone
    // element, which is both back and front, through PopBack.
    if (p == (tail + capacity - 1) % capacity) return PopBack();
    if (p == head) return PopFront();
    elements.erase(elements.begin() + i);
    head = 0;
    tail = Size();
    return true;
  }
};

void ExpectSame(const FixedDeque<int>& ring, const RingModel& model, const std::string& where) {
  // Size is asserted first so the element loop stays in range; head and tail are compared too, so
  // the right values in other slots still fail.
  ASSERT_EQ(ring.Size(), model.Size()) << where;
  EXPECT_EQ(ring.head, model.head) << where;
  EXPECT_EQ(ring.tail, model.tail) << where;
  EXPECT_EQ(ring.IsEmpty(), model.elements.empty()) << where;
  for (int32_t i = 0; i < model.Size(); ++i) ASSERT_EQ(ring.At(i), model.elements[i]) << where;
}

std::vector<int> Contents(const FixedDeque<int>& ring) {
  std::vector<int> out;
  for (int32_t i = 0; i < ring.Size(); ++i) out.push_back(ring.At(i));
  return out;
}

TEST(FixedDeque, FollowsTheRingRulesFromEveryHeadPosition) {
  for (int32_t capacity = 1; capacity <= 5; ++capacity) {
    for (int32_t start = 0; start < capacity; ++start) {
      for (uint64_t seed = 1; seed <= 8; ++seed) {
        FixedDeque<int> ring(static_cast<uint32_t>(capacity));
        RingModel model{capacity, {}};
        // Walk head (and tail) round to the starting slot.
        for (int32_t k = 0; k < start; ++k) {
          // Each pair leaves the ring empty but moves head and tail on one slot, so after start
          // pairs both sit at slot start.
          ring.PushBack(0), ring.PopFront();
          model.PushBack(0), model.PopFront();
        }
        TestRandom random(seed * 100 + static_cast<uint64_t>(capacity * 10 + start));
        for (int step = 0; step < 200; ++step) {
          const int value = step + 1;
          // Indices run one past each end to reach the refusals.
          const int32_t index = random.Below(capacity + 3) - 1;
          const int32_t op = random.Below(6);
          bool got = false, want = false;
          switch (op) {
            case 0: got = ring.PushBack(value), want = model.PushBack(value); break;
            case 1: got = ring.PushFront(value), want = model.PushFront(value); break;
            case 2: got = ring.PopBack(), want = model.PopBack(); break;
            case 3: got = ring.PopFront(), want = model.PopFront(); break;
            case 4: got = ring.InsertAt(index, value), want = model.InsertAt(index, value); break;
            case 5: got = ring.EraseAt(index), want = model.EraseAt(index); break;
          }
          const std::string where = "capacity " + std::to_string(capacity) + " head " +
                                    std::to_string(start) + " seed " + std::to_string(seed) +
                                    " step " + std::to_string(step) + " op " +
                                    std::to_string(op) + " index " + std::to_string(index);
          ASSERT_EQ(got, want) << where;
          ExpectSame(ring, model, where);
          if (HasFatalFailure()) return;
        }
      }
    }
  }
}

TEST(FixedDeque, CapacityThreeExample) {
  FixedDeque<int> ring(3);
  // a and b fill slots 0 and 1, leaving tail 2; PushFront steps head from 0 to 2, where c goes, so
  // the ring is full with head and tail both 2.
  ring.PushBack('a');
  ring.PushBack('b');
  ring.PushFront('c');
  EXPECT_EQ(Contents(ring), (std::vector<int>{'c', 'a', 'b'}));
  EXPECT_EQ(ring.head, 2);
  EXPECT_TRUE(ring.IsFull());
  EXPECT_FALSE(ring.PushBack('d'));
  // Index 1 maps to slot (2 + 1) % 3 = 0, neither end, so the full check refuses it.
  EXPECT_FALSE(ring.InsertAt(1, 'd'));
  ASSERT_TRUE(ring.EraseAt(0));
  EXPECT_EQ(Contents(ring), (std::vector<int>{'a', 'b'}));
  EXPECT_EQ(ring.Back(), 'b');
}

TEST(FixedDeque, InsertAtEndsAndMiddle) {
  FixedDeque<int> ring(8);
  for (int v : {1, 2, 3}) ring.PushBack(v);
  ring.PopFront(), ring.PushBack(4);  // head 1: not at slot 0
  ASSERT_EQ(ring.head, 1);
  ASSERT_TRUE(ring.InsertAt(ring.Size(), 9));  // appends in place
  EXPECT_EQ(ring.head, 1);
  ASSERT_TRUE(ring.InsertAt(0, 0));  // prepends in place
  EXPECT_EQ(ring.head, 0);
  EXPECT_EQ(Contents(ring), (std::vector<int>{0, 2, 3, 4, 9}));
  ring.PushFront(-1);  // now wrapped round the end of the array
  // Head is 7 and tail 6 before this; index 3 maps to slot (7 + 3) % 8 = 2, a middle slot, so the
  // ring is renumbered from 0 with tail at the new size 7.
  ASSERT_TRUE(ring.InsertAt(3, 7));
  EXPECT_EQ(ring.head, 0);
  EXPECT_EQ(ring.tail, 7);
  EXPECT_EQ(Contents(ring), (std::vector<int>{-1, 0, 2, 7, 3, 4, 9}));
}

TEST(FixedDeque, EraseAtOnlyElementEmptiesTheRing) {
  FixedDeque<int> ring(4);
  ring.PushBack(5);
  ASSERT_TRUE(ring.EraseAt(0));
  EXPECT_TRUE(ring.IsEmpty());
  EXPECT_EQ(ring.Size(), 0);
  EXPECT_FALSE(ring.EraseAt(0));
}

// An index past the size must not wrap onto head or tail and act on an
// end; a ring of capacity 0 has no slot for anything.
TEST(FixedDeque, RefusesIndicesPastTheSizeAndCapacityZero) {
  FixedDeque<int> ring(4);
  ring.PushBack(1), ring.PushBack(2);
  EXPECT_FALSE(ring.InsertAt(6, 9));  // (head + 6) % 4 == tail
  EXPECT_FALSE(ring.InsertAt(4, 9));  // (head + 4) % 4 == head
  EXPECT_FALSE(ring.EraseAt(5));      // (head + 5) % 4 == back slot
  EXPECT_FALSE(ring.EraseAt(4));      // (head + 4) % 4 == head
  EXPECT_FALSE(ring.InsertAt(-1, 9));
  EXPECT_EQ(Contents(ring), (std::vector<int>{1, 2}));

  FixedDeque<int> none;
  EXPECT_FALSE(none.PushBack(1));
  EXPECT_FALSE(none.PushFront(1));
  EXPECT_FALSE(none.InsertAt(0, 1));
  EXPECT_FALSE(none.EraseAt(0));
  EXPECT_FALSE(none.PopBack());
  EXPECT_EQ(none.Size(), 0);
}

TEST(FixedDeque, ReserveStartsAgain) {
  FixedDeque<int> ring(2);
  ring.PushBack(1), ring.PushFront(2);
  ASSERT_TRUE(ring.Reserve(5));
  EXPECT_EQ(ring.capacity, 5u);
  EXPECT_TRUE(ring.IsEmpty());
  EXPECT_EQ(ring.head, 0);
  EXPECT_EQ(ring.tail, 0);
  EXPECT_FALSE(ring.Reserve(0x80000000u));  // no int32 index reaches it
  // The refused Reserve leaves capacity 0, not the earlier 5, so the push after it fails.
  EXPECT_EQ(ring.capacity, 0u);
  EXPECT_FALSE(ring.PushBack(1));
}

}  // namespace
