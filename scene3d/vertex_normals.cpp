#include "scene3d/vertex_normals.h"

// Built from vertex_normals_162.txt by the build (see CMakeLists.txt).
const float kVertexNormals[kVertexNormalCount][3] = {
#include "vertex_normal_table.inc"
};

const float kVertexNormalsByByte[256][3] = {
#include "vertex_normal_table.inc"
};
