// Objects against boxes, spheres, rays and cones, placed by the current
// transform level: the mesh is taken where it is drawn, each triangle
// carried into world space by the object matrix, so scales of any kind
// count as drawn and ray distances are in world units. The frame's placed
// bounding sphere rejects first.
#include <cmath>

#include "scene3d/collision_geometry.h"
#include "scene3d/placed_sphere.h"
#include "scene3d/zuvazede3z.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

// The frame the tests visit: one the mesh has, with at least a triangle.
const MeshFrame* HitFrame(const MeshObjectX& mesh, int32_t frame) {
  if (frame < 0 || frame >= mesh.frames.count) return nullptr;
  const MeshFrame& f = mesh.frames[frame];
  return f.triangles.count > 2 ? &f : nullptr;
}

bool IsIdentity(const float* m) {
  for (int i = 0; i < 16; ++i) {
    if (m[i] != (i % 5 == 0 ? 1.0f : 0.0f)) return false;
  }
  return true;
}

// Mesh points where the object matrix m draws them; an object drawn as it
// is stored (a world's level, say) keeps its own corners.
class Placement {
 public:
  explicit Placement(const float* m) : m_(m), stored_(IsIdentity(m)) {}
  Vec3 Point(const MeshVertex& v) const {
    const Vec3 p{v.x, v.y, v.z};
    return stored_ ? p : PlacePoint(m_, p);
  }
  PlacedSphere Bounds(const MeshFrame& frame) const { return PlaceSphere(frame.centre, frame.radius, m_); }

 private:
  const float* m_;
  bool stored_;
};

// Calls hit(world corners) for each triangle of the frame until it answers true.
template <typename Hit>
bool AnyTriangle(const MeshFrame& frame, const Placement& place, Hit hit) {
  const MeshVertex* t = frame.triangles.items;
  for (int32_t i = 0; i < frame.triangles.count / 3; ++i, t += 3) {
    const Vec3 corners[3] = {place.Point(t[0]), place.Point(t[1]), place.Point(t[2])};
    if (hit(corners)) return true;
  }
  return false;
}

bool BoxHits(const MeshObjectX& mesh, int32_t frame, const Placement& place, Vec3 centre, const Vec3 (&a)[3]) {
  const MeshFrame* f = HitFrame(mesh, frame);
  if (!f) return false;
  const PlacedSphere bounds = place.Bounds(*f);
  // The box reaches no farther from its centre than its half-axes together.
  const double reach = double{bounds.radius} + std::sqrt(LengthSquared(a[0])) + std::sqrt(LengthSquared(a[1])) +
                       std::sqrt(LengthSquared(a[2]));
  if (reach * reach < LengthSquared(centre - bounds.centre)) return false;
  return AnyTriangle(*f, place,
                     [&](const Vec3* t) { return TriangleHitsBox(centre, a[0], a[1], a[2], t[0], t[1], t[2]); });
}

bool SphereHits(const MeshObjectX& mesh, int32_t frame, const Placement& place, float radius, Vec3 centre) {
  const MeshFrame* f = HitFrame(mesh, frame);
  if (!f) return false;
  const PlacedSphere bounds = place.Bounds(*f);
  const double reach = double{radius} + bounds.radius;
  if (reach * reach < LengthSquared(centre - bounds.centre)) return false;
  if (radius * radius >= LengthSquared(centre - place.Point(f->triangles[0]))) return true;
  return AnyTriangle(*f, place, [&](const Vec3* t) { return SphereHitsTriangle(t, centre, 3, radius); });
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

// unit: the ray's direction of length 1.
float RayDistance(const MeshObjectX& mesh, int32_t frame, const Placement& place, Vec3 start, Vec3 unit) {
  const MeshFrame* f = HitFrame(mesh, frame);
  if (!f) return 0.0f;
  NearestHit nearest;
  AnyTriangle(*f, place, [&](const Vec3* t) {
    nearest.Take(RayAlongHitsTriangle(t, start, unit));
    return false;
  });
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

// unit: the cone's axis of length 1.
float ConeHits(const MeshObjectX& mesh, int32_t frame, const Placement& place, Vec3 apex, Vec3 unit,
               float cosine) {
  const MeshFrame* f = HitFrame(mesh, frame);
  if (!f) return 0.0f;
  const PlacedSphere bounds = place.Bounds(*f);
  if (!SphereNearCone(bounds.centre, bounds.radius, apex, unit, std::fabs(double{cosine}))) return 0.0f;
  const bool hit = AnyTriangle(*f, place, [&](const Vec3* t) { return ConeHitsTriangle(unit, apex, cosine, t); });
  return hit ? 1.0f : 0.0f;
}

float ConeCosine(float halfAngle) { return static_cast<float>(std::cos(double{halfAngle * kDegreesToRadians})); }

}  // namespace

bool Zuvazede3Z::MeshHitsBox(const MeshObjectX& mesh, int32_t frame, Vec3 centre, Vec3 a1, Vec3 a2, Vec3 a3) {
  ComposeObjectMatrix();
  return BoxHits(mesh, frame, Placement(levels[currentLevel].matrix), centre, {a1, a2, a3});
}

bool Zuvazede3Z::ObjectHitsBox(int32_t n, int32_t frame, Vec3 centre, Vec3 a1, Vec3 a2, Vec3 a3) {
  if (!IsObjectNumber(n)) return false;
  ComposeObjectMatrix();
  const Placement place(levels[currentLevel].matrix);
  for (const MeshObjectX& mesh : slots[n].meshes) {
    if (BoxHits(mesh, frame, place, centre, {a1, a2, a3})) return true;
  }
  return false;
}

bool Zuvazede3Z::MeshHitsSphere(const MeshObjectX& mesh, int32_t frame, float radius, Vec3 centre) {
  ComposeObjectMatrix();
  return SphereHits(mesh, frame, Placement(levels[currentLevel].matrix), radius, centre);
}

bool Zuvazede3Z::ObjectHitsSphere(int32_t n, int32_t frame, float radius, Vec3 centre) {
  if (!IsObjectNumber(n)) return false;
  ComposeObjectMatrix();
  const Placement place(levels[currentLevel].matrix);
  for (const MeshObjectX& mesh : slots[n].meshes) {
    if (SphereHits(mesh, frame, place, radius, centre)) return true;
  }
  return false;
}

float Zuvazede3Z::MeshRayDistance(const MeshObjectX& mesh, int32_t frame, Vec3 start, Vec3 direction) {
  const Vec3 unit = UnitOrZero(direction);
  if (unit == Vec3{}) return 0.0f;
  ComposeObjectMatrix();
  return RayDistance(mesh, frame, Placement(levels[currentLevel].matrix), start, unit);
}

float Zuvazede3Z::ObjectRayDistance(int32_t n, int32_t frame, Vec3 start, Vec3 direction) {
  const Vec3 unit = UnitOrZero(direction);
  if (!IsObjectNumber(n) || unit == Vec3{}) return 0.0f;
  ComposeObjectMatrix();
  const Placement place(levels[currentLevel].matrix);
  NearestHit nearest;
  for (const MeshObjectX& mesh : slots[n].meshes) nearest.Take(RayDistance(mesh, frame, place, start, unit));
  return nearest.Result();
}

float Zuvazede3Z::MeshHitsCone(const MeshObjectX& mesh, int32_t frame, Vec3 apex, Vec3 direction,
                               float halfAngle) {
  const Vec3 unit = UnitOrZero(direction);
  if (unit == Vec3{}) return 0.0f;  // no axis, no cone
  ComposeObjectMatrix();
  return ConeHits(mesh, frame, Placement(levels[currentLevel].matrix), apex, unit, ConeCosine(halfAngle));
}

float Zuvazede3Z::ObjectHitsCone(int32_t n, int32_t frame, Vec3 apex, Vec3 direction, float halfAngle) {
  const Vec3 unit = UnitOrZero(direction);
  if (!IsObjectNumber(n) || unit == Vec3{}) return 0.0f;
  ComposeObjectMatrix();
  const Placement place(levels[currentLevel].matrix);
  const float cosine = ConeCosine(halfAngle);
  for (const MeshObjectX& mesh : slots[n].meshes) {
    if (ConeHits(mesh, frame, place, apex, unit, cosine) != 0.0f) return 1.0f;
  }
  return 0.0f;
}
