/*
 * Manages storage for mesh objects and their frames: growing and reserving the frame array,
 * copying and clearing frames, and decoding one packed vertex record into a full MeshVertex.
 * GrownCapacity sets the growth rule that GrowFrameArray applies. Frames move to new storage by
 * swapping their lists rather than copying them. UnpackRecord decodes a position with the frame's
 * offset and scale, and reads texture coordinates and colour from mesh-wide tables indexed by the
 * record.
 */
#include "scene3d/mesh_object.h"

#include "scene3d/vertex_normals.h"

void MeshFrame::FreeArrays() {
  triangles.Release();
  raw.Release();
  packed.Release();
}

// Destroying a mesh releases every list, not just empties it.
MeshObject::~MeshObject() { MeshClear(*this, true); }

// Returns the new capacity, 0 when no growth is needed, or -1 on failure. Growth starts once need
// reaches capacity. For example, capacity 8, step 8, need 10 gives 8(10/8+1) = 16; need 3 with
// minimum 4 gives 4.
int64_t GrownCapacity(int32_t capacity, int32_t step, int32_t minimum, int32_t need) {
  if (need < capacity) return 0;
  if (step <= 0) return -1;
  // The product is taken in 64 bits so it cannot wrap before the INT32_MAX check.
  const int64_t grown = need <= minimum ? minimum : int64_t{step} * (need / step + 1);
  if (grown > INT32_MAX) return -1;
  return grown > capacity ? grown : 0;
}

namespace {

void EmptyArray(auto& array, bool release) {
  if (release) {
    array.Release();
  } else {
    array.count = 0;
  }
}

}  // namespace

void MeshClear(MeshObject& mesh, bool release) {
  EmptyArray(mesh.texU, release);
  EmptyArray(mesh.texV, release);
  EmptyArray(mesh.colours, release);
  EmptyArray(mesh.workVertices, release);
  for (MeshFrame& frame : mesh.frames) {
    EmptyArray(frame.raw, release);
    EmptyArray(frame.packed, release);
    EmptyArray(frame.triangles, release);
  }
  // Releasing the frame storage destroys the frames, and with them their
  // lists; without release they stay for reuse.
  if (release) mesh.frames.Release();
  // Without release, the frames stay allocated and a count of 0 hides them for reuse.
  mesh.frames.count = 0;
  mesh.normalsFinal = 0;
}

bool CopyMeshFrame(MeshFrame& destination, const MeshFrame& source) {
  // Copying onto itself would empty the source first, so it returns at once.
  if (&destination == &source) return true;
  destination.raw.count = 0;
  destination.packed.count = 0;
  destination.triangles.count = 0;
  if (!CopyPlainArray(destination.raw, source.raw) ||
      !CopyPlainArray(destination.packed, source.packed) ||
      !CopyPlainArray(destination.triangles, source.triangles)) {
    // On failure all three lists are emptied so no half-copied frame is left; offset and scale are
    // copied only on success.
    destination.raw.count = 0;
    destination.packed.count = 0;
    destination.triangles.count = 0;
    return false;
  }
  for (int a = 0; a < 3; ++a) {
    destination.offset[a] = source.offset[a];
    destination.scale[a] = source.scale[a];
  }
  return true;
}

namespace {

// New storage of `capacity` frames takes the frames over (their lists move,
// nothing is copied).
bool MoveFrames(GrowArray<MeshFrame>& frames, int32_t capacity) {
  // New frames are default-constructed; slots past count stay that way.
  MeshFrame* fresh = new (std::nothrow) MeshFrame[static_cast<size_t>(capacity)];
  if (!fresh) return false;
  for (int32_t i = 0; i < frames.count; ++i) {
    MeshFrame& from = frames.items[i];
    MeshFrame& to = fresh[i];
    // Swapping gives the old frames the fresh frames' empty lists, so the delete[] below frees
    // none of the moved data.
    SwapGrowArrays(to.packed, from.packed);
    SwapGrowArrays(to.raw, from.raw);
    SwapGrowArrays(to.triangles, from.triangles);
    for (int a = 0; a < 3; ++a) {
      to.offset[a] = from.offset[a];
      to.scale[a] = from.scale[a];
      to.centre[a] = from.centre[a];
    }
    to.radius = from.radius;
  }
  delete[] frames.items;
  frames.items = fresh;
  frames.capacity = capacity;
  return true;
}

void CopyTableNormal(float* out, uint8_t index) {
  const Vec3 n = VertexNormal(index);
  out[0] = n.x;
  out[1] = n.y;
  out[2] = n.z;
}

}  // namespace

bool GrowFrameArray(GrowArray<MeshFrame>& frames, int32_t need) {
  const int64_t grown = GrownCapacity(frames.capacity, frames.step, frames.initial, need);
  if (grown < 0) return false;
  return grown == 0 || MoveFrames(frames, static_cast<int32_t>(grown));
}

bool ReserveFramesExactly(GrowArray<MeshFrame>& frames, int32_t n) {
  // Reserves exactly n with no step rounding, and never shrinks.
  return n <= frames.capacity || MoveFrames(frames, n);
}

void UnpackRecord(const MeshObject& mesh, const MeshFrame& frame, int32_t k, MeshVertex& out) {
  const PackedVertex& record = frame.packed[k];
  // For example, byte 200 with offset 128 and scale 0.5 decodes to 36.
  out.x = (static_cast<float>(record.x) - frame.offset[0]) * frame.scale[0];
  out.y = (static_cast<float>(record.y) - frame.offset[1]) * frame.scale[1];
  out.z = (static_cast<float>(record.z) - frame.offset[2]) * frame.scale[2];
  float normal[3];
  CopyTableNormal(normal, record.normalIndex);
  out.nx = normal[0];
  out.ny = normal[1];
  out.nz = normal[2];
  out.u = k < mesh.texU.count ? mesh.texU[k] : 0.0f;
  // The V coordinate is stored negated; indices past either table get 0.
  out.v = k < mesh.texV.count ? -mesh.texV[k] : 0.0f;
  out.lightR = out.lightG = out.lightB = 0.0f;
  CopyTableNormal(out.tangent, record.tangentIndex);
  CopyTableNormal(out.bitangent, record.bitangentIndex);
  // A colour index beyond the table falls back to 0xFFFFFF.
  const int32_t colour = record.colourIndex < mesh.colours.count ? mesh.colours[record.colourIndex] : 0xFFFFFF;
  out.colour = colour;
  out.colourIndex = record.colourIndex;
  const bool marker = IsMarkerColour(colour);
  // Marker colours draw white. Otherwise the low byte is red, the next green and the third blue,
  // each divided by 255.
  out.r = marker ? 1.0f : static_cast<float>(colour & 0xFF) / 255.0f;
  out.g = marker ? 1.0f : static_cast<float>(colour >> 8 & 0xFF) / 255.0f;
  out.b = marker ? 1.0f : static_cast<float>(colour >> 16 & 0xFF) / 255.0f;
}

bool GrowVertexArray(GrowArray<MeshVertex>& vertices, int32_t need) {
  return GrowPlainArray(vertices, need);
}

bool GrowIntArray(GrowArray<int32_t>& values, int32_t need) { return GrowPlainArray(values, need); }

bool GrowIntArray(GrowArray<float>& values, int32_t need) { return GrowPlainArray(values, need); }
