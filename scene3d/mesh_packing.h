#pragma once
// The two passes between a mesh's vertex data and its packed records:
// packing the raw records of every frame into bytes, and computing normal,
// tangent and bitangent indices into the vertex normal table.

#include <cstdint>

#include "scene3d/mesh_object.h"
#include "scene3d/vec3.h"

// The entry of the normal table nearest in direction to v (normalised
// first when it is not zero): the later entry among equals, the first one
// of an exact match. A zero vector gives 0.
int32_t NearestNormalIndex(Vec3 v);

// Quantises every frame's raw records per axis into packed records, builds
// the colour table (markers included, in order of first appearance) and the
// texture coordinates of frame 0's records; the raw lists end empty (their
// storage stays) and normalsFinal 0. Non-finite coordinates pack to byte 0.
// False when the colour table would pass 256 entries (a colour index is one
// byte) or memory ran out; the mesh is then to be cleared.
bool PackMeshVertices(MeshObject& mesh);

// Normal indices per record (flat: summed over the record's own triangles;
// smooth: over every record at the same packed position) unless normalsFinal
// is set, and with tangents the tangent and bitangent indices unless record 0
// of frame 0 has them. Rebuilds the triangles (the mesh's virtual operation)
// whenever it computed something. Strips flip every second triangle; fans
// are taken like strips without the flip.
void ComputeMeshNormals(MeshObject& mesh, bool normals, bool smooth, bool tangents);
