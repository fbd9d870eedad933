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
