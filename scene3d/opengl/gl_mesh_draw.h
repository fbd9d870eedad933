#pragma once
// One DrawMesh call's choices, shared by the drawing and the effects.

#include <cstddef>
#include <cstdint>

#include "scene3d/drawn_frames.h"
#include "scene3d/opengl/gl_mesh_draw_data.h"
#include "scene3d/opengl/gl_zuvazede3z.h"

struct GlZuvazede3Z::MeshDraw {
  MeshObjectX& mesh;
  GlMeshDrawData* data = nullptr;
  DrawnFrames frames{};
  const float* matrix = nullptr;  // the current level's composed matrix
  const uint32_t* textures = nullptr;
  int32_t textureCount = 0;
  bool effect = false;
  Vec3 light{};  // the effect light in the mesh's space
  // The vertices drawn: a frame's triangles or the working vertices.
  const MeshVertex* source = nullptr;
  int32_t count = 0;
  bool staticSource = false;  // frame 0 as built: the static buffer
  bool buffers = false;
  // The arrays' base: 0 in the bound buffer, else the source itself.
  const char* base = nullptr;
  bool secondUnitUsed = false;

  // The array pointer of a field at this offset (an offset into the
  // buffer is a pointer value, not a pointer into anything).
  const void* At(size_t offset) const {
    return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(base) + offset);
  }
};
