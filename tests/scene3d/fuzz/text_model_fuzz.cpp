// libFuzzer target: the text model reader (every input is made to start
// with "DDDA " so it gets past the first token), then the triangles, bounds
// and normals of what it read.

#include <string>

#include "scene3d/mesh_object_x.h"
#include "scene3d/mesh_packing.h"
#include "scene3d/packed_model_file.h"
#include "tests/scene3d/fuzz/fuzz_folder.h"

namespace {

// A few kilobytes of frames over a long face list may ask the loader for
// all it admits (hundreds of megabytes, legitimately built), which would
// pass the targets' 512 MB limit under the sanitizers; inputs up to this
// size ask for well under 100 MB. The bound itself has tests of its own.
constexpr size_t kMaxInputBytes = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInputBytes) return 0;
  EmptyErrorLog();
  std::string text = "DDDA ";
  text.append(reinterpret_cast<const char*>(data), size);
  const std::string path =
      WriteFuzzInput("input.txt", reinterpret_cast<const uint8_t*>(text.data()), text.size());
  MeshObjectX mesh;
  if (!ReadDddFile(mesh, path.c_str(), false)) return 0;
  mesh.BuildFrameTriangles();
  ComputeFrameBounds(mesh);
  ComputeMeshNormals(mesh, true, size % 2 == 0, true);
  return 0;
}
