#pragma once
// Points between the scene and the window, as maths over a viewport and the
// projection and modelview matrices the caller read (16 floats each, column
// order); and the wire triangles of the debug sphere, handed to a sink.

#include <cstdint>

#include "scene3d/vec3.h"

// Left x, bottom y, width, height.
struct ViewportBox {
  int32_t x, y, width, height;
};

// The window position of (x, y, z): x from the viewport's left, y counted
// down from the top of the viewport (flipped against its height, no 1
// subtracted), z from 0 at the near plane to 1 at the far plane. False,
// with the outputs untouched, for a point in the eye's plane.
bool ProjectPoint(const ViewportBox& viewport, const float* projection, const float* modelview,
                  float x, float y, float z, float* windowX, float* windowY, float* windowZ);

// The scene point of a window position (y counted up from the bottom), by
// the inverse of projection x modelview; a singular product stands in the
// identity. False, with the outputs untouched, for a point at infinity or a
// viewport without area.
bool UnprojectPoint(const ViewportBox& viewport, const float* projection, const float* modelview,
                    float windowX, float windowY, float windowZ, float* x, float* y, float* z);

// Takes the line loops of DrawSubdividedTriangle.
class LineLoopSink {
 public:
  virtual ~LineLoopSink() = default;
  virtual void LineLoop(Vec3 p0, Vec3 p1, Vec3 p2) = 0;
};

// The triangle of unit directions a, b, c around centre at radius, split
// depth times into four by its normalised edge midpoints: 4^depth loops of
// three points. A depth below 0 counts as 0.
void DrawSubdividedTriangle(Vec3 centre, float radius, Vec3 a, Vec3 b, Vec3 c, int32_t depth,
                            LineLoopSink& sink);

// The unit icosahedron of the debug sphere: 12 vertices, 20 faces in order.
inline constexpr int32_t kIcosahedronFaceCount = 20;
extern const Vec3 kIcosahedronVertices[12];
extern const int32_t kIcosahedronFaces[kIcosahedronFaceCount][3];
