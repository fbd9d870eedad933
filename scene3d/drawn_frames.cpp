/*
 * Works out what one draw of a mesh shows: which two frames are blended and with what weight,
 * whether the frustum culls the draw, and the working vertices filled from those frames.
 * ChooseDrawnFrames produces the DrawnFrames that DrawIsCulled and RefreshWorkVertices both read,
 * so it runs before them. Culling moves each frustum plane into the mesh's own space through the
 * object matrix and tests the frames' bounding spheres there.
 */
#include "scene3d/drawn_frames.h"

#include <cmath>


namespace {

// Clamps a frame position into 0..frameCount-1, so with one frame every position gives 0.
int32_t HeldToFrames(int64_t frame, int32_t frameCount) {
  if (frame < 0) return 0;
  if (frame > frameCount - 1) return frameCount - 1;
  return static_cast<int32_t>(frame);
}

// Looks only at the upper-left 3x3 block (indices 0-2, 4-6, 8-10 when the matrix is stored as
// columns of four), ignoring translation and the bottom row.
bool IsIdentityBlock(const float* m) {
  return m[0] == 1.0f && m[1] == 0.0f && m[2] == 0.0f && m[4] == 0.0f && m[5] == 1.0f &&
         m[6] == 0.0f && m[8] == 0.0f && m[9] == 0.0f && m[10] == 1.0f;
}

float ColumnLength(const float* m, int c) {
  return std::sqrt(m[4 * c] * m[4 * c] + m[4 * c + 1] * m[4 * c + 1] + m[4 * c + 2] * m[4 * c + 2]);
}

// A frustum plane carried back through the object matrix into the mesh's
// own space. Drawing clips the homogeneous point m (p, 1) before it divides
// by w, and which side of the plane that point lies on is linear in p: a
// plane in the mesh's space, whatever w does.
struct ObjectPlane {
  double normal[3];
  double offset;
  double length;  // of the normal
};

// Each output is the plane row times one column of m, summed in double. With m the identity, the
// plane comes back unchanged.
ObjectPlane CarriedBack(const float* plane, const float* m) {
  double column[4];
  for (int c = 0; c < 4; ++c) {
    const float* col = m + 4 * c;
    column[c] = double{plane[0]} * col[0] + double{plane[1]} * col[1] + double{plane[2]} * col[2] +
                double{plane[3]} * col[3];
  }
  return {{column[0], column[1], column[2]},
          column[3],
          std::sqrt(column[0] * column[0] + column[1] * column[1] + column[2] * column[2])};
}

// NaN anywhere answers false: not culled.
bool Outside(const ObjectPlane& p, const MeshFrame& frame) {
  const float* c = frame.centre;
  // The normal is not unit length, so the radius is scaled by its length instead of dividing the
  // plane. For example, normal (0,0,2), offset 0, radius 1 and centre z = -1 give -2 <= -2, which
  // is culled: a sphere that only touches the plane counts as outside.
  return p.normal[0] * c[0] + p.normal[1] * c[1] + p.normal[2] * c[2] + p.offset <= -(frame.radius * p.length);
}

}  // namespace

DrawnFrames ChooseDrawnFrames(int32_t frameCount, int32_t a, int32_t b, float weight, bool interpolate) {
  int64_t from = a;
  int64_t to = b;
  if (interpolate) {
    if (std::isnan(weight)) weight = 0.0f;
    // For example, 1.25 becomes 0.25 and -0.25 becomes 0.25, while exactly 1 is kept.
    if (weight > 1.0f || weight < 0.0f) weight = std::fabs(std::fmod(weight, 1.0f));
    if (a == b) {
      weight = 0.0f;
    } else {
      // Between a and b, so within 32 bits; taken in double so b - a cannot wrap.
      const double p = a + double{weight} * (static_cast<double>(b) - static_cast<double>(a));
      const double whole = std::trunc(p);
      const int64_t m = static_cast<int64_t>(whole);
      const float f = static_cast<float>(p - whole);
      // For a=2, b=5, weight 0.5: p=3.5, so from=4, to=3, weight 0.5, and 4 + 0.5(3-4) = 3.5. For
      // a=5, b=2: from=3, to=4, weight 0.5, also 3.5. When p is a whole number, the a<b case gives
      // weight 1, which shows frame m.
      from = a < b ? m + 1 : m;
      to = a < b ? m : m + 1;
      weight = a < b ? 1.0f - f : f;
    }
  }
  // Clamping can leave from equal to to while the weight stays nonzero.
  return {HeldToFrames(from, frameCount), HeldToFrames(to, frameCount), weight};
}

float MeanAxisScale(const float* m) {
  if (IsIdentityBlock(m)) return 1.0f;
  return (ColumnLength(m, 0) + ColumnLength(m, 1) + ColumnLength(m, 2)) / 3.0f;
}

bool DrawIsCulled(const MeshObjectX& mesh, const DrawnFrames& frames, const float* m,
                  const float planes[kFrustumPlaneCount][4]) {
  const float w = frames.weight;
  const bool single = w == 0.0f;
  // A weight outside (0, 1], NaN included, extrapolates past both spheres, so the draw is not
  // culled.
  if (!single && !(w > 0.0f && w <= 1.0f)) return false;
  const MeshFrame& from = mesh.frames[frames.from];
  const MeshFrame& to = mesh.frames[frames.to];
  for (int p = 0; p < kFrustumPlaneCount; ++p) {
    const ObjectPlane plane = CarriedBack(planes[p], m);
    if (Outside(plane, from) && (single || Outside(plane, to))) return true;
  }
  return false;
}

void RefreshWorkVertices(MeshObjectX& mesh, const DrawnFrames& frames, float offsetU, float offsetV) {
  const GrowArray<MeshVertex>& from = mesh.frames[frames.from].triangles;
  const GrowArray<MeshVertex>& to = mesh.frames[frames.to].triangles;
  MeshVertex* work = mesh.workVertices.items;
  // Only vertices that both the work list and the from frame hold are written; a blend also limits
  // the count to the to frame's vertices.
  int32_t count = mesh.workVertices.count < from.count ? mesh.workVertices.count : from.count;
  const float w = frames.weight;
  if (w == 0.0f) {
    for (int32_t i = 0; i < count; ++i) {
      work[i] = from.items[i];
      work[i].u += offsetU;
      work[i].v += offsetV;
    }
    return;
  }
  if (to.count < count) count = to.count;
  for (int32_t i = 0; i < count; ++i) {
    const MeshVertex& f = from.items[i];
    const MeshVertex& t = to.items[i];
    MeshVertex& v = work[i];
    v.x = f.x + w * (t.x - f.x);
    v.y = f.y + w * (t.y - f.y);
    v.z = f.z + w * (t.z - f.z);
    v.nx = f.nx + w * (t.nx - f.nx);
    v.ny = f.ny + w * (t.ny - f.ny);
    v.nz = f.nz + w * (t.nz - f.nz);
    // Texture coordinates are not blended: they always come from the from frame.
    v.u = f.u + offsetU;
    v.v = f.v + offsetV;
  }
}
