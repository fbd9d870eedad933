#pragma once
// What the handheld keeps per mesh for drawing: one draw list of the front
// end per animation frame. A copy of a mesh draws the same lists: they are
// shared, and the last mesh to let go of them (rebuilt, reloaded, cleared
// or destroyed) deletes them in the front end.

#include <cstdint>

#include "core/grow_array.h"
#include "scene3d/mesh_object_x.h"

// The lists of one build and how many meshes' draw data hold them.
struct SharedFrameLists {
  int32_t owners = 1;
  int32_t first = 0;
  int32_t count = 0;
  uint32_t generation = 0;  // the front end's list generation they belong to
};

class FixedGlMeshDrawData : public MeshDrawData {
 public:
  FixedGlMeshDrawData() = default;
  ~FixedGlMeshDrawData() override;
  MeshDrawData* Clone() const override;

  // The mesh's draw data when it holds lists of the mesh's last build,
  // made since the front end last started over, else null.
  static FixedGlMeshDrawData* Current(MeshObjectX& mesh);

  GrowArray<int32_t> frameLists{128, 512};  // list number of frame i
  uint32_t buildCount = 0;                  // the mesh's build they were made from
  SharedFrameLists* lists = nullptr;        // null: none made
};

// The floats of a vertex a frame is compiled from: x, y, z, normal, u, v,
// r, g, b, 1.
inline constexpr int32_t kCompiledFloatsPerVertex = 12;

// Records every frame of the mesh into a new draw list and hangs their
// numbers on the mesh. A frame's list carries positions, normals and
// texture coordinates, and colours only when one of its vertices is not
// white. Every list and the list numbers take what they hold and no more.
// Null, with no data on the mesh and no list kept, for a mesh without frames
// or when memory ran out for any of it.
FixedGlMeshDrawData* CompileFrameLists(MeshObjectX& mesh);
