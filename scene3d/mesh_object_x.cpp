#include "scene3d/mesh_object_x.h"

#include <cmath>
#include <cstring>

#include "core/basic_number.h"
#include "scene3d/vertex_normals.h"

namespace {

enum class RecordKind : uint8_t { kVertex, kList, kStrip, kFan };

// What a colour index stands for, worked out once per rebuild.
struct ColourEntry {
  RecordKind kind;
  int32_t colour;
  float r, g, b;
};

// Indices beyond the table (never written by the readers or the builder)
// unpack as white vertices.
void MakeColourEntries(const GrowArray<int32_t>& colours, ColourEntry (&entries)[kMaxColourEntries]) {
  for (int32_t i = 0; i < kMaxColourEntries; ++i) {
    const int32_t colour = i < colours.count ? colours[i] : 0xFFFFFF;
    ColourEntry& e = entries[i];
    e.colour = colour;
    e.kind = colour == kListMarker    ? RecordKind::kList
             : colour == kStripMarker ? RecordKind::kStrip
             : colour == kFanMarker   ? RecordKind::kFan
                                      : RecordKind::kVertex;
    if (IsMarkerColour(colour)) {
      e.r = e.g = e.b = 1.0f;
    } else {
      e.r = static_cast<float>(colour & 0xFF) / 255.0f;
      e.g = static_cast<float>(colour >> 8 & 0xFF) / 255.0f;
      e.b = static_cast<float>(colour >> 16 & 0xFF) / 255.0f;
    }
  }
}

// Calls visit(k0, k1, k2) with the record numbers of every triangle the
// records form, in drawing order: a list makes one of every third vertex,
// a strip and a fan one of every vertex after their first two (a strip's
// second, fourth, ... turned round, a fan's around its first vertex).
template <typename Visit>
void ForEachTriangle(const MeshFrame& frame, const ColourEntry (&entries)[kMaxColourEntries], Visit visit) {
  int32_t slot[3] = {0, 0, 0};
  int32_t c = 0;
  RecordKind mode = RecordKind::kList;
  int32_t parity = 0;
  for (int32_t k = 0; k < frame.packed.count; ++k) {
    const RecordKind kind = entries[frame.packed[k].colourIndex].kind;
    if (kind != RecordKind::kVertex) {
      c = 0;
      mode = kind;
      if (kind == RecordKind::kStrip) parity = 0;
      continue;
    }
    slot[c] = k;
    if (++c < 3) continue;
    visit(slot[0], slot[1], slot[2]);
    if (mode == RecordKind::kList) {
      c = 0;
    } else if (mode == RecordKind::kStrip) {
      c = 2;
      slot[parity == 0 ? 0 : 1] = slot[2];
      parity = 1 - parity;
    } else {
      c = 2;
      slot[1] = slot[2];
    }
  }
}

int64_t CountTriangles(const MeshFrame& frame, const ColourEntry (&entries)[kMaxColourEntries]) {
  int64_t triangles = 0;
  ForEachTriangle(frame, entries, [&](int32_t, int32_t, int32_t) { ++triangles; });
  return triangles;
}

void CopyNormal(float* out, uint8_t index) { std::memcpy(out, kVertexNormalsByByte[index], 3 * sizeof(float)); }

// The position of record k as the triangles hold it.
[[gnu::always_inline]] inline Vec3 RecordPosition(const MeshFrame& frame, int32_t k) {
  const PackedVertex& record = frame.packed[k];
  return {(static_cast<float>(record.x) - frame.offset[0]) * frame.scale[0],
          (static_cast<float>(record.y) - frame.offset[1]) * frame.scale[1],
          (static_cast<float>(record.z) - frame.offset[2]) * frame.scale[2]};
}

// Bounding spheres: the centre is the mean of the triangle corners, the
// radius the largest distance of a corner from the centre as stored,
// rounded up (the origin and 0 for a frame without corners). However small
// the mesh, the sphere holds every corner: it may be drawn scaled up.
// Corners are summed a triangle at a time: one dependent addition per axis.
struct CornerSum {
  double sum[3] = {};
  int64_t triangles = 0;

  void Add(const MeshVertex* t) {
    sum[0] += double{t[0].x} + t[1].x + t[2].x;
    sum[1] += double{t[0].y} + t[1].y + t[2].y;
    sum[2] += double{t[0].z} + t[1].z + t[2].z;
    ++triangles;
  }
};

float RoundedUp(double value) {
  const float rounded = ToFloat(value);
  return double{rounded} < value ? std::nextafter(rounded, INFINITY) : rounded;
}

void SetBounds(MeshFrame& frame, const CornerSum& corners) {
  const double n = corners.triangles > 0 ? 3.0 * static_cast<double>(corners.triangles) : 1.0;
  for (int a = 0; a < 3; ++a) frame.centre[a] = ToFloat(corners.sum[a] / n);
  double largest = 0.0;
  for (const MeshVertex& v : frame.triangles) {
    const double dx = double{v.x} - frame.centre[0];
    const double dy = double{v.y} - frame.centre[1];
    const double dz = double{v.z} - frame.centre[2];
    const double squared = dx * dx + dy * dy + dz * dz;
    if (squared > largest) largest = squared;
  }
  frame.radius = RoundedUp(std::sqrt(largest));
}

struct Unpacker {
  const MeshObject& mesh;
  const ColourEntry (&entries)[kMaxColourEntries];

  int32_t pairs;  // records with texture coordinates

  void Unpack(const MeshFrame& frame, int32_t k, MeshVertex& out) const {
    const PackedVertex& record = frame.packed[k];
    const Vec3 p = RecordPosition(frame, k);
    out.x = p.x;
    out.y = p.y;
    out.z = p.z;
    const float* normal = kVertexNormalsByByte[record.normalIndex];
    out.nx = normal[0];
    out.ny = normal[1];
    out.nz = normal[2];
    // Records beyond the texture table (a damaged file) take u = v = 0.
    const bool paired = k < pairs;
    out.u = paired ? mesh.texU.items[k] : 0.0f;
    out.v = paired ? -mesh.texV.items[k] : 0.0f;
    out.lightR = out.lightG = out.lightB = 0.0f;
    CopyNormal(out.tangent, record.tangentIndex);
    CopyNormal(out.bitangent, record.bitangentIndex);
    const ColourEntry& e = entries[record.colourIndex];
    out.colour = e.colour;
    out.colourIndex = record.colourIndex;
    out.r = e.r;
    out.g = e.g;
    out.b = e.b;
  }

  // Each vertex is unpacked once, straight into the triangle it completes;
  // a strip's or fan's next triangle starts with copies of two corners of
  // the one before (the order ForEachTriangle gives). False, with the
  // frame empty, when its triangles cannot be had.
  bool BuildFrame(MeshFrame& frame) const {
    frame.triangles.count = 0;
    const int64_t cornerCount = CountTriangles(frame, entries) * 3;
    // Two more for the corners of a triangle left unfinished.
    if (cornerCount + 2 > INT32_MAX ||
        !ReserveExactly(frame.triangles, static_cast<int32_t>(cornerCount + 2))) {
      SetBounds(frame, CornerSum());
      return false;
    }
    MeshVertex* triangle = frame.triangles.items;
    CornerSum corners;  // the bounds come with the build, the corners still in cache
    int32_t c = 0;
    RecordKind mode = RecordKind::kList;
    int32_t parity = 0;
    for (int32_t k = 0; k < frame.packed.count; ++k) {
      const RecordKind kind = entries[frame.packed[k].colourIndex].kind;
      if (kind != RecordKind::kVertex) {
        c = 0;
        mode = kind;
        if (kind == RecordKind::kStrip) parity = 0;
        continue;
      }
      Unpack(frame, k, triangle[c]);
      if (++c < 3) continue;
      corners.Add(triangle);
      MeshVertex* next = triangle + 3;
      if (mode == RecordKind::kList) {
        c = 0;
      } else if (mode == RecordKind::kStrip) {
        next[0] = triangle[parity == 0 ? 2 : 0];
        next[1] = triangle[parity == 0 ? 1 : 2];
        parity = 1 - parity;
        c = 2;
      } else {
        next[0] = triangle[0];
        next[1] = triangle[2];
        c = 2;
      }
      triangle = next;
    }
    frame.triangles.count = static_cast<int32_t>(triangle - frame.triangles.items);
    SetBounds(frame, corners);
    return true;
  }
};

bool HasVertexColours(const GrowArray<int32_t>& colours) {
  for (int32_t colour : colours) {
    if (!IsMarkerColour(colour) && colour != 0xFFFFFF) return true;
  }
  return false;
}

}  // namespace

MeshObjectX::~MeshObjectX() { Clear(true); }

bool MeshObjectX::BuildFrameTriangles() {
  ++buildCount;
  workVertices.count = 0;
  workVerticesCopied = 0;
  if (frames.count == 0) return true;
  ColourEntry entries[kMaxColourEntries];
  MakeColourEntries(colours, entries);
  const Unpacker unpacker{*this, entries, texU.count < texV.count ? texU.count : texV.count};
  for (MeshFrame& frame : frames) {
    if (!unpacker.BuildFrame(frame)) return false;
  }
  hasVertexColours = HasVertexColours(colours) ? 1 : 0;
  return true;
}

bool MeshObjectX::PrepareWorkVertices() {
  if (workVerticesCopied) return true;
  if (frames.count == 0) {
    workVertices.count = 0;
  } else if (!CopyPlainArray(workVertices, frames[0].triangles)) {
    workVertices.count = 0;
    return false;
  }
  workVerticesCopied = 1;
  return true;
}

void MeshObjectX::Clear(bool release) {
  MeshClear(*this, release);
  workVerticesCopied = 0;
  if (release) {
    edgeLinks.Release();
    litFaces.Release();
  } else {
    edgeLinks.count = 0;
    litFaces.count = 0;
  }
  delete drawData;
  drawData = nullptr;
}

bool CopyMeshObjectX(MeshObjectX& destination, const MeshObjectX& source) {
  if (&destination == &source) return true;
  destination.Clear(false);
  bool ok = GrowFrameArray(destination.frames, source.frames.count);
  for (int32_t i = 0; ok && i < source.frames.count; ++i) {
    ok = CopyMeshFrame(destination.frames[i], source.frames[i]);
    destination.frames.count = i + 1;
  }
  ok = ok && CopyPlainArray(destination.workVertices, source.workVertices) &&
       CopyPlainArray(destination.texU, source.texU) &&
       CopyPlainArray(destination.texV, source.texV) &&
       CopyPlainArray(destination.colours, source.colours) &&
       CopyPlainArray(destination.edgeLinks, source.edgeLinks) &&
       CopyPlainArray(destination.litFaces, source.litFaces);
  if (!ok) {
    destination.Clear(false);
    return false;
  }
  destination.normalsFinal = source.normalsFinal;
  destination.hasVertexColours = source.hasVertexColours;
  destination.buildCount = source.buildCount;
  destination.workVerticesCopied = source.workVerticesCopied;
  destination.celRowScale = source.celRowScale;
  destination.textureA = source.textureA;
  destination.textureB = source.textureB;
  destination.drawData = source.drawData ? source.drawData->Clone() : nullptr;
  return true;
}

void SwapMeshObjectX(MeshObjectX& a, MeshObjectX& b) {
  SwapGrowArrays(a.frames, b.frames);
  SwapGrowArrays(a.workVertices, b.workVertices);
  SwapGrowArrays(a.texU, b.texU);
  SwapGrowArrays(a.texV, b.texV);
  SwapGrowArrays(a.colours, b.colours);
  SwapGrowArrays(a.edgeLinks, b.edgeLinks);
  SwapGrowArrays(a.litFaces, b.litFaces);
  std::swap(a.normalsFinal, b.normalsFinal);
  std::swap(a.hasVertexColours, b.hasVertexColours);
  std::swap(a.drawData, b.drawData);
  std::swap(a.buildCount, b.buildCount);
  std::swap(a.workVerticesCopied, b.workVerticesCopied);
  std::swap(a.celRowScale, b.celRowScale);
  std::swap(a.textureA, b.textureA);
  std::swap(a.textureB, b.textureB);
}

// A slot's meshes are set once per load: the storage holds what is asked.
bool ResizeMeshArray(GrowArray<MeshObjectX>& meshes, int32_t need) {
  if (need <= meshes.capacity) return true;
  const int64_t grown = need;
  MeshObjectX* fresh = new (std::nothrow) MeshObjectX[static_cast<size_t>(grown)];
  if (!fresh) return false;
  for (int32_t i = 0; i < meshes.count; ++i) SwapMeshObjectX(fresh[i], meshes.items[i]);
  delete[] meshes.items;
  meshes.items = fresh;
  meshes.capacity = static_cast<int32_t>(grown);
  return true;
}

TriangleCounts CountMeshTriangles(const MeshObject& mesh) {
  ColourEntry entries[kMaxColourEntries];
  MakeColourEntries(mesh.colours, entries);
  TriangleCounts counts;
  for (const MeshFrame& frame : mesh.frames) {
    const int64_t triangles = CountTriangles(frame, entries);
    counts.all += triangles;
    if (triangles > counts.largestFrame) counts.largestFrame = triangles;
  }
  return counts;
}

void ComputeFrameBounds(MeshObject& mesh) {
  for (MeshFrame& frame : mesh.frames) {
    CornerSum corners;
    for (int32_t i = 0; i + 2 < frame.triangles.count; i += 3) corners.Add(frame.triangles.items + i);
    SetBounds(frame, corners);
  }
}
