#pragma once
// Meshes given straight as triangle lists (no packing), for the hit tests
// and the benchmark.

#include <vector>

#include "scene3d/zuvazede3z.h"

// Appends a mesh to the slot whose frames all hold these triangle corners
// (frame f moved by f along x), with its bounds; the slot counts as loaded.
inline MeshObjectX& AddTriangleMesh(ObjectSlot& slot, const std::vector<Vec3>& corners, int32_t frames = 1) {
  ResizeMeshArray(slot.meshes, slot.meshes.count + 1);
  MeshObjectX& mesh = slot.meshes[slot.meshes.count++];
  ReserveFramesExactly(mesh.frames, frames);
  mesh.frames.count = frames;
  for (int32_t f = 0; f < frames; ++f) {
    GrowArray<MeshVertex>& triangles = mesh.frames[f].triangles;
    ReserveExactly(triangles, static_cast<int32_t>(corners.size()));
    for (const Vec3& p : corners) {
      MeshVertex v{};
      v.x = p.x + static_cast<float>(f);
      v.y = p.y;
      v.z = p.z;
      v.colour = 0xFFFFFF;
      triangles.items[triangles.count++] = v;
    }
  }
  ComputeFrameBounds(mesh);
  slot.loaded = 1;
  return mesh;
}

// The twelve triangles of the cube from -1 to 1.
inline std::vector<Vec3> CubeCorners() {
  std::vector<Vec3> corners;
  for (int axis = 0; axis < 3; ++axis) {
    for (float side : {-1.0f, 1.0f}) {
      auto at = [&](float u, float v) {
        float p[3];
        p[axis] = side;
        p[(axis + 1) % 3] = u;
        p[(axis + 2) % 3] = v;
        return Vec3{p[0], p[1], p[2]};
      };
      for (Vec3 c : {at(-1, -1), at(1, -1), at(1, 1), at(-1, -1), at(1, 1), at(-1, 1)}) corners.push_back(c);
    }
  }
  return corners;
}
