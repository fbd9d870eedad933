#pragma once
// MeshObjectX: one mesh of a 3D object slot. Its frames, vertex tables and
// shadow data come with the mesh services; an empty mesh needs none of them.

struct MeshObjectX {};
