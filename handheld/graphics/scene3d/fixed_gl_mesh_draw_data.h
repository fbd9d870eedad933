#pragma once
// What the handheld keeps per mesh for drawing: one draw list of the front
// end per animation frame. The lists belong to the front end and live until
// it ends; this record only holds their numbers, so a copy of a mesh draws
// the same lists.

#include <cstdint>

#include "core/grow_array.h"
#include "scene3d/mesh_object_x.h"

class FixedGlMeshDrawData : public MeshDrawData {
 public:
  FixedGlMeshDrawData() = default;
  MeshDrawData* Clone() const override;

  // The mesh's draw data when it holds lists of the mesh's last build,
  // else null.
  static FixedGlMeshDrawData* Current(MeshObjectX& mesh);

  GrowArray<int32_t> frameLists{128, 512};  // list number of frame i
  uint32_t buildCount = 0;                  // the mesh's build they were made from
};

// Records every frame of the mesh into a new draw list and hangs their
// numbers on the mesh. A frame's list carries positions, normals and
// texture coordinates, and colours only when one of its vertices is not
// white. Null, with no data on the mesh, for a mesh without frames or when
// memory ran out.
FixedGlMeshDrawData* CompileFrameLists(MeshObjectX& mesh);
