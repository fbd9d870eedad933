#pragma once
// MeshObjectX: the engine's mesh, a MeshObject with what drawing and the
// effects keep per mesh. What a back end derives for drawing (buffers,
// textures, draw lists) it hangs on drawData: the mesh owns it, Clear
// releases it, a copy gets its own clone (when the data can be cloned) and
// never shares it, a move hands it over.

#include <cstdint>

#include "core/grow_array.h"
#include "scene3d/mesh_object.h"

// A back end's per-mesh draw data; deleting it releases what it holds.
class MeshDrawData {
 public:
  MeshDrawData() = default;
  virtual ~MeshDrawData() = default;
  // A copy for a copied mesh, or null when the data cannot be shared
  // out (buffers of a GL context): the copy then makes its own.
  virtual MeshDrawData* Clone() const { return nullptr; }
  MeshDrawData(const MeshDrawData&) = delete;
  MeshDrawData& operator=(const MeshDrawData&) = delete;
};

// One triangle edge of the shadow volume.
struct EdgeLink {
  int32_t neighbour;  // the triangle across the edge, -1 for none
  uint8_t silhouette;
};

class MeshObjectX : public MeshObject {
 public:
  MeshObjectX() = default;
  ~MeshObjectX() override;

  // Every frame's triangle list from its packed records, with its bounding
  // sphere (as ComputeFrameBounds gives it), and the vertex-colour flag;
  // counts the rebuild. The working vertices become frame 0's triangles
  // again, copied when first asked for (PrepareWorkVertices): a mesh that is
  // only drawn straight from its frames never copies them. False when a
  // frame's triangles cannot be had: the frames after it are not built.
  bool BuildFrameTriangles() override;
  // Makes workVertices frame 0's triangles if they were not copied since
  // the last rebuild; false when memory ran out (the list is then empty).
  bool PrepareWorkVertices();
  // Empties the mesh and its effect arrays and releases the draw data; with
  // release also frees the storage.
  void Clear(bool release);

  int32_t hasVertexColours = 0;  // a colour other than white or a marker
  MeshDrawData* drawData = nullptr;
  // Raised by every BuildFrameTriangles: draw data built at another count
  // is out of date.
  uint32_t buildCount = 0;
  uint8_t workVerticesCopied = 0;  // since the last rebuild
  float celRowScale = 1.0f;
  GrowArray<EdgeLink> edgeLinks{128, 512};
  GrowArray<uint8_t> litFaces{128, 512};
  int32_t textureA = 0;  // a world mesh's numbers into its slot's textures
  int32_t textureB = 0;
};

// destination becomes a deep copy of source, with a clone of source's draw
// data when it has one that clones (its own is released). False when memory ran out (destination empty).
bool CopyMeshObjectX(MeshObjectX& destination, const MeshObjectX& source);

// Moves everything of source, draw data included, into destination, whose
// own contents go to source.
void SwapMeshObjectX(MeshObjectX& a, MeshObjectX& b);

// Room for at least need meshes (exactly need when it grows: a slot's list
// is set once per load); the meshes held move to the new storage. False,
// with nothing changed, when memory cannot be had.
bool ResizeMeshArray(GrowArray<MeshObjectX>& meshes, int32_t need);

// The triangles the packed records of all frames make, as the rebuild
// makes them, and those of the largest frame.
struct TriangleCounts {
  int64_t all = 0;
  int64_t largestFrame = 0;
};
TriangleCounts CountMeshTriangles(const MeshObject& mesh);

// Every frame's bounding sphere from its triangle list: the centre is the
// mean of the vertices, the radius the largest distance from it, rounded up
// so that it holds every vertex however small the mesh (0 for a frame
// without vertices, whose centre is the origin). BuildFrameTriangles sets
// the same as it builds; this is for triangle lists made otherwise.
void ComputeFrameBounds(MeshObject& mesh);
