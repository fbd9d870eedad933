#pragma once
// The effect light's work on a mesh that needs no graphics library: the
// dot-3 and cel values of the working vertices, the triangles' edge links
// of the shadow volume, the faces the light reaches and the silhouette
// edges. L is the effect light carried into the mesh's space.

#include <cstdint>

#include "scene3d/mesh_object_x.h"
#include "scene3d/vec3.h"

// Dot-3 bump mapping: each working vertex's light field becomes
// 0.5 + 0.5 (T.L^, B.L^, N.L^), L^ the unit vector from the vertex to L,
// T and B the from frame's tangent and bitangent, N the vertex's normal.
void SetDot3Lights(GrowArray<MeshVertex>& work, const GrowArray<MeshVertex>& from, Vec3 light);

// Cel shading: the first two bitangent floats of each working vertex
// become its cel texture coordinates: u = N^.L^ held to 0.05..0.95, v the
// middle of the row of its colour index ((index + 0.5) x rowScale).
void SetCelCoordinates(GrowArray<MeshVertex>& work, Vec3 light, float rowScale);

// Links every edge of frame 0's triangles to the later triangle that shares
// its two end points (corners at one packed position count as one point,
// within 0.00001 a coordinate), and the later one back: the first triangle
// of all that share an edge links to the last of them, and those to the
// first. Built once (while edgeLinks is empty). Sorts the edges; the same
// links as the search over every pair of edges, BuildShadowEdgesByPairs.
void BuildShadowEdges(MeshObjectX& mesh);
void BuildShadowEdgesByPairs(MeshObjectX& mesh);

// Marks the triangles of the list that face L (their normal
// (a - b) x (c - b) has a positive dot product with L taken as a vector:
// clockwise seen from the light), and as silhouette every edge of a lit
// triangle whose neighbour is none or unlit. Covers the triangles both the
// list and the edge links hold.
void MarkLitFaces(MeshObjectX& mesh, const MeshVertex* triangles, int32_t vertexCount, Vec3 light);

// The triangles MarkLitFaces and the shadow volume may read: those of the
// list that the links and lit faces also cover.
int32_t ShadowTriangleCount(const MeshObjectX& mesh, int32_t vertexCount);
