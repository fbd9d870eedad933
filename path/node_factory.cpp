/*
 * Makes and frees the pool's pointer array and node block as a pair.
 */
#include "path/node_factory.h"

#include <cstddef>
#include <new>

NodeFactory::~NodeFactory() { Free(); }

void NodeFactory::Free() {
  delete[] block_;
  delete[] nodes;
  block_ = nullptr;
  nodes = nullptr;
  capacity = 0;
  used = 0;
  filled_ = 0;
}

bool NodeFactory::Reserve(int32_t count) {
  // Checked before Free, so a bad count leaves the current nodes in place.
  if (count <= 0) return false;
  Free();
  const size_t n = static_cast<size_t>(count);
  nodes = new (std::nothrow) Node*[n];
  block_ = new (std::nothrow) Node[n];
  if (!nodes || !block_) {
    Free();
    return false;
  }
  capacity = count;
  return true;
}
