/*
 * Gathers a mesh's counts into the shape used for the build-size bounds, summing packed records
 * across every frame.
 */
#include "scene3d/model_build_bytes.h"

ModelShape ReadMeshShape(const MeshObject& mesh) {
  ModelShape shape;
  shape.frames = mesh.frames.count;
  for (const MeshFrame& frame : mesh.frames) shape.records += frame.packed.count;
  const TriangleCounts triangles = CountMeshTriangles(mesh);
  shape.triangles = triangles.all;
  shape.largestFrameTriangles = triangles.largestFrame;
  // The first count is widened, so the three-term sum is taken in 64 bits.
  shape.tableEntries = int64_t{mesh.colours.count} + mesh.texU.count + mesh.texV.count;
  shape.unpacksRecords = mesh.normalsFinal == 0;
  return shape;
}
