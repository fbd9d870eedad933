#pragma once
// What the desktop keeps per mesh for drawing: its vertex buffers and its
// cel texture. The mesh owns it (through drawData); deleting it deletes the
// GL objects.

#include <cstdint>

#include "scene3d/mesh_object_x.h"

class GlMeshDrawData : public MeshDrawData {
 public:
  GlMeshDrawData() = default;
  ~GlMeshDrawData() override;

  // The mesh's draw data, made on first need; null when memory ran out.
  static GlMeshDrawData* Of(MeshObjectX& mesh);
  // Deletes the cel texture (made again at the next cel draw).
  void DropCelTexture();

  uint32_t staticBuffer = 0;  // frame 0's triangles, as built at staticBuildCount
  uint32_t streamBuffer = 0;  // refilled by every draw that needs it
  uint32_t celTexture = 0;
  uint32_t staticBuildCount = 0;
};
