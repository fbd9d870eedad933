#pragma once
// Double-precision answers for checking the hit tests: vectors, the
// closest point of a triangle, and how far a triangle stays out of a cone.

#include <algorithm>
#include <cmath>
#include <vector>

#include "scene3d/vec3.h"

namespace reference {

struct V {
  double x, y, z;
};
inline V Of(Vec3 a) { return {a.x, a.y, a.z}; }
inline V operator-(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V operator+(V a, V b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V operator*(V a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double Dot(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double Length(V a) { return std::sqrt(Dot(a, a)); }
inline V CrossD(V a, V b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

// The closest point of the triangle to p.
inline V ClosestOnTriangle(V p, V a, V b, V c) {
  const V ab = b - a, ac = c - a, ap = p - a;
  const double d1 = Dot(ab, ap), d2 = Dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return a;
  const V bp = p - b;
  const double d3 = Dot(ab, bp), d4 = Dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  const V cp = p - c;
  const double d5 = Dot(ab, cp), d6 = Dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  const double denominator = 1 / (va + vb + vc);
  return a + ab * (vb * denominator) + ac * (vc * denominator);
}

// The least of cs |p - apex| - axis . (p - apex) (axis of length 1,
// 0 <= cs < 1) over the triangle t: not above 0 exactly when a point of it
// lies in the one-sided cone of that cosine. The function is convex, so its
// least value over the triangle is at a corner, where it is stationary
// along an edge, or where it is stationary in the triangle's plane; each
// of these points is found in closed form and the least value taken.
inline double LeastConeGap(const V* t, V apex, V axis, double cs) {
  auto gap = [&](V p) { return cs * Length(p - apex) - Dot(axis, p - apex); };
  double least = std::min({gap(t[0]), gap(t[1]), gap(t[2])});
  // Along an edge p = a + s e: cs (d.e) / |d| = axis.e with d = p - apex,
  // squared a quadratic in s.
  for (int k = 0; k < 3; ++k) {
    const V a = t[k], e = t[(k + 1) % 3] - a, d0 = a - apex;
    const double ee = Dot(e, e), b = Dot(d0, e), c = Dot(d0, d0), ae = Dot(axis, e);
    const double kq = cs * cs * ee - ae * ae;
    if (ee == 0 || kq == 0) continue;
    const double disc = b * b - ee * (cs * cs * b * b - ae * ae * c) / kq;
    if (disc < 0) continue;
    for (double root : {(-b - std::sqrt(disc)) / ee, (-b + std::sqrt(disc)) / ee}) {
      if (root > 0 && root < 1) least = std::min(least, gap(a + e * root));
    }
  }
  // In the plane: with the apex at height h over its foot f, the gap is
  // stationary at f + r u, u along the axis's part in the plane (of length
  // w) and cs r / sqrt(r^2 + h^2) = w; the foot itself when w is 0.
  const V normal = CrossD(t[1] - t[0], t[2] - t[0]);
  const double area = Length(normal);
  if (area == 0) return least;
  const V n = normal * (1 / area);
  const double h = Dot(n, apex - t[0]);
  const V foot = apex - n * h;
  const V along = axis - n * Dot(axis, n);
  const double w = Length(along);
  std::vector<V> candidates = {foot};
  if (w > 0 && w < cs) candidates.push_back(foot + along * (std::fabs(h) / std::sqrt(cs * cs - w * w)));
  for (const V& p : candidates) {
    // Inside when each edge has p on the side of the triangle.
    bool inside = true;
    for (int k = 0; k < 3; ++k) {
      inside = inside && Dot(CrossD(t[(k + 1) % 3] - t[k], p - t[k]), n) >= 0;
    }
    if (inside) least = std::min(least, gap(p));
  }
  return least;
}

}  // namespace reference
