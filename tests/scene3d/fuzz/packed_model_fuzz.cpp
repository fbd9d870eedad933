// libFuzzer target: the model reader (packed form, and the text form for
// anything without the magic), then what loading runs on a mesh: triangles,
// bounds, normals; a mesh read is written and must read back the same.

#include <cstdlib>

#include "scene3d/mesh_object_x.h"
#include "scene3d/mesh_packing.h"
#include "scene3d/packed_model_file.h"
#include "tests/scene3d/fuzz/fuzz_folder.h"

namespace {

bool SamePacked(const MeshObject& a, const MeshObject& b) {
  if (a.frames.count != b.frames.count || a.colours.count != b.colours.count || a.texU.count != b.texU.count) {
    return false;
  }
  for (int32_t f = 0; f < a.frames.count; ++f) {
    const MeshFrame& x = a.frames[f];
    const MeshFrame& y = b.frames[f];
    if (x.packed.count != y.packed.count) return false;
    for (int32_t k = 0; k < x.packed.count; ++k) {
      const PackedVertex& p = x.packed[k];
      const PackedVertex& q = y.packed[k];
      if (p.x != q.x || p.y != q.y || p.z != q.z || p.normalIndex != q.normalIndex || p.colourIndex != q.colourIndex) {
        return false;
      }
    }
  }
  for (int32_t i = 0; i < a.colours.count; ++i) {
    if (a.colours[i] != b.colours[i]) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EmptyErrorLog();
  const std::string path = WriteFuzzInput("input.ddd", data, size);
  const bool keepRaw = size > 0 && data[size - 1] & 1;
  MeshObjectX mesh;
  if (!ReadDddFile(mesh, path.c_str(), keepRaw)) return 0;
  mesh.BuildFrameTriangles();
  ComputeFrameBounds(mesh);
  const std::string copy = FuzzFolder() + "/copy.ddd";
  if (WriteDddFile(mesh, copy.c_str())) {
    MeshObjectX again;
    if (!ReadDddFile(again, copy.c_str(), false) || !SamePacked(mesh, again)) std::abort();
  }
  ComputeMeshNormals(mesh, true, size % 2 == 0, true);
  return 0;
}
