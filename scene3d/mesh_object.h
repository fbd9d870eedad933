#pragma once
// MeshObject: a 3D model in memory. Every animation frame keeps its vertices
// packed (one byte per coordinate, quantised per frame) with the primitive
// markers among them; texture coordinates and the colour table belong to
// record numbers and are shared by all frames. The triangle lists that
// drawing and hit tests use are unpacked from the packed records.

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "core/grow_array.h"

// Colour values that start a primitive instead of being a vertex. The whole
// range -4..-1 is reserved for them; colours are 0x00BBGGRR and never reach it.
inline constexpr int32_t kListMarker = -1;
inline constexpr int32_t kStripMarker = -2;
inline constexpr int32_t kFanMarker = -3;
constexpr bool IsMarkerColour(int32_t colour) { return colour >= -4 && colour <= -1; }

// A colour index is one byte.
inline constexpr int32_t kMaxColourEntries = 256;

// One stored record: a vertex, or a primitive marker by its colour.
struct PackedVertex {
  uint8_t x, y, z;
  uint8_t normalIndex;
  uint8_t tangentIndex;    // direction of growing u, 0 until computed
  uint8_t bitangentIndex;  // direction of growing v, 0 until computed
  uint8_t colourIndex;
};

// One unpacked record.
struct MeshVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;  // as drawn: v is the stored v negated
  float lightR, lightG, lightB;  // the bump effect's light vector, per draw
  float tangent[3];
  float bitangent[3];
  int32_t colour;  // 0x00BBGGRR or a marker
  uint8_t colourIndex;
  float r, g, b;  // the colour's bytes / 255; 1 for a marker
};

static_assert(std::is_trivially_copyable_v<PackedVertex>);
static_assert(std::is_trivially_copyable_v<MeshVertex>);

struct MeshFrame {
  GrowArray<PackedVertex> packed{128, 512};
  GrowArray<MeshVertex> raw{128, 512};        // builder and text reader input
  GrowArray<MeshVertex> triangles{128, 512};  // three records a triangle
  float offset[3] = {};  // coordinate = (byte - offset) * scale, per axis
  float scale[3] = {1.0f, 1.0f, 1.0f};
  float radius = 0.0f;  // bounding sphere of the triangles
  float centre[3] = {};

  // Releases the storage of the three lists.
  void FreeArrays();
};

class MeshObject {
 public:
  MeshObject() = default;
  virtual ~MeshObject();
  MeshObject(const MeshObject&) = delete;
  MeshObject& operator=(const MeshObject&) = delete;

  // Rebuilds what is unpacked from the packed records; nothing here. False
  // when memory ran out for a frame.
  virtual bool BuildFrameTriangles() { return true; }

  GrowArray<MeshFrame> frames{128, 512};
  GrowArray<MeshVertex> workVertices{128, 512};  // what was drawn last
  GrowArray<float> texU{128, 512};  // u of record number k
  GrowArray<float> texV{128, 512};  // v of record number k, as stored
  GrowArray<int32_t> colours{128, 512};  // colour table, markers included
  int32_t normalsFinal = 0;  // packed normal indices are final
};

// Empties the mesh: tables, working vertices and every frame's lists; with
// release also frees their storage and the frames. normalsFinal becomes 0.
void MeshClear(MeshObject& mesh, bool release);

// destination becomes a copy of source's lists, offset and scale; its own
// radius and centre stay. False when memory ran out (destination empty).
bool CopyMeshFrame(MeshFrame& destination, const MeshFrame& source);

// Room for at least need elements by the growable array's rule: nothing
// while need is below the capacity, else the minimum capacity when need is
// at most that, else step * (need / step + 1). Existing elements are kept.
// False, with nothing changed, when memory cannot be had.
bool GrowFrameArray(GrowArray<MeshFrame>& frames, int32_t need);
bool GrowVertexArray(GrowArray<MeshVertex>& vertices, int32_t need);
bool GrowIntArray(GrowArray<int32_t>& values, int32_t need);
bool GrowIntArray(GrowArray<float>& values, int32_t need);

// Storage for exactly n frames unless there is room already; the frames
// held move over.
bool ReserveFramesExactly(GrowArray<MeshFrame>& frames, int32_t n);

// Record k of the frame unpacked: position, normal, tangent and bitangent
// from their table entries, u and v of record number k (v negated; 0 beyond
// the texture table), colour and colour index, r, g, b (1 for a marker).
void UnpackRecord(const MeshObject& mesh, const MeshFrame& frame, int32_t k, MeshVertex& out);

// The grow rule's new capacity for need, 0 when none is needed, -1 when it
// does not fit 32 bits.
int64_t GrownCapacity(int32_t capacity, int32_t step, int32_t minimum, int32_t need);

// Exchanges the contents (storage, count, capacity, step, minimum).
template <typename T>
void SwapGrowArrays(GrowArray<T>& a, GrowArray<T>& b) {
  std::swap(a.items, b.items);
  std::swap(a.count, b.count);
  std::swap(a.capacity, b.capacity);
  std::swap(a.step, b.step);
  std::swap(a.initial, b.initial);
}

// Storage of exactly n elements unless there is room already; the elements
// up to count are kept. For plain records (no constructors run).
template <typename T>
bool ReserveExactly(GrowArray<T>& array, int32_t n) {
  static_assert(std::is_trivially_copyable_v<T>);
  if (n <= array.capacity) return true;
  T* fresh = new (std::nothrow) T[static_cast<size_t>(n)];
  if (!fresh) return false;
  if (array.count > 0) std::memcpy(fresh, array.items, sizeof(T) * static_cast<size_t>(array.count));
  delete[] array.items;
  array.items = fresh;
  array.capacity = n;
  return true;
}

// The grow rule for plain records.
template <typename T>
bool GrowPlainArray(GrowArray<T>& array, int32_t need) {
  const int64_t grown = GrownCapacity(array.capacity, array.step, array.initial, need);
  if (grown < 0) return false;
  return grown == 0 || ReserveExactly(array, static_cast<int32_t>(grown));
}

// Appends one plain record by the grow rule; false when memory ran out.
template <typename T>
bool AppendRecord(GrowArray<T>& array, const T& value) {
  if (array.count == INT32_MAX || !GrowPlainArray(array, array.count + 1)) return false;
  array.items[array.count++] = value;
  return true;
}

// Appends one plain record, doubling the storage when it is full: for lists
// built a record at a time from input of any length.
template <typename T>
bool AppendDoubling(GrowArray<T>& array, const T& value) {
  if (array.count >= array.capacity) {
    if (array.capacity > INT32_MAX / 2) return false;
    const int32_t least = array.initial > 16 ? array.initial : 16;
    const int32_t grown = array.capacity < least ? least : array.capacity * 2;
    if (!ReserveExactly(array, grown)) return false;
  }
  array.items[array.count++] = value;
  return true;
}

// dst becomes a copy of src's elements (count and contents).
template <typename T>
bool CopyPlainArray(GrowArray<T>& dst, const GrowArray<T>& src) {
  dst.count = 0;
  if (!GrowPlainArray(dst, src.count)) return false;
  if (src.count > 0) std::memcpy(dst.items, src.items, sizeof(T) * static_cast<size_t>(src.count));
  dst.count = src.count;
  return true;
}
