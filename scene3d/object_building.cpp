// Objects built vertex by vertex: BeginObject, the vertices and markers,
// EndObject.
#include "scene3d/mesh_packing.h"
#include "scene3d/zuvazede3z.h"

// Type 0 gives a list marker, 2 a fan marker and any other value a strip marker.
int32_t MarkerForPrimitiveType(int32_t type) {
  return type == 0 ? kListMarker : type == 2 ? kFanMarker : kStripMarker;
}

// The raw list of frame 0 of the first mesh of the object under construction; null when no object
// is being built or its mesh or frame is missing.
GrowArray<MeshVertex>* Zuvazede3Z::BuildingList() {
  if (!IsObjectNumber(ObjectUnderConstruction)) return nullptr;
  ObjectSlot& slot = slots[ObjectUnderConstruction];
  if (slot.meshes.count < 1 || slot.meshes[0].frames.count < 1) return nullptr;
  return &slot.meshes[0].frames[0].raw;
}

void Zuvazede3Z::BeginObject(int32_t n, int32_t type) {
  if (!IsObjectNumber(n)) return;
  ObjectSlot& slot = slots[n];
  EmptySlot(slot, false);
  // No object counts as under construction until both the mesh and its frame exist, so a failed
  // allocation makes the later vertex calls do nothing.
  ObjectUnderConstruction = -1;
  if (!ResizeMeshArray(slot.meshes, 1)) return;
  slot.meshes.count = 1;
  MeshObjectX& mesh = slot.meshes[0];
  mesh.Clear(false);
  if (!ReserveFramesExactly(mesh.frames, 1)) return;
  mesh.frames.count = 1;
  ObjectUnderConstruction = n;
  // Each object's list opens with the marker of its first primitive.
  AddPrimitiveMarker(type);
}

void Zuvazede3Z::AddPrimitiveMarker(int32_t type) {
  GrowArray<MeshVertex>* list = BuildingList();
  if (!list) return;
  MeshVertex marker{};
  marker.colour = MarkerForPrimitiveType(type);
  marker.r = marker.g = marker.b = 1.0f;
  AppendDoubling(*list, marker);
}

void Zuvazede3Z::AddObjectVertex(float x, float y, float z, float u, float v, uint32_t colour) {
  GrowArray<MeshVertex>* list = BuildingList();
  if (!list) return;
  MeshVertex vertex{};
  vertex.x = x;
  vertex.y = y;
  vertex.z = z;
  vertex.u = u;
  vertex.v = v;
  vertex.colour = static_cast<int32_t>(colour);
  const bool marker = IsMarkerColour(vertex.colour);
  // The low byte is red, the next green and the next blue, each scaled to 0..1; for example
  // 0x00FF8000 gives r 0, g 128/255 and b 1.
  vertex.r = marker ? 1.0f : static_cast<float>(colour & 0xFF) / 255.0f;
  vertex.g = marker ? 1.0f : static_cast<float>(colour >> 8 & 0xFF) / 255.0f;
  vertex.b = marker ? 1.0f : static_cast<float>(colour >> 16 & 0xFF) / 255.0f;
  AppendDoubling(*list, vertex);
}

void Zuvazede3Z::EndObject() {
  if (!IsObjectNumber(ObjectUnderConstruction)) return;
  ObjectSlot& slot = slots[ObjectUnderConstruction];
  // Construction ends before any check below, so later vertices are ignored whatever happens here.
  ObjectUnderConstruction = -1;
  if (slot.meshes.count < 1) return;
  MeshObjectX& mesh = slot.meshes[0];
  slot.loaded = 1;
  slot.isWorld = 0;
  // Two entries or fewer, markers counted, are not packed.
  if (mesh.frames.count < 1 || mesh.frames[0].raw.count <= 2 || !PackMeshVertices(mesh)) {
    mesh.Clear(false);  // loaded, and draws nothing
    return;
  }
  // Mode 1 gives flat normals and mode 2 smooth ones, never tangents; any other value, negative
  // ones included, leaves the normals as given.
  if (normalMode == 1) ComputeMeshNormals(mesh, true, false, false);
  if (normalMode == 2) ComputeMeshNormals(mesh, true, true, false);
  if (!PrepareMesh(mesh)) mesh.Clear(false);  // as when it cannot be packed
}
