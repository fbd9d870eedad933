/*
 * Low-level hit tests for segments, rays, spheres, boxes and cones against triangles or polygons.
 * The sphere and polygon tests work in float, while the box, ray and cone tests first convert to
 * the double vector D3. SegmentHitsPolygon builds on LinePlaneIntersection and
 * PointInPolygonByAngles; SphereHitsTriangle adds SphereHitsPolygonEdge; both ray entry points
 * share RayCrossing.
 */
#include "scene3d/collision_geometry.h"

#include <cmath>

#include "core/basic_number.h"

namespace {

// Lengths at or below this count as zero, so degenerate edges are skipped.
constexpr double kShortLength = 1e-8;

// Double-precision vectors for the tests whose products would lose what
// float inputs hold exactly.
struct D3 {
  double x, y, z;
};

D3 ToD3(Vec3 v) { return {v.x, v.y, v.z}; }
D3 operator+(D3 a, D3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3 operator-(D3 a, D3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3 operator*(D3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(D3 a, D3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3 Cross(D3 a, D3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// Projects the box and the triangle onto the axis: the box spans k ± r, where r sums the three
// half extents' projections, and the triangle spans low to high. A gap on either side separates
// them. A zero axis collapses both spans to 0 and so never separates.
bool AxisSeparates(D3 axis, D3 c, D3 a0, D3 a1, D3 a2, D3 t0, D3 t1, D3 t2) {
  const double r = std::fabs(Dot(a0, axis)) + std::fabs(Dot(a1, axis)) + std::fabs(Dot(a2, axis));
  const double k = Dot(c, axis);
  const double q0 = Dot(t0, axis);
  const double q1 = Dot(t1, axis);
  const double q2 = Dot(t2, axis);
  const double high = std::fmax(q0, std::fmax(q1, q2));
  const double low = std::fmin(q0, std::fmin(q1, q2));
  return high < k - r || low > k + r;
}

// The cone's test of the edge from vertex a to vertex b.
struct ConeVertex {
  D3 d;        // from the apex
  double adD;  // along the axis
  double c;    // AdD^2 - cs^2 |D|^2: not below 0 inside the double cone
  bool bit;    // on the cone's side of the apex, outside the cone
};

// Requires c2 < 0, which also rejects NaN. Which endpoints are flagged selects the bounds on c1,
// and the last check is the discriminant of the quadratic a.c + 2 c1 s + c2 s^2.
bool ConeEdgeHits(const ConeVertex& a, const ConeVertex& b, D3 e, double cs2) {
  const double adE = b.adD - a.adD;
  const double c2 = adE * adE - cs2 * Dot(e, e);
  if (!(c2 < 0.0)) return false;
  const double c1 = adE * a.adD - cs2 * Dot(e, a.d);
  bool condition;
  if (!a.bit) {
    condition = c1 <= -c2 && c2 * a.adD <= c1 * adE;
  } else if (!b.bit) {
    condition = c1 >= 0.0 && c2 * a.adD <= c1 * adE;
  } else {
    condition = c1 >= 0.0 && c1 <= -c2;
  }
  return condition && a.c * c2 <= c1 * c1;
}

}  // namespace

void LinePlaneIntersection(Vec3* out, Vec3 n, const Vec3* segment, float d) {
  const Vec3 p0 = segment[0];
  const Vec3 direction = Normalised(segment[1] - p0);
  const float s = Dot(n, direction);
  // A direction parallel to the plane never crosses it, so the first point is returned as it is.
  if (s == 0.0f) {
    *out = p0;
    return;
  }
  const float t = -(Dot(n, p0) + d) / s;
  *out = p0 + direction * t;
}

bool PointInPolygonByAngles(Vec3 p, const Vec3* vertices, int32_t n) {
  float sum = 0.0f;
  // Sums the angle each edge subtends at p; only a point inside the polygon's outline reaches a
  // full turn. An edge whose two lengths multiply to kShortLength or less adds nothing.
  for (int32_t i = 0; i < n; ++i) {
    const Vec3 a = vertices[i] - p;
    const Vec3 b = vertices[(i + 1) % n] - p;
    const float lengths = RuleLength(a) * RuleLength(b);
    if (lengths <= kShortLength) continue;
    sum += std::acos(Dot(a, b) / lengths);
  }
  return sum >= kFullTurn;
}

bool SegmentHitsPolygon(const Vec3* vertices, const Vec3* segment, int32_t n) {
  const Vec3 normal = Normalised(Cross(vertices[2] - vertices[0], vertices[1] - vertices[0]));
  const float d = -Dot(normal, vertices[0]);
  const float side0 = Dot(normal, segment[0]) + d;
  const float side1 = Dot(normal, segment[1]) + d;
  // The endpoints must lie strictly on opposite sides; an endpoint on the plane, or a NaN, gives
  // no hit.
  if (!(side0 * side1 < 0.0f)) return false;
  Vec3 crossing;
  LinePlaneIntersection(&crossing, normal, segment, d);
  return PointInPolygonByAngles(crossing, vertices, n);
}

int32_t ClassifyPointAgainstPlane(Vec3 p, Vec3 n, Vec3 q, float tolerance, float* distance) {
  const float d = Dot(n, p) - Dot(n, q);
  *distance = d;
  // A d exactly equal to the tolerance is neither on the plane nor in front of it, so it falls
  // through to behind.
  if (std::fabs(d) < tolerance) return kOnPlane;
  if (d > tolerance) return kInFrontOfPlane;
  return kBehindPlane;
}

bool SphereHitsPolygonEdge(Vec3 c, const Vec3* vertices, int32_t n, float r) {
  for (int32_t i = 0; i < n; ++i) {
    const Vec3 a = vertices[i];
    const Vec3 b = vertices[(i + 1) % n];
    const float length = std::sqrt(LengthSquared(b - a));
    Vec3 nearest = a;
    if (!(length < kShortLength)) {
      const Vec3 u = (b - a) * (1.0f / length);
      const float t = Dot(u, c - a);
      // The projection of c is clamped to the edge: t = 1 on an edge of length 2 gives the
      // midpoint.
      nearest = t <= 0.0f ? a : t >= length ? b : a + u * t;
    }
    if (std::sqrt(LengthSquared(c - nearest)) < r) return true;
  }
  return false;
}

bool SphereHitsTriangle(const Vec3* triangle, Vec3 c, int32_t n, float r) {
  const Vec3 normal = Normalised(Cross(triangle[2] - triangle[0], triangle[1] - triangle[0]));
  const float distance = Dot(normal, c) - Dot(normal, triangle[0]);
  // A centre r or farther from the plane misses. Otherwise, the centre's foot inside the triangle
  // is a hit; failing that, any edge within r is.
  if (!(std::fabs(distance) < r)) return false;
  if (PointInPolygonByAngles(c - normal * distance, triangle, n)) return true;
  return SphereHitsPolygonEdge(c, triangle, n, r);
}

bool TriangleHitsBox(Vec3 c, Vec3 a0, Vec3 a1, Vec3 a2, Vec3 t0, Vec3 t1, Vec3 t2) {
  const D3 C = ToD3(c), A[3] = {ToD3(a0), ToD3(a1), ToD3(a2)};
  const D3 T0 = ToD3(t0), T1 = ToD3(t1), T2 = ToD3(t2);
  // Thirteen candidate axes are tried: the three box axes, the triangle normal, and the nine cross
  // products of box axis with triangle edge. Any one that separates means no overlap.
  const D3 e[3] = {T1 - T0, T2 - T1, T0 - T2};
  for (const D3& axis : A) {
    if (AxisSeparates(axis, C, A[0], A[1], A[2], T0, T1, T2)) return false;
  }
  if (AxisSeparates(Cross(T1 - T0, T2 - T0), C, A[0], A[1], A[2], T0, T1, T2)) return false;
  for (const D3& a : A) {
    for (const D3& edge : e) {
      if (AxisSeparates(Cross(a, edge), C, A[0], A[1], A[2], T0, T1, T2)) return false;
    }
  }
  return true;
}

namespace {

// t with the hit at start + t direction, or 0 (RayHitsTriangle).
float RayCrossing(const Vec3* triangle, D3 start, D3 direction) {
  const D3 t0 = ToD3(triangle[0]);
  const D3 u = ToD3(triangle[1]) - t0;
  const D3 w = ToD3(triangle[2]) - t0;
  const D3 normal = Cross(u, w);
  // A zero-area triangle, a direction parallel to the plane and a miss all answer 0, so a hit at t
  // = 0 cannot be told apart.
  if (normal.x == 0.0 && normal.y == 0.0 && normal.z == 0.0) return 0.0f;
  const double s = Dot(normal, direction);
  if (s == 0.0) return 0.0f;
  const double t = -Dot(normal, start - t0) / s;
  const D3 h = start + direction * t - t0;
  const double uu = Dot(u, u), uw = Dot(u, w), ww = Dot(w, w);
  const double hu = Dot(h, u), hw = Dot(h, w);
  const double d = uw * uw - uu * ww;
  if (d == 0.0) return 0.0f;
  // s1 and s2 are the crossing's coordinates along u and w; the crossing is inside only when both
  // are at least 0 and s1 + s2 is at most 1.
  const double s1 = (uw * hw - ww * hu) / d;
  if (s1 < 0.0 || s1 > 1.0) return 0.0f;
  const double s2 = (uw * hu - uu * hw) / d;
  if (s2 < 0.0 || s1 + s2 > 1.0) return 0.0f;
  return ToFloat(t);
}

}  // namespace

float RayHitsTriangle(const Vec3* triangle, Vec3 p0, Vec3 p1) {
  // p1 is a second point on the ray, so t = 1 lands exactly on p1.
  return RayCrossing(triangle, ToD3(p0), ToD3(p1) - ToD3(p0));
}

float RayAlongHitsTriangle(const Vec3* triangle, Vec3 start, Vec3 direction) {
  return RayCrossing(triangle, ToD3(start), ToD3(direction));
}

bool ConeHitsTriangle(Vec3 a, Vec3 v, float cs, const Vec3* triangle) {
  const D3 axis = ToD3(Normalised(a));
  const double cs2 = double{cs} * cs;
  const D3 apex = ToD3(v);
  const D3 t[3] = {ToD3(triangle[0]), ToD3(triangle[1]), ToD3(triangle[2])};
  ConeVertex p[3];
  for (int k = 0; k < 3; ++k) {
    p[k].d = t[k] - apex;
    p[k].adD = Dot(axis, p[k].d);
    p[k].c = p[k].adD * p[k].adD - cs2 * Dot(p[k].d, p[k].d);
    p[k].bit = false;
    // A vertex in front of the apex and within the cone's angle is a hit at once. A vertex in
    // front but outside is flagged for the edge and face tests.
    if (p[k].adD >= 0.0) {
      if (p[k].c >= 0.0) return true;
      p[k].bit = true;
    }
  }
  const D3 e0 = t[1] - t[0];
  const D3 e1 = t[2] - t[0];
  if ((p[0].bit || p[1].bit) && ConeEdgeHits(p[0], p[1], e0, cs2)) return true;
  if ((p[0].bit || p[2].bit) && ConeEdgeHits(p[0], p[2], e1, cs2)) return true;
  if ((p[1].bit || p[2].bit) && ConeEdgeHits(p[1], p[2], e1 - e0, cs2)) return true;
  // With no vertex in front of the apex, the whole triangle lies behind it, and the face test is
  // skipped.
  if (!(p[0].bit || p[1].bit || p[2].bit)) return false;
  const D3 n = Cross(e0, e1);
  const double ndA = Dot(n, axis);
  const double ndD0 = Dot(n, p[0].d);
  const D3 u = axis * ndD0 - p[0].d * ndA;
  const D3 w = Cross(n, u);
  const double w0 = Dot(w, e0);
  const double w1 = Dot(w, e1);
  const double nn = Dot(n, n);
  // The axis meets the plane at apex + (ndD0 / ndA) axis: a crossing behind
  // the apex lies in the other half of the double cone.
  if (ndA >= 0.0) return ndD0 >= 0.0 && w0 <= 0.0 && w1 >= 0.0 && w1 - w0 <= nn * ndA;
  return ndD0 <= 0.0 && w0 >= 0.0 && w1 <= 0.0 && nn * ndA <= w1 - w0;
}
