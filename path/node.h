#pragma once
// Node: one search state of the grid planner, a cell reached from a parent.

#include <cstdint>

struct Node {
  Node* parent;    // the node it was reached from; null for the start
  int32_t x;
  int32_t y;
  float f;         // the key that orders the open list
  float g;         // the cost of the best known way from the start
  Node* hashNext;  // the next node of the same chain in a NodeHashTable
};
