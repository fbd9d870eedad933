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

// Triangles the records form: list, strip and fan each make one triangle of
// every third vertex, then (strip, fan) of every further vertex.
int64_t CountTriangles(const MeshFrame& frame, const ColourEntry (&entries)[kMaxColourEntries]) {
  int64_t triangles = 0;
  int32_t corners = 0;
  bool list = true;
  for (const PackedVertex& record : frame.packed) {
    const RecordKind kind = entries[record.colourIndex].kind;
    if (kind != RecordKind::kVertex) {
      corners = 0;
      list = kind == RecordKind::kList;
      continue;
    }
    if (++corners == 3) {
      ++triangles;
      corners = list ? 0 : 2;
    }
  }
  return triangles;
}

void CopyNormal(float* out, uint8_t index) {
  const Vec3 n = VertexNormal(index);
  out[0] = n.x;
  out[1] = n.y;
  out[2] = n.z;
}

struct Unpacker {
  const MeshObject& mesh;
  const ColourEntry (&entries)[kMaxColourEntries];

  void Unpack(const MeshFrame& frame, const PackedVertex& record, int32_t k, MeshVertex& out) const {
    out.x = (static_cast<float>(record.x) - frame.offset[0]) * frame.scale[0];
    out.y = (static_cast<float>(record.y) - frame.offset[1]) * frame.scale[1];
    out.z = (static_cast<float>(record.z) - frame.offset[2]) * frame.scale[2];
    const Vec3 n = VertexNormal(record.normalIndex);
    out.nx = n.x;
    out.ny = n.y;
    out.nz = n.z;
    // Records beyond the texture table (a damaged file) take u = v = 0.
    out.u = k < mesh.texU.count ? mesh.texU[k] : 0.0f;
    out.v = k < mesh.texV.count ? -mesh.texV[k] : 0.0f;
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

  void BuildFrame(MeshFrame& frame) const {
    frame.triangles.count = 0;
    const int64_t corners = CountTriangles(frame, entries) * 3;
    if (corners > INT32_MAX || !ReserveExactly(frame.triangles, static_cast<int32_t>(corners))) {
      return;  // no memory: the frame draws and hits nothing
    }
    MeshVertex* out = frame.triangles.items;
    MeshVertex slot[3];
    int32_t c = 0;
    RecordKind mode = RecordKind::kList;
    int32_t parity = 0;
    for (int32_t k = 0; k < frame.packed.count; ++k) {
      const PackedVertex& record = frame.packed[k];
      const RecordKind kind = entries[record.colourIndex].kind;
      if (kind != RecordKind::kVertex) {
        c = 0;
        mode = kind;
        if (kind == RecordKind::kStrip) parity = 0;
        continue;
      }
      Unpack(frame, record, k, slot[c]);
      if (++c < 3) continue;
      *out++ = slot[0];
      *out++ = slot[1];
      *out++ = slot[2];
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
    frame.triangles.count = static_cast<int32_t>(out - frame.triangles.items);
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

void MeshObjectX::BuildFrameTriangles() {
  ++buildCount;
  workVertices.count = 0;
  workVerticesCopied = 0;
  if (frames.count == 0) return;
  ColourEntry entries[kMaxColourEntries];
  MakeColourEntries(colours, entries);
  const Unpacker unpacker{*this, entries};
  for (MeshFrame& frame : frames) unpacker.BuildFrame(frame);
  hasVertexColours = HasVertexColours(colours) ? 1 : 0;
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

void ComputeFrameBounds(MeshObject& mesh) {
  for (MeshFrame& frame : mesh.frames) {
    const GrowArray<MeshVertex>& vertices = frame.triangles;
    double sum[3] = {};
    for (const MeshVertex& v : vertices) {
      sum[0] += v.x;
      sum[1] += v.y;
      sum[2] += v.z;
    }
    const double n = vertices.count > 0 ? vertices.count : 1;
    const double centre[3] = {sum[0] / n, sum[1] / n, sum[2] / n};
    double largest = 0.0;
    for (const MeshVertex& v : vertices) {
      const double dx = v.x - centre[0];
      const double dy = v.y - centre[1];
      const double dz = v.z - centre[2];
      const double squared = dx * dx + dy * dy + dz * dz;
      if (squared > largest) largest = squared;
    }
    for (int a = 0; a < 3; ++a) frame.centre[a] = ToFloat(centre[a]);
    frame.radius = largest > kNormaliseThreshold ? ToFloat(std::sqrt(largest)) : 0.0f;
  }
}
