#pragma once
// The camera's arithmetic without a graphics library: the projection's
// tangent, the look-at matrix, the frustum planes of a projection and a
// modelview matrix, and the sphere test against them. Matrices are 16
// floats in column order (row r, column c at 4c + r).

#include "scene3d/vec3.h"

// Planes in the order right, left, bottom, top, far, near; (a, b, c) of
// length 1; a point is inside when a x + b y + c z + d > 0.
inline constexpr int kFrustumPlaneCount = 6;

// tan(|degrees| / 2) as the engine takes it: the half angle in radians
// x = |degrees| * 3.1415927 / 360 and a polynomial in x, close to the
// tangent up to about 60 degrees and below it beyond.
float HalfAngleTangent(float degrees);

// tan(min(fov + 5, 89) degrees): the cel outline's width factor.
float OutlineTangentOf(float fov);

// The look-at matrix of eye, target and up (rows x, y, z of the camera,
// no translation): z = eye - target, x = up x z, y = z x x (taken before x
// is normalised); each normalised unless its length is 0.
void LookAtRotation(Vec3 eye, Vec3 target, Vec3 up, float out[16]);

// The planes of projection x modelview, each divided by the length of
// (a, b, c) (a plane without direction is kept as it is).
void FrustumPlanesOf(const float* projection, const float* modelview,
                     float planes[kFrustumPlaneCount][4]);

// False when the sphere lies wholly outside one of the planes: a centre at
// distance -radius or less (touching from outside counts as outside).
bool SphereInPlanes(const float planes[kFrustumPlaneCount][4], Vec3 centre, float radius);
