#include "desktop/renderer/polygon_vertex.h"

// Freed by the static teardown at exit.
GrowArray<PolygonVertex> PolygonVertexList{128, 512};
