#include "desktop/renderer/polygon_vertex.h"

// Built at compile time, freed by the static teardown at exit.
constinit GrowArray<PolygonVertex> PolygonVertexList{128, 512};

void PolygonListStaticInit() {
  PolygonVertexList.Release();
  PolygonVertexList.step = 128;
  PolygonVertexList.initial = 512;
}
