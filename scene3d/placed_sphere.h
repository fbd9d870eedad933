#pragma once
// A frame's bounding sphere where an object matrix puts it: the centre
// carried, the radius stretched by the most the matrix stretches any
// direction. The hit tests' quick rejections rely on it.

#include "scene3d/vec3.h"

struct PlacedSphere {
  Vec3 centre;
  float radius;
};

// An upper bound on how much the 3x3 block of m (column order) lengthens any
// vector: the square root of the least of the trace and the largest
// absolute row sum of its Gram matrix, both bounds on its largest
// eigenvalue. Exact for rotations and scales along the axes, within a few
// per cent for the rest; 1 for the identity block.
float StretchBound(const float* m);

// The point p where the object matrix m (column order) puts it.
Vec3 PlacePoint(const float* m, Vec3 p);

PlacedSphere PlaceSphere(const float* centre, float radius, const float* m);
