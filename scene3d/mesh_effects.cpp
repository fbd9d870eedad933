#include "scene3d/mesh_effects.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

constexpr float kSamePoint = 0.00001f;

Vec3 PositionOf(const MeshVertex& v) { return {v.x, v.y, v.z}; }

// Frame 0's records as positions, decoded as the triangles were.
float DecodedCoordinate(const MeshFrame& frame, int axis, uint8_t byte) {
  return (static_cast<float>(byte) - frame.offset[axis]) * frame.scale[axis];
}

bool SamePoint(float a, float b) { return std::fabs(a - b) < kSamePoint; }

// The first packed record of the frame at the corner's position, -1 for none.
int32_t FirstRecordAtByScan(const MeshFrame& frame, Vec3 p) {
  for (int32_t k = 0; k < frame.packed.count; ++k) {
    const PackedVertex& r = frame.packed[k];
    if (SamePoint(DecodedCoordinate(frame, 0, r.x), p.x) && SamePoint(DecodedCoordinate(frame, 1, r.y), p.y) &&
        SamePoint(DecodedCoordinate(frame, 2, r.z), p.z)) {
      return k;
    }
  }
  return -1;
}

// Edge e of triangle t: its two corner ids, lower first, as one key.
int64_t EdgeKey(const int32_t* ids, int32_t t, int32_t e) {
  const int32_t a = ids[3 * t + e];
  const int32_t b = ids[3 * t + (e + 1) % 3];
  const int64_t low = a < b ? a : b;
  const int64_t high = a < b ? b : a;
  return (low + 1) << 32 | (high + 1);  // ids are -1 or more
}

bool StartLinks(MeshObjectX& mesh, int32_t triangles) {
  mesh.edgeLinks.count = 0;
  if (!ReserveExactly(mesh.edgeLinks, 3 * triangles)) return false;
  for (int32_t i = 0; i < 3 * triangles; ++i) mesh.edgeLinks.items[i] = {-1, 0};
  mesh.edgeLinks.count = 3 * triangles;
  return true;
}

// Positions decoded from one axis's bytes, in order of value, for finding
// every byte whose position lies within reach of a coordinate.
class AxisValues {
 public:
  void Fill(const MeshFrame& frame, int axis) {
    count_ = 0;
    for (int b = 0; b < 256; ++b) {
      const float v = DecodedCoordinate(frame, axis, static_cast<uint8_t>(b));
      if (!std::isnan(v)) entries_[count_++] = {v, static_cast<uint8_t>(b)};
    }
    std::sort(entries_, entries_ + count_, [](const Entry& a, const Entry& b) { return a.value < b.value; });
  }
  // The bytes whose position is within reach of x, into out; their number.
  int32_t Near(float x, uint8_t (&out)[256]) const {
    const Entry* first = std::lower_bound(entries_, entries_ + count_, x,
                                          [](const Entry& e, float v) { return e.value < v; });
    int32_t n = 0;
    for (const Entry* e = first; e < entries_ + count_ && SamePoint(e->value, x); ++e) out[n++] = e->byte;
    for (const Entry* e = first; e > entries_ && SamePoint(e[-1].value, x); --e) out[n++] = e[-1].byte;
    return n;
  }

 private:
  struct Entry {
    float value;
    uint8_t byte;
  };
  Entry entries_[256];
  int32_t count_ = 0;
};

// The frame's distinct byte triples with the first record of each.
struct TripleIndex {
  int32_t key;
  int32_t first;
};

constexpr int32_t TripleKey(int32_t x, int32_t y, int32_t z) { return x | y << 8 | z << 16; }

// Corner ids by the grid of decoded byte values: the candidates of a
// corner are the byte triples near it on every axis; past a few hundred
// (a scale below the reach, huge offsets) the records are scanned instead.
class CornerIds {
 public:
  explicit CornerIds(const MeshFrame& frame) : frame_(frame) {
    for (int a = 0; a < 3; ++a) axes_[a].Fill(frame, a);
  }
  ~CornerIds() { delete[] triples_; }
  CornerIds(const CornerIds&) = delete;
  CornerIds& operator=(const CornerIds&) = delete;

  bool Index() {
    const int32_t n = frame_.packed.count;
    triples_ = new (std::nothrow) TripleIndex[n > 0 ? n : 1];
    if (!triples_) return false;
    for (int32_t k = 0; k < n; ++k) {
      const PackedVertex& r = frame_.packed[k];
      triples_[k] = {TripleKey(r.x, r.y, r.z), k};
    }
    std::stable_sort(triples_, triples_ + n, [](const TripleIndex& a, const TripleIndex& b) { return a.key < b.key; });
    // Keep the first record of each triple.
    tripleCount_ = 0;
    for (int32_t k = 0; k < n; ++k) {
      if (tripleCount_ > 0 && triples_[tripleCount_ - 1].key == triples_[k].key) continue;
      triples_[tripleCount_++] = triples_[k];
    }
    return true;
  }

  int32_t Of(Vec3 p) const {
    uint8_t near[3][256];
    const int32_t nx = axes_[0].Near(p.x, near[0]);
    const int32_t ny = axes_[1].Near(p.y, near[1]);
    const int32_t nz = axes_[2].Near(p.z, near[2]);
    if (nx == 0 || ny == 0 || nz == 0) return -1;
    if (int64_t{nx} * ny * nz > kMostCandidates) return FirstRecordAtByScan(frame_, p);
    int32_t best = -1;
    for (int32_t i = 0; i < nx; ++i) {
      for (int32_t j = 0; j < ny; ++j) {
        for (int32_t k = 0; k < nz; ++k) {
          const int32_t first = FirstOf(TripleKey(near[0][i], near[1][j], near[2][k]));
          if (first >= 0 && (best < 0 || first < best)) best = first;
        }
      }
    }
    return best;
  }

 private:
  static constexpr int64_t kMostCandidates = 512;

  int32_t FirstOf(int32_t key) const {
    TripleIndex* end = triples_ + tripleCount_;
    const TripleIndex* t =
        std::lower_bound(triples_, end, key, [](const TripleIndex& a, int32_t k) { return a.key < k; });
    return t < end && t->key == key ? t->first : -1;
  }

  const MeshFrame& frame_;
  AxisValues axes_[3];
  TripleIndex* triples_ = nullptr;
  int32_t tripleCount_ = 0;
};

struct EdgeEntry {
  int64_t key;
  int32_t slot;  // 3 x triangle + edge
};

}  // namespace

void SetDot3Lights(GrowArray<MeshVertex>& work, const GrowArray<MeshVertex>& from, Vec3 light) {
  const int32_t count = work.count < from.count ? work.count : from.count;
  for (int32_t i = 0; i < count; ++i) {
    MeshVertex& v = work.items[i];
    const MeshVertex& f = from.items[i];
    const Vec3 l = Normalised(light - PositionOf(v));
    v.lightR = 0.5f + 0.5f * Dot(ToVec3(f.tangent), l);
    v.lightG = 0.5f + 0.5f * Dot(ToVec3(f.bitangent), l);
    v.lightB = 0.5f + 0.5f * Dot(Vec3{v.nx, v.ny, v.nz}, l);
  }
}

void SetCelCoordinates(GrowArray<MeshVertex>& work, Vec3 light, float rowScale) {
  for (MeshVertex& v : work) {
    const Vec3 l = Normalised(light - PositionOf(v));
    const float u = Dot(Normalised(Vec3{v.nx, v.ny, v.nz}), l);
    v.bitangent[0] = u < 0.05f ? 0.05f : u > 0.95f ? 0.95f : u;
    v.bitangent[1] = (static_cast<float>(v.colourIndex) + 0.5f) * rowScale;
  }
}

void BuildShadowEdgesByPairs(MeshObjectX& mesh) {
  if (mesh.edgeLinks.count > 0 || mesh.frames.count == 0) return;
  const MeshFrame& frame = mesh.frames[0];
  const int32_t t = frame.triangles.count / 3;
  int32_t* ids = new (std::nothrow) int32_t[3 * static_cast<size_t>(t) + 1];
  if (!ids || !StartLinks(mesh, t)) {
    delete[] ids;
    return;
  }
  for (int32_t i = 0; i < 3 * t; ++i) ids[i] = FirstRecordAtByScan(frame, PositionOf(frame.triangles[i]));
  EdgeLink* links = mesh.edgeLinks.items;
  for (int32_t l = 0; l + 1 < t; ++l) {
    for (int32_t e = 0; e < 3; ++e) {
      if (links[3 * l + e].neighbour != -1) continue;
      const int64_t key = EdgeKey(ids, l, e);
      for (int32_t j = l + 1; j < t; ++j) {
        for (int32_t k = 0; k < 3; ++k) {
          if (EdgeKey(ids, j, k) != key) continue;
          links[3 * l + e].neighbour = j;
          links[3 * j + k].neighbour = l;
        }
      }
    }
  }
  delete[] ids;
}

// In a group of edges joining the same two points, the search over pairs
// links each edge of the group's first triangle to the group's last
// triangle, and every edge of a later triangle to the first; nothing else
// changes, since those edges are no longer free when their turn comes.
void BuildShadowEdges(MeshObjectX& mesh) {
  if (mesh.edgeLinks.count > 0 || mesh.frames.count == 0) return;
  const MeshFrame& frame = mesh.frames[0];
  const int32_t t = frame.triangles.count / 3;
  CornerIds corners(frame);
  int32_t* ids = new (std::nothrow) int32_t[3 * static_cast<size_t>(t) + 1];
  EdgeEntry* edges = new (std::nothrow) EdgeEntry[3 * static_cast<size_t>(t) + 1];
  if (!ids || !edges || !corners.Index() || !StartLinks(mesh, t)) {
    delete[] ids;
    delete[] edges;
    return;
  }
  for (int32_t i = 0; i < 3 * t; ++i) ids[i] = corners.Of(PositionOf(frame.triangles[i]));
  for (int32_t i = 0; i < 3 * t; ++i) edges[i] = {EdgeKey(ids, i / 3, i % 3), i};
  std::sort(edges, edges + 3 * t, [](const EdgeEntry& a, const EdgeEntry& b) {
    return a.key != b.key ? a.key < b.key : a.slot < b.slot;
  });
  EdgeLink* links = mesh.edgeLinks.items;
  for (int32_t start = 0, end = 0; start < 3 * t; start = end) {
    while (end < 3 * t && edges[end].key == edges[start].key) ++end;
    const int32_t first = edges[start].slot / 3;
    const int32_t last = edges[end - 1].slot / 3;
    if (last == first) continue;  // one triangle alone: nothing to link
    for (int32_t i = start; i < end; ++i) {
      const int32_t triangle = edges[i].slot / 3;
      links[edges[i].slot].neighbour = triangle == first ? last : first;
    }
  }
  delete[] ids;
  delete[] edges;
}

int32_t ShadowTriangleCount(const MeshObjectX& mesh, int32_t vertexCount) {
  const int32_t listed = vertexCount / 3;
  const int32_t linked = mesh.edgeLinks.count / 3;
  return listed < linked ? listed : linked;
}

void MarkLitFaces(MeshObjectX& mesh, const MeshVertex* triangles, int32_t vertexCount, Vec3 light) {
  const int32_t faces = vertexCount / 3;
  mesh.litFaces.count = 0;
  if (!ReserveExactly(mesh.litFaces, faces > 0 ? faces : 1)) return;
  mesh.litFaces.count = faces;
  for (int32_t f = 0; f < faces; ++f) {
    const Vec3 a = PositionOf(triangles[3 * f]);
    const Vec3 b = PositionOf(triangles[3 * f + 1]);
    const Vec3 c = PositionOf(triangles[3 * f + 2]);
    mesh.litFaces.items[f] = Dot(Cross(a - b, c - b), light) > 0.0f ? 1 : 0;
  }
  const int32_t covered = ShadowTriangleCount(mesh, vertexCount);
  for (int32_t d = 0; d < 3 * covered; ++d) {
    EdgeLink& link = mesh.edgeLinks.items[d];
    const int32_t other = link.neighbour;
    const bool openEdge = other < 0 || other >= faces || mesh.litFaces.items[other] == 0;
    link.silhouette = mesh.litFaces.items[d / 3] != 0 && openEdge ? 1 : 0;
  }
}
