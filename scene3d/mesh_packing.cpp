/*
 * Packs each frame's raw records into one byte per coordinate, quantised over that frame's own
 * range, and builds the shared colour table; the texture tables come from the first frame only,
 * and the raw lists are then emptied. A second pass walks the packed records as lists, strips and
 * fans. For each shared vertex it sums face normals and texture-space tangents and bitangents,
 * then writes the nearest entry of the direction table into each record's index bytes. Packing
 * must come first, since the normal pass reads only packed records, texU, texV and colours.
 * ComputeMeshNormals ends by rebuilding the unpacked triangles through the mesh's virtual
 * BuildFrameTriangles.
 */
#include "scene3d/mesh_packing.h"

#include <cmath>

#include "scene3d/vertex_normals.h"

namespace {

// True for the list, strip and fan markers (-3..-1); such records carry no position of their own.
constexpr bool IsPrimitiveStart(int32_t colour) { return colour >= kFanMarker && colour <= kListMarker; }

// ---- packing ----

struct AxisRange {
  float low[3] = {};
  float high[3] = {};
};

// Over the records that are vertices, finite coordinates only.
AxisRange RawRange(const MeshFrame& frame) {
  AxisRange range;
  // An axis with no finite coordinate keeps low = high = 0, which PackFrame turns into scale 1 and
  // offset 0.
  bool seen[3] = {};
  for (const MeshVertex& record : frame.raw) {
    if (IsPrimitiveStart(record.colour)) continue;
    const float value[3] = {record.x, record.y, record.z};
    for (int a = 0; a < 3; ++a) {
      if (!std::isfinite(value[a])) continue;
      if (!seen[a] || value[a] < range.low[a]) range.low[a] = value[a];
      if (!seen[a] || value[a] > range.high[a]) range.high[a] = value[a];
      seen[a] = true;
    }
  }
  return range;
}

// Truncates toward zero and clamps to 0..255; a non-finite coordinate gives byte 0.
uint8_t QuantisedByte(float coordinate, float scale, float offset) {
  if (!std::isfinite(coordinate)) return 0;
  const float q = coordinate / scale + offset;
  if (!(q > 0.0f)) return 0;  // NaN and infinities of any sign land here or below
  if (q >= 255.0f) return 255;
  return static_cast<uint8_t>(q);
}

// The colour's table position, appended when new; -1 past 256 entries. The
// table grows by one entry at a time: it holds its colours and no more, as
// a model's count takes it (a text triangle would otherwise keep 512).
int32_t ColourSlot(GrowArray<int32_t>& colours, int32_t colour, int32_t& lastSlot) {
  // lastSlot caches the previous hit, so a run of records in one colour skips the linear search.
  if (lastSlot >= 0 && colours[lastSlot] == colour) return lastSlot;
  for (int32_t i = 0; i < colours.count; ++i) {
    if (colours[i] == colour) return lastSlot = i;
  }
  if (colours.count >= kMaxColourEntries || !ReserveExactly(colours, colours.count + 1)) return -1;
  colours.items[colours.count++] = colour;
  return lastSlot = colours.count - 1;
}

bool PackFrame(MeshObject& mesh, MeshFrame& frame, bool first) {
  frame.packed.count = 0;
  const AxisRange range = RawRange(frame);
  // byte = coordinate / scale + offset = (coordinate - low) / scale. Example: low 2 and high 53
  // give scale 0.2 and offset -10, so coordinate 12 packs to byte 50 and unpacks as (50 + 10) *
  // 0.2 = 12.
  for (int a = 0; a < 3; ++a) {
    const float span = range.high[a] - range.low[a];
    // A span past the float range is taken in double, so the scale stays finite.
    float scale = std::isfinite(span)
                      ? span / 255.0f
                      : static_cast<float>((double{range.high[a]} - double{range.low[a]}) / 255.0);
    // A flat axis would divide by zero; with scale 1 each of its coordinates packs to byte 0 and
    // unpacks to low.
    if (scale == 0.0f) scale = 1.0f;
    frame.scale[a] = scale;
    frame.offset[a] = -range.low[a] / scale;
  }
  const int32_t n = frame.raw.count;
  if (!ReserveExactly(frame.packed, n)) return false;
  // Texture coordinates belong to record numbers, so only the first frame writes them and later
  // frames read them by k.
  if (first && (!ReserveExactly(mesh.texU, n) || !ReserveExactly(mesh.texV, n))) return false;
  PackedVertex previous{};
  int32_t lastSlot = -1;
  for (const MeshVertex& record : frame.raw) {
    const int32_t slot = ColourSlot(mesh.colours, record.colour, lastSlot);
    // A 257th distinct colour fails the whole pack, leaving this frame's packed list partial and
    // its raw list kept.
    if (slot < 0) return false;
    PackedVertex packed = previous;  // a marker's bytes carry no meaning
    if (!IsPrimitiveStart(record.colour)) {
      packed.normalIndex = static_cast<uint8_t>(NearestNormalIndex({record.nx, record.ny, record.nz}));
      packed.x = QuantisedByte(record.x, frame.scale[0], frame.offset[0]);
      packed.y = QuantisedByte(record.y, frame.scale[1], frame.offset[1]);
      packed.z = QuantisedByte(record.z, frame.scale[2], frame.offset[2]);
    }
    // 0 is the 'not computed' value that ComputeMeshNormals tests on the first record.
    packed.tangentIndex = 0;
    packed.bitangentIndex = 0;
    packed.colourIndex = static_cast<uint8_t>(slot);
    if (first) {
      mesh.texU.items[mesh.texU.count++] = record.u;
      mesh.texV.items[mesh.texV.count++] = record.v;
    }
    frame.packed.items[frame.packed.count++] = packed;
    previous = packed;
  }
  // From here on the frame's lists come from the packed records only.
  frame.raw.count = 0;
  return true;
}

// ---- normals ----

struct SharedVertex {
  int32_t key;
  Vec3 normal;
  Vec3 tangent;
  Vec3 bitangent;
};

// The shared vertices of one frame. Flat mode keys by record number, so
// every vertex record has its own; smooth mode by packed position, found
// through a hash table (keys are unique, so any search finds the one entry).
class SharedVertices {
 public:
  // Each vertex record calls Find at most once and Add writes without growing, so records bounds
  // the entries. The hash table is a power of two of at least twice the records (16 at least), at
  // most half full, so probing always meets a free slot.
  bool Start(int32_t records, bool smooth) {
    entries_.count = 0;
    smooth_ = smooth;
    if (!ReserveExactly(entries_, records > 0 ? records : 1)) return false;
    if (!smooth) return true;
    int32_t size = 16;
    while (size < records * 2 && size < (1 << 30)) size *= 2;
    if (!ReserveExactly(hash_, size)) return false;
    hash_.count = size;
    for (int32_t& slot : hash_) slot = -1;
    return true;
  }

  int32_t Find(int32_t key) {
    // Flat mode never shares: every call makes a new entry.
    if (!smooth_) return Add(key);
    const uint32_t mask = static_cast<uint32_t>(hash_.count - 1);
    // Linear probing from a multiplied hash; the mask works because the size is a power of two.
    for (uint32_t h = (static_cast<uint32_t>(key) * 2654435761u) & mask;; h = (h + 1) & mask) {
      int32_t& slot = hash_[static_cast<int32_t>(h)];
      if (slot < 0) return slot = Add(key);
      if (entries_[slot].key == key) return slot;
    }
  }

  SharedVertex& operator[](int32_t i) { return entries_[i]; }
  int32_t Count() const { return entries_.count; }

 private:
  int32_t Add(int32_t key) {
    entries_.items[entries_.count] = SharedVertex{key, {}, {}, {}};
    return entries_.count++;
  }

  GrowArray<SharedVertex> entries_{128, 512};
  GrowArray<int32_t> hash_{128, 512};
  bool smooth_ = false;
};

struct Corner {
  Vec3 position;
  float u, v;
  int32_t shared;
};

enum class Mode { kList, kStrip, kFan };

class NormalPass {
 public:
  NormalPass(MeshObject& mesh, bool normals, bool smooth, bool tangents)
      : mesh_(mesh), normals_(normals), smooth_(smooth), tangents_(tangents) {}

  bool Run() {
    for (MeshFrame& frame : mesh_.frames) {
      if (!RunFrame(frame)) return false;
    }
    return true;
  }

 private:
  int32_t ColourOf(uint8_t index) const {
    return index < mesh_.colours.count ? mesh_.colours[index] : 0xFFFFFF;
  }

  // The unnormalised cross product weights each triangle by its area. Its direction fixes the side
  // the normal faces, and flipped turns it for a strip's alternate triangles.
  void Triangle(Corner (&corner)[3], bool flipped) {
    const Vec3 p0 = corner[0].position;
    const Vec3 e1 = corner[1].position - p0;
    const Vec3 e2 = corner[2].position - p0;
    if (normals_) {
      Vec3 n = Cross(e2, e1);
      if (flipped) n = -n;
      for (const Corner& c : corner) shared_[c.shared].normal = shared_[c.shared].normal + n;
    }
    if (tangents_) {
      const float du1 = corner[1].u - corner[0].u;
      const float dv1 = corner[1].v - corner[0].v;
      const float du2 = corner[2].u - corner[0].u;
      const float dv2 = corner[2].v - corner[0].v;
      const float det = du1 * dv2 - dv1 * du2;
      // A degenerate mapping gives no direction of its own; it adds nothing.
      if (std::fabs(det) > 1e-5f) {
        // Solves e1 = du1*T + dv1*B and e2 = du2*T + dv2*B for T and B by Cramer's rule.
        const Vec3 t = (dv2 * e1 - dv1 * e2) * (1.0f / det);
        const Vec3 b = (du1 * e2 - du2 * e1) * (1.0f / det);
        for (const Corner& c : corner) {
          shared_[c.shared].tangent = shared_[c.shared].tangent + t;
          shared_[c.shared].bitangent = shared_[c.shared].bitangent + b;
        }
      }
    }
  }

  bool RunFrame(MeshFrame& frame) {
    const int32_t n = frame.packed.count;
    if (!shared_.Start(n, smooth_) || !ReserveExactly(recordShared_, n > 0 ? n : 1)) return false;
    Corner corner[3] = {};
    int32_t c = 0;
    int32_t parity = 0;
    for (int32_t k = 0; k < n; ++k) {
      const PackedVertex& record = frame.packed[k];
      const int32_t colour = ColourOf(record.colourIndex);
      if (IsMarkerColour(colour)) {
        mode_ = colour == kListMarker ? Mode::kList : colour == kStripMarker ? Mode::kStrip : Mode::kFan;
        c = 0;
        parity = 0;
        recordShared_[k] = -1;  // takes the frame's first shared vertex
        continue;
      }
      Corner& here = corner[c];
      // The same unpacking as drawing uses: v is negated, and records beyond the texture tables
      // take 0.
      here.position = {(record.x - frame.offset[0]) * frame.scale[0],
                       (record.y - frame.offset[1]) * frame.scale[1],
                       (record.z - frame.offset[2]) * frame.scale[2]};
      here.u = k < mesh_.texU.count ? mesh_.texU[k] : 0.0f;
      here.v = k < mesh_.texV.count ? -mesh_.texV[k] : 0.0f;
      // Smooth keys are the three position bytes, so records at one packed point share one summed
      // normal, even across primitives.
      const int32_t key = smooth_ ? (record.x | record.y << 8 | record.z << 16) : k;
      here.shared = recordShared_[k] = shared_.Find(key);
      if (++c < 3) continue;
      // For strip records a b c d: at c, parity becomes 1 and abc stays as is; at d it becomes 0
      // and bcd is flipped. A list resets c and parity, so every third vertex starts afresh.
      parity ^= 1;
      c = 2;
      if (mode_ == Mode::kList) {
        c = 0;
        parity = 0;
      }
      Triangle(corner, mode_ == Mode::kStrip && parity == 0);
      // The last two corners move down so the next vertex completes a triangle with them; for a
      // list c is 0 and they are overwritten.
      corner[0] = corner[1];
      corner[1] = corner[2];
    }
    StoreIndices(frame);
    return true;
  }

  // Each shared vertex's sums become table indices once, then are copied to every record using it;
  // a marker record takes shared vertex 0's indices. Without the index buffer the records keep
  // their old indices.
  void StoreIndices(MeshFrame& frame) {
    const int32_t count = shared_.Count();
    if (count == 0) return;  // only markers: nothing to give them
    if (!ReserveExactly(indices_, count * 3)) return;
    for (int32_t s = 0; s < count; ++s) {
      const SharedVertex& v = shared_[s];
      indices_[3 * s] = normals_ ? static_cast<uint8_t>(NearestNormalIndex(v.normal)) : 0;
      indices_[3 * s + 1] = tangents_ ? static_cast<uint8_t>(NearestNormalIndex(v.tangent)) : 0;
      indices_[3 * s + 2] = tangents_ ? static_cast<uint8_t>(NearestNormalIndex(v.bitangent)) : 0;
    }
    for (int32_t k = 0; k < frame.packed.count; ++k) {
      const int32_t s = recordShared_[k] < 0 ? 0 : recordShared_[k];
      PackedVertex& record = frame.packed[k];
      if (normals_) record.normalIndex = indices_[3 * s];
      if (tangents_) {
        record.tangentIndex = indices_[3 * s + 1];
        record.bitangentIndex = indices_[3 * s + 2];
      }
    }
  }

  MeshObject& mesh_;
  bool normals_;
  bool smooth_;
  bool tangents_;
  Mode mode_ = Mode::kList;  // not reset between frames
  SharedVertices shared_;
  GrowArray<int32_t> recordShared_{128, 512};
  GrowArray<uint8_t> indices_{128, 512};
};

}  // namespace

// For unit v, Dot(v, v - n) equals 1 - v·n, so the smallest value picks the largest v·n. With <= a
// tie goes to the later entry, and an exact 0 stops the search.
int32_t NearestNormalIndex(Vec3 v) {
  v = Normalised(v);
  float best = 10000.0f;
  int32_t index = 0;
  for (int32_t i = 0; i < kVertexNormalCount; ++i) {
    const float m = std::fabs(Dot(v, v - ToVec3(kVertexNormals[i])));
    if (m <= best) {
      best = m;
      index = i;
      if (m == 0.0f) break;
    }
  }
  return index;
}

// Releasing texU and texV lets the first frame refill them from empty. On failure, the earlier
// frames stay packed and the rest stay raw. normalsFinal returns to 0 so normals are computed
// again for the new records.
bool PackMeshVertices(MeshObject& mesh) {
  mesh.texU.Release();
  mesh.texV.Release();
  for (int32_t f = 0; f < mesh.frames.count; ++f) {
    if (!PackFrame(mesh, mesh.frames[f], f == 0)) return false;
  }
  mesh.normalsFinal = 0;
  return true;
}

// Any pass sets normalsFinal to 1, so later calls compute tangents only. They do so only while
// frame 0's first record still has both tangent indices at 0. BuildFrameTriangles then unpacks the
// new indices into every frame's triangles.
void ComputeMeshNormals(MeshObject& mesh, bool normals, bool smooth, bool tangents) {
  if (mesh.frames.count == 0 || mesh.frames[0].packed.count == 0) return;
  if (mesh.normalsFinal == 1) normals = false;
  const PackedVertex& first = mesh.frames[0].packed[0];
  if (first.tangentIndex != 0 || first.bitangentIndex != 0) tangents = false;
  if (!normals && !tangents) return;
  mesh.normalsFinal = 1;
  NormalPass pass(mesh, normals, smooth, tangents);
  pass.Run();
  mesh.BuildFrameTriangles();
}
