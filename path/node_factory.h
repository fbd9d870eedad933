#pragma once
// NodeFactory: the planner's pool of nodes, made once per map and handed out
// and back by a counter, so a search allocates nothing.

#include <cstdint>

#include "path/node.h"

class NodeFactory {
 public:
  int32_t capacity = 0;    // nodes held
  Node** nodes = nullptr;  // nodes[i] is the i-th node of the block
  int32_t used = 0;        // nodes handed out: always nodes[0..used-1]

  NodeFactory() = default;
  NodeFactory(const NodeFactory&) = delete;
  NodeFactory& operator=(const NodeFactory&) = delete;
  virtual ~NodeFactory();

  // Frees every node and makes count new ones. A count of 0 or below
  // answers false and changes nothing; false with no nodes when memory
  // cannot be had.
  bool Reserve(int32_t count);

  // The next free node, or null when every node is out.
  Node* Take() {
    if (used >= capacity) return nullptr;
    // nodes[used] is that node; taking it from the block spares a load.
    Node* node = block_ + used;
    if (used == filled_) nodes[filled_++] = node;
    ++used;
    return node;
  }

  // Counts one node (or count nodes) back in. The nodes are not recorded:
  // everything handed out comes back together.
  void GiveBack() {
    if (used > 0) --used;
  }
  void GiveBack(int32_t count) {
    if (count > 0) used = count >= used ? 0 : used - count;
  }

  // A node's place in the block, and the node at a place.
  int32_t IndexOf(const Node* node) const { return static_cast<int32_t>(node - block_); }
  Node* NodeAt(int32_t index) const { return block_ + index; }

 private:
  void Free();

  // All nodes live in one block behind the pointer array; the array's
  // entries are written as the nodes are first handed out, so a large map
  // touches no memory for cells its searches never reach.
  Node* block_ = nullptr;
  int32_t filled_ = 0;
};
