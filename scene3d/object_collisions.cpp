// Objects against boxes, spheres, rays and cones, placed by the current
// transform level: the shape is carried into the mesh's space, the frame's
// bounding sphere rejects first, then triangle by triangle.
#include <cmath>

#include "scene3d/collision_geometry.h"
#include "scene3d/rigid_inverse.h"
#include "scene3d/zuvazede3z.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

using Carrier = RigidInverse;

// The frame the tests visit: one the mesh has, with at least a triangle.
const MeshFrame* HitFrame(const MeshObjectX& mesh, int32_t frame) {
  if (frame < 0 || frame >= mesh.frames.count) return nullptr;
  const MeshFrame& f = mesh.frames[frame];
  return f.triangles.count > 2 ? &f : nullptr;
}

struct TriangleCorners {
  Vec3 v[3];
  explicit TriangleCorners(const MeshVertex* t)
      : v{{t[0].x, t[0].y, t[0].z}, {t[1].x, t[1].y, t[1].z}, {t[2].x, t[2].y, t[2].z}} {}
};

int32_t TriangleCount(const MeshFrame& frame) { return frame.triangles.count / 3; }

bool BoxHits(const MeshObjectX& mesh, int32_t frame, const Carrier& w, Vec3 centre, const Vec3 (&a)[3]) {
  const MeshFrame* f = HitFrame(mesh, frame);
  if (!f) return false;
  const Vec3 c = w.Point(centre);
  const Vec3 axes[3] = {w.Point(centre + a[0]) - c, w.Point(centre + a[1]) - c, w.Point(centre + a[2]) - c};
  // The box reaches no farther from its centre than its half-axes together.
  const double reach = double{f->radius} + std::sqrt(LengthSquared(axes[0])) +
                       std::sqrt(LengthSquared(axes[1])) + std::sqrt(LengthSquared(axes[2]));
  const Vec3 apart = c - ToVec3(f->centre);
  if (reach * reach < LengthSquared(apart)) return false;
  const MeshVertex* t = f->triangles.items;
  for (int32_t i = 0; i < TriangleCount(*f); ++i, t += 3) {
    const TriangleCorners tri(t);
    if (TriangleHitsBox(c, axes[0], axes[1], axes[2], tri.v[0], tri.v[1], tri.v[2])) return true;
  }
  return false;
}

bool SphereHits(const MeshObjectX& mesh, int32_t frame, const Carrier& w, float radius, Vec3 centre) {
  const MeshFrame* f = HitFrame(mesh, frame);
  if (!f) return false;
  const Vec3 c = w.Point(centre);
  const float reach = radius + f->radius;
  if (reach * reach < LengthSquared(c - ToVec3(f->centre))) return false;
  const MeshVertex& first = f->triangles[0];
  if (radius * radius >= LengthSquared(c - Vec3{first.x, first.y, first.z})) return true;
  const MeshVertex* t = f->triangles.items;
  for (int32_t i = 0; i < TriangleCount(*f); ++i, t += 3) {
    const TriangleCorners tri(t);
    if (SphereHitsTriangle(tri.v, c, 3, radius)) return true;
  }
  return false;
}

// The smallest positive distance, else the negative one nearest 0.
struct NearestHit {
  float front = 0.0f;
  float behind = 0.0f;

  void Take(float t) {
    if (t > 0.0f && (front == 0.0f || t < front)) front = t;
    if (t < 0.0f && (behind == 0.0f || t > behind)) behind = t;
  }
  float Result() const { return front > 0.0f ? front : behind; }
};

float RayDistance(const MeshObjectX& mesh, int32_t frame, const Carrier& w, Vec3 start, Vec3 direction) {
  const MeshFrame* f = HitFrame(mesh, frame);
  if (!f) return 0.0f;
  const Vec3 unit = Normalised(direction);
  const Vec3 s = w.Point(start);
  const Vec3 p = w.Point(start + unit);
  NearestHit nearest;
  const MeshVertex* t = f->triangles.items;
  for (int32_t i = 0; i < TriangleCount(*f); ++i, t += 3) {
    const TriangleCorners tri(t);
    nearest.Take(RayHitsTriangle(tri.v, s, p));
  }
  return nearest.Result();
}

// Whether the sphere (centre, radius) may reach into the one-sided cone of
// apex v, unit axis u and half-angle phi (cosine cosPhi >= 0): its distance
// from the cone, measured in the plane of the axis and the centre, is not
// more than the radius.
bool SphereNearCone(Vec3 centre, float radius, Vec3 v, Vec3 u, double cosPhi) {
  const Vec3 w = centre - v;
  const double along = Dot(u, w);
  const double across = std::sqrt(std::fmax(0.0, double{LengthSquared(w)} - along * along));
  const double sinPhi = std::sqrt(std::fmax(0.0, 1.0 - cosPhi * cosPhi));
  const double distance = along * cosPhi + across * sinPhi < 0.0
                              ? std::sqrt(double{LengthSquared(w)})  // nearest the apex
                              : across * cosPhi - along * sinPhi;
  // Float rounding in the frame's bounds must not reject a touch.
  const double slack = 1e-5 * (double{radius} + std::sqrt(double{LengthSquared(w)}));
  return distance <= double{radius} + slack;
}

float ConeHits(const MeshObjectX& mesh, int32_t frame, const Carrier& w, Vec3 apex, Vec3 direction,
               float halfAngle) {
  const MeshFrame* f = HitFrame(mesh, frame);
  if (!f) return 0.0f;
  const float cosine = static_cast<float>(std::cos(double{halfAngle * kDegreesToRadians}));
  const Vec3 unit = Normalised(direction);
  const Vec3 v = w.Point(apex);
  const Vec3 u = Normalised(w.Point(apex + unit) - v);
  if (LengthSquared(u) <= kNormaliseThreshold) return 0.0f;  // no axis, no cone
  if (!SphereNearCone(ToVec3(f->centre), f->radius, v, u, std::fabs(double{cosine}))) return 0.0f;
  const MeshVertex* t = f->triangles.items;
  for (int32_t i = 0; i < TriangleCount(*f); ++i, t += 3) {
    const TriangleCorners tri(t);
    if (ConeHitsTriangle(u, v, cosine, tri.v)) return 1.0f;
  }
  return 0.0f;
}

}  // namespace

bool Zuvazede3Z::MeshHitsBox(const MeshObjectX& mesh, int32_t frame, Vec3 centre, Vec3 a1, Vec3 a2, Vec3 a3) {
  ComposeObjectMatrix();
  return BoxHits(mesh, frame, Carrier(levels[currentLevel].matrix), centre, {a1, a2, a3});
}

bool Zuvazede3Z::ObjectHitsBox(int32_t n, int32_t frame, Vec3 centre, Vec3 a1, Vec3 a2, Vec3 a3) {
  if (!IsObjectNumber(n)) return false;
  ComposeObjectMatrix();
  const Carrier w(levels[currentLevel].matrix);
  for (const MeshObjectX& mesh : slots[n].meshes) {
    if (BoxHits(mesh, frame, w, centre, {a1, a2, a3})) return true;
  }
  return false;
}

bool Zuvazede3Z::MeshHitsSphere(const MeshObjectX& mesh, int32_t frame, float radius, Vec3 centre) {
  ComposeObjectMatrix();
  return SphereHits(mesh, frame, Carrier(levels[currentLevel].matrix), radius, centre);
}

bool Zuvazede3Z::ObjectHitsSphere(int32_t n, int32_t frame, float radius, Vec3 centre) {
  if (!IsObjectNumber(n)) return false;
  ComposeObjectMatrix();
  const Carrier w(levels[currentLevel].matrix);
  for (const MeshObjectX& mesh : slots[n].meshes) {
    if (SphereHits(mesh, frame, w, radius, centre)) return true;
  }
  return false;
}

float Zuvazede3Z::MeshRayDistance(const MeshObjectX& mesh, int32_t frame, Vec3 start, Vec3 direction) {
  ComposeObjectMatrix();
  return RayDistance(mesh, frame, Carrier(levels[currentLevel].matrix), start, direction);
}

float Zuvazede3Z::ObjectRayDistance(int32_t n, int32_t frame, Vec3 start, Vec3 direction) {
  if (!IsObjectNumber(n)) return 0.0f;
  ComposeObjectMatrix();
  const Carrier w(levels[currentLevel].matrix);
  NearestHit nearest;
  for (const MeshObjectX& mesh : slots[n].meshes) nearest.Take(RayDistance(mesh, frame, w, start, direction));
  return nearest.Result();
}

float Zuvazede3Z::MeshHitsCone(const MeshObjectX& mesh, int32_t frame, Vec3 apex, Vec3 direction,
                               float halfAngle) {
  ComposeObjectMatrix();
  return ConeHits(mesh, frame, Carrier(levels[currentLevel].matrix), apex, direction, halfAngle);
}

float Zuvazede3Z::ObjectHitsCone(int32_t n, int32_t frame, Vec3 apex, Vec3 direction, float halfAngle) {
  if (!IsObjectNumber(n)) return 0.0f;
  ComposeObjectMatrix();
  const Carrier w(levels[currentLevel].matrix);
  for (const MeshObjectX& mesh : slots[n].meshes) {
    if (ConeHits(mesh, frame, w, apex, direction, halfAngle) != 0.0f) return 1.0f;
  }
  return 0.0f;
}
