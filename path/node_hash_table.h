#pragma once
// NodeHashTable: the planner's closed set, chains of nodes keyed by the low
// bits of the cell; and NodeHashIterator, which finds, erases and walks its
// nodes. The table links nodes through their hashNext and owns none.

#include <cassert>
#include <cstdint>

#include "path/node.h"

class NodeFactory;

class NodeHashTable {
 public:
  static constexpr int32_t kMaxBits = 24;

  Node** buckets;    // 2^bits chain heads
  int32_t bits = 0;  // even, 0 to 24

  NodeHashTable() : buckets(&single_) {}
  // A copy shares the nodes' chains: it copies the bucket array only. When
  // memory cannot be had it is an empty table of one bucket.
  NodeHashTable(const NodeHashTable& other);
  NodeHashTable& operator=(const NodeHashTable& other);
  virtual ~NodeHashTable();

  // Forgets every node and makes 2^bits empty buckets; bits above 24 count
  // as 24, an odd count as the even one below, a negative one as 0. False,
  // leaving one empty bucket, when memory cannot be had.
  bool Resize(int32_t bits);

  int32_t BucketCount() const { return int32_t{1} << bits; }

  // Low half of the bits from x, high half from y.
  int32_t BucketOf(int32_t x, int32_t y) const {
    const uint32_t half = static_cast<uint32_t>(bits) / 2;
    const uint32_t mask = (1u << half) - 1;
    return static_cast<int32_t>((static_cast<uint32_t>(x) & mask) |
                                ((static_cast<uint32_t>(y) & mask) << half));
  }

  // Puts the node at the head of its chain. False for no node, or for a
  // node already in the chain.
  bool Insert(Node* node);

  // Insert for a node the caller knows is in no chain: no walk for
  // duplicates.
  void InsertNew(Node* node) {
    Node** head = &buckets[BucketOf(node->x, node->y)];
    assert(!Holds(*head, node) && "node already in the table");
    node->hashNext = *head;
    *head = node;
  }

  // Nodes in all chains.
  int32_t Count() const;

  // The pool takes one node back for every node held; then every bucket is
  // emptied.
  void Clear(NodeFactory& pool);
  void ClearBuckets();

 private:
  static bool Holds(const Node* chain, const Node* node) {
    for (; chain; chain = chain->hashNext) {
      if (chain == node) return true;
    }
    return false;
  }
  void FreeBuckets();
  void CopyBuckets(const NodeHashTable& other);

  Node* single_ = nullptr;  // the one bucket of a 0-bit table
};

struct NodeHashIterator {
  NodeHashTable* table = nullptr;
  int32_t bucket = 0;
  Node* node = nullptr;   // found or current node, null when none
  Node** link = nullptr;  // the chain head or hashNext that points at node

  void Init(NodeHashTable& hashTable) {
    table = &hashTable;
    bucket = 0;
    node = nullptr;
    link = nullptr;
  }

  // The first node of the cell in its chain, or null.
  Node* Find(int32_t x, int32_t y);
  // Unlinks the node the last Find found; answers it (null when none).
  Node* Erase();

  // Walk of every node, bucket by bucket and chain by chain; each answers
  // the current node, null at the end.
  Node* Begin();
  Node* Next();
  // Unlinks the current node and moves to the following one.
  Node* EraseNext();

 private:
  Node* SettleFrom(int32_t firstBucket);
};
