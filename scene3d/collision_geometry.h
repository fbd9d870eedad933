#pragma once
// The geometry under the 3D hit tests: a sphere, a box, a ray and a cone
// against one triangle, and the polygon and plane tests they use. Pure
// functions: a triangle is three consecutive Vec3, a polygon n of them.

#include <cstdint>

#include "scene3d/vec3.h"

// Angle sums from this (0.99 of a full turn) count a point as inside.
inline constexpr float kFullTurn = 6.2203536f;

// Side codes of ClassifyPointAgainstPlane.
inline constexpr int32_t kBehindPlane = 0;
inline constexpr int32_t kOnPlane = 1;
inline constexpr int32_t kInFrontOfPlane = 2;

// Where the line through segment[0] and segment[1] meets the plane
// n.x + d = 0; segment[0] when the line runs parallel to it.
void LinePlaneIntersection(Vec3* out, Vec3 n, const Vec3* segment, float d);

// Whether P (in the polygon's plane) lies inside: the angles the edges
// subtend at P add up to at least kFullTurn. A point on a vertex is outside.
bool PointInPolygonByAngles(Vec3 p, const Vec3* vertices, int32_t n);

// Whether the segment's ends lie strictly on opposite sides of the plane of
// the first three vertices and it crosses inside the polygon.
bool SegmentHitsPolygon(const Vec3* vertices, const Vec3* segment, int32_t n);

// kOnPlane within the tolerance, kInFrontOfPlane beyond it, else
// kBehindPlane; *distance = n.P - n.q.
int32_t ClassifyPointAgainstPlane(Vec3 p, Vec3 n, Vec3 q, float tolerance, float* distance);

// Whether an edge of the polygon passes closer than r to c.
bool SphereHitsPolygonEdge(Vec3 c, const Vec3* vertices, int32_t n, float r);

// Whether the sphere touches the triangle: its centre within r of the plane
// and its foot inside the triangle, or an edge closer than r.
bool SphereHitsTriangle(const Vec3* triangle, Vec3 c, int32_t n, float r);

// Separating-axis test of the triangle against the box C +- A0 +- A1 +- A2;
// touching is overlapping.
bool TriangleHitsBox(Vec3 c, Vec3 a0, Vec3 a1, Vec3 a2, Vec3 t0, Vec3 t1, Vec3 t2);

// t with the hit at p0 + t (p1 - p0), negative behind p0, or 0 when the
// line misses the triangle (edges count as hits), runs parallel to it or the
// triangle is degenerate.
float RayHitsTriangle(const Vec3* triangle, Vec3 p0, Vec3 p1);

// The same for the line through start along direction: t with the hit at
// start + t direction. With a unit direction far from the origin the
// distance keeps what start + direction would round away.
float RayAlongHitsTriangle(const Vec3* triangle, Vec3 start, Vec3 direction);

// Whether some point of the triangle lies inside the one-sided cone of apex
// v, axis a (normalised here) and cosine cs of the half-angle.
bool ConeHitsTriangle(Vec3 a, Vec3 v, float cs, const Vec3* triangle);
