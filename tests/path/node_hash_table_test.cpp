/*
 * Exercises NodeHashTable, which chains nodes in 2^bits buckets through each node's hashNext. It
 * is tested together with NodeHashIterator, which finds, walks and unlinks nodes, and NodeFactory,
 * the pool the table hands nodes back to on Clear. The tests pin the bit count Resize settles on,
 * how a cell's bucket is formed from x and y, chain order, refusal of duplicates and null, erasing
 * while walking, and the pool's take and give-back counting.
 */
#include "path/node_hash_table.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "path/node_factory.h"

namespace {

Node MakeNode(int32_t x, int32_t y) { return Node{nullptr, x, y, 0, 0, nullptr}; }

std::vector<const Node*> Chain(const NodeHashTable& table, int32_t bucket) {
  std::vector<const Node*> chain;
  for (const Node* n = table.buckets[bucket]; n; n = n->hashNext) chain.push_back(n);
  return chain;
}

TEST(NodeHashTable, ResizeKeepsBitsEvenAndInRange) {
  // The requested count comes out even: 25 gives 24, 9 gives 8, 1 gives 0, and zero or negative
  // requests give 0 bits, a single bucket.
  const std::pair<int32_t, int32_t> cases[] = {{25, 24}, {10, 10}, {9, 8}, {8, 8}, {1, 0},
                                               {0, 0},   {-3, 0}, {-2147483647 - 1, 0}};
  for (const auto& [asked, bits] : cases) {
    NodeHashTable table;
    ASSERT_TRUE(table.Resize(asked)) << asked;
    EXPECT_EQ(table.bits, bits) << asked;
    EXPECT_EQ(table.BucketCount(), 1 << bits) << asked;
    if (bits <= 8) {
      EXPECT_EQ(table.Count(), 0) << asked;
    }
  }
}

TEST(NodeHashTable, BucketTakesTheLowBitsOfXAndY) {
  NodeHashTable table;
  table.Resize(8);
  // At 8 bits x's low four bits form the low nibble and y's the high one: 0x35 and 0x2A give 5 and
  // A, so 0xA5.
  EXPECT_EQ(table.BucketOf(0x35, 0x2A), 0xA5);
  EXPECT_EQ(table.BucketOf(-1, 0), 0x0F);
  EXPECT_EQ(table.BucketOf(16, 32), 0);
  table.Resize(0);
  EXPECT_EQ(table.BucketOf(12345, -7), 0);  // one bucket: every cell lands there
}

// Cells 16 apart in x share a bucket at 8 bits; at 0 bits everything does.
TEST(NodeHashTable, CollidingChains) {
  for (int32_t bits : {0, 8}) {
    SCOPED_TRACE(bits);
    NodeHashTable table;
    table.Resize(bits);
    // b and c differ from a by 16 in x and by 0 or 16 in y, so the three share a bucket at 8 bits;
    // d, with y 3, does not.
    Node a = MakeNode(1, 2), b = MakeNode(17, 2), c = MakeNode(33, 18), d = MakeNode(1, 3);
    for (Node* n : {&a, &b, &c, &d}) ASSERT_TRUE(table.Insert(n));
    const int32_t bucket = table.BucketOf(1, 2);
    EXPECT_EQ(table.BucketOf(33, 18), bucket);
    EXPECT_EQ(Chain(table, bucket).front(), bits == 0 ? &d : &c);  // newest at the head
    EXPECT_EQ(table.Count(), 4);

    EXPECT_FALSE(table.Insert(&b));  // already there: still one copy
    EXPECT_FALSE(table.Insert(nullptr));
    EXPECT_EQ(table.Count(), 4);

    NodeHashIterator it;
    it.Init(table);
    EXPECT_EQ(it.Find(17, 2), &b);
    // Erase removes the node the last successful Find returned, once; a further Erase, or one
    // after a failed Find, returns null.
    EXPECT_EQ(it.Erase(), &b);  // from the middle of the chain
    EXPECT_EQ(it.Erase(), nullptr);
    EXPECT_EQ(it.Find(17, 2), nullptr);
    EXPECT_EQ(it.Erase(), nullptr);
    EXPECT_EQ(it.Find(1, 2), &a);
    EXPECT_EQ(it.Find(33, 18), &c);
    EXPECT_EQ(it.Find(1, 3), &d);
    EXPECT_EQ(table.Count(), 3);
  }
}

TEST(NodeHashTable, WalkVisitsEveryNodeAndEraseNextUnlinks) {
  NodeHashTable table;
  table.Resize(2);
  std::vector<Node> nodes;
  for (int32_t i = 0; i < 9; ++i) nodes.push_back(MakeNode(i % 3, i / 3));
  for (Node& n : nodes) table.Insert(&n);

  NodeHashIterator it;
  it.Init(table);
  std::set<const Node*> seen;
  for (Node* n = it.Begin(); n; n = it.Next()) seen.insert(n);
  EXPECT_EQ(seen.size(), nodes.size());

  // Erase every node in a cell with even x while walking.
  int32_t erased = 0;
  // EraseNext unlinks the current node and returns the one after it, so the loop takes its result
  // in place of Next.
  for (Node* n = it.Begin(); n;) {
    if (n->x % 2 == 0) {
      n = it.EraseNext();
      ++erased;
    } else {
      n = it.Next();
    }
  }
  EXPECT_EQ(erased, 6);
  EXPECT_EQ(table.Count(), 3);
  for (Node* n = it.Begin(); n; n = it.Next()) EXPECT_EQ(n->x, 1);

  // The copy holds the same nodes; clearing only its buckets leaves the original's count at 3.
  NodeHashTable copy(table);  // the same chains, its own buckets
  EXPECT_EQ(copy.Count(), 3);
  copy.ClearBuckets();
  EXPECT_EQ(table.Count(), 3);
}

TEST(NodeHashTable, ClearGivesEveryNodeBack) {
  NodeFactory pool;
  ASSERT_TRUE(pool.Reserve(10));
  NodeHashTable table;
  table.Resize(8);
  for (int32_t i = 0; i < 7; ++i) {
    Node* n = pool.Take();
    *n = MakeNode(i * 16, 0);  // one chain
    table.Insert(n);
  }
  pool.Take();  // one node out elsewhere
  // Clear hands the seven chained nodes back, so used falls from 8 to 1.
  table.Clear(pool);
  EXPECT_EQ(pool.used, 1);
  EXPECT_EQ(table.Count(), 0);
}

TEST(NodeFactory, HandsOutEveryNodeOnceThenNone) {
  NodeFactory pool;
  EXPECT_EQ(pool.Take(), nullptr);  // nothing reserved
  EXPECT_FALSE(pool.Reserve(0));
  EXPECT_FALSE(pool.Reserve(-5));
  ASSERT_TRUE(pool.Reserve(3));
  std::set<Node*> out;
  for (int i = 0; i < 3; ++i) out.insert(pool.Take());
  EXPECT_EQ(out.size(), 3u);
  EXPECT_EQ(out.count(nullptr), 0u);
  EXPECT_EQ(pool.Take(), nullptr);
  EXPECT_EQ(pool.used, 3);
  for (int i = 0; i < 5; ++i) pool.GiveBack();
  EXPECT_EQ(pool.used, 0);  // never below 0
  EXPECT_FALSE(pool.Reserve(0));  // changes nothing
  EXPECT_EQ(pool.capacity, 3);
  pool.Take(), pool.Take();
  // GiveBack of 7 with 2 out stops at 0, like the repeated calls above.
  pool.GiveBack(7);
  EXPECT_EQ(pool.used, 0);
  EXPECT_EQ(pool.Take(), pool.nodes[0]);  // the same node comes out again
}

}  // namespace
