/*
 * Chains nodes by cell in 2^bits buckets, or in the single inline slot when bits is 0.
 * NodeHashIterator walks and unlinks those chains through a pointer to the link that holds its
 * current node, so unlinking needs no previous node. Clear counts each chained node back into the
 * pool.
 */
#include "path/node_hash_table.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "path/node_factory.h"

NodeHashTable::NodeHashTable(const NodeHashTable& other) : buckets(&single_) { CopyBuckets(other); }

NodeHashTable& NodeHashTable::operator=(const NodeHashTable& other) {
  if (this != &other) CopyBuckets(other);
  return *this;
}

NodeHashTable::~NodeHashTable() { FreeBuckets(); }

void NodeHashTable::FreeBuckets() {
  if (buckets != &single_) std::free(buckets);
  buckets = &single_;
  single_ = nullptr;
  bits = 0;
}

void NodeHashTable::CopyBuckets(const NodeHashTable& other) {
  // On a failed resize the table is left with the inline slot and nothing in it; a copy's buckets
  // point at the same nodes as the other table's.
  if (!Resize(other.bits)) return;
  std::copy_n(other.buckets, other.BucketCount(), buckets);
}

bool NodeHashTable::Resize(int32_t wanted) {
  FreeBuckets();
  // Clamped and rounded down to even: with kMaxBits above it, a wanted 5 gives 4 bits, so 16
  // buckets; 0 or 1 keeps the inline slot.
  const int32_t even = std::clamp(wanted, 0, kMaxBits) & ~1;
  if (even == 0) return true;
  // Zeroed by calloc: a large table costs no writes before it is used.
  Node** fresh = static_cast<Node**>(std::calloc(size_t{1} << even, sizeof(Node*)));
  if (!fresh) return false;
  buckets = fresh;
  bits = even;
  return true;
}

bool NodeHashTable::Insert(Node* node) {
  if (!node) return false;
  Node** head = &buckets[BucketOf(node->x, node->y)];
  if (Holds(*head, node)) return false;
  node->hashNext = *head;
  *head = node;
  return true;
}

int32_t NodeHashTable::Count() const {
  int32_t count = 0;
  for (int32_t b = 0; b < BucketCount(); ++b) {
    for (const Node* n = buckets[b]; n; n = n->hashNext) ++count;
  }
  return count;
}

void NodeHashTable::Clear(NodeFactory& pool) {
  for (int32_t b = 0; b < BucketCount(); ++b) {
    // One GiveBack per chained node: the pool does not record which nodes it handed out, so this
    // only lowers its count.
    for (const Node* n = buckets[b]; n; n = n->hashNext) pool.GiveBack();
  }
  ClearBuckets();
}

void NodeHashTable::ClearBuckets() { std::fill_n(buckets, BucketCount(), nullptr); }

Node* NodeHashIterator::Find(int32_t x, int32_t y) {
  bucket = table->BucketOf(x, y);
  link = &table->buckets[bucket];
  while (*link && ((*link)->x != x || (*link)->y != y)) link = &(*link)->hashNext;
  node = *link;
  return node;
}

Node* NodeHashIterator::Erase() {
  Node* erased = node;
  if (erased) *link = erased->hashNext;
  node = nullptr;  // a second Erase must not unlink what took its place
  return erased;
}

Node* NodeHashIterator::SettleFrom(int32_t firstBucket) {
  const int32_t count = table->BucketCount();
  for (bucket = firstBucket; bucket < count; ++bucket) {
    link = &table->buckets[bucket];
    if (*link) return node = *link;
  }
  link = nullptr;
  return node = nullptr;
}

Node* NodeHashIterator::Begin() { return SettleFrom(0); }

Node* NodeHashIterator::Next() {
  if (!node) return nullptr;
  if (node->hashNext) {
    link = &node->hashNext;
    return node = *link;
  }
  return SettleFrom(bucket + 1);
}

Node* NodeHashIterator::EraseNext() {
  // Unlinks the current node and moves to whatever now fills its link; at a chain's end it goes on
  // to the next nonempty bucket.
  if (!node) return nullptr;
  *link = node->hashNext;
  if (*link) return node = *link;
  return SettleFrom(bucket + 1);
}
