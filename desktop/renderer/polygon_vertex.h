#pragma once
// The polygon being built vertex by vertex: one list for the whole process,
// emptied by BeginPolygon (its storage kept), drawn as a triangle fan.

#include "core/grow_array.h"

struct PolygonVertex {
  float x, y;        // screen position
  float s, t;        // texture coordinate
  float r, g, b, a;  // colour, 0 to 1
};

extern GrowArray<PolygonVertex> PolygonVertexList;

// Empties the list with its growth rule (steps of 128, first 512); its
// storage is freed at exit. The list is built at compile time, so this is
// only for a start-up that wants it explicit and in order.
void PolygonListStaticInit();
