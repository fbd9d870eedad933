#pragma once
// What one draw of a mesh shows: the two frames it blends and the weight,
// whether the frustum culls it, and the working vertices refreshed from the
// frames. Both programs' back ends draw by these rules.

#include <cstdint>

#include "scene3d/camera_maths.h"
#include "scene3d/mesh_object_x.h"

// The drawn shape is from + weight x (to - from); frames lie in the mesh.
struct DrawnFrames {
  int32_t from;
  int32_t to;
  float weight;

  // The frame whose triangles are the shape drawn when it is one frame
  // (weight 0): from; for a blend, to.
  int32_t Shown() const { return weight == 0.0f ? from : to; }
};

// Frames a and b with the weight, for a mesh of frameCount (at least 1)
// frames. Interpolating, a weight outside 0..1 becomes |fmod(weight, 1)|
// (NaN 0) and the position a + weight (b - a) is split into its whole
// frame and the fraction; otherwise from = a, to = b and the weight is
// taken as it is (outside 0..1 it extrapolates). Both are then held to the
// mesh's frames.
DrawnFrames ChooseDrawnFrames(int32_t frameCount, int32_t a, int32_t b, float weight, bool interpolate);

// The mean length of the first three columns of m (1 for the identity
// block): the object's scale the cel outline takes out.
float MeanAxisScale(const float* m);

// Whether the frustum culls the draw placed by the object matrix m, by each
// frame's bounding sphere against the planes carried back through m into
// the mesh's space, so w and a projective bottom row count as drawing
// counts them. One frame: that frame's sphere outside a plane. A blend
// (weight in (0, 1]): both spheres outside one plane, for the blend lies
// between them. An extrapolated blend is never culled.
bool DrawIsCulled(const MeshObjectX& mesh, const DrawnFrames& frames, const float* m,
                  const float planes[kFrustumPlaneCount][4]);

// Refreshes the working vertices (PrepareWorkVertices first) from the
// frames: weight 0 copies the from frame whole; a blend sets position and
// normal from + weight (to - from) and keeps the other fields. Either way
// u and v become the from frame's shifted by the texture offset, so an
// offset is a fixed shift whatever was drawn before. Vertices the frames
// lack are left as they are.
void RefreshWorkVertices(MeshObjectX& mesh, const DrawnFrames& frames, float offsetU, float offsetV);
