// libFuzzer target: the world loader with the handheld back end, which
// compiles every mesh it loads into draw lists and keeps the world's
// textures, then the world drawn through the front end into a guarded
// screen. Then meshes are copied as the input's bytes choose: one into a
// model slot of its own and one onto the end of the world (its meshes moved
// to new storage), copies sharing their source's lists; a copy, rebuilt or
// not, must draw what its source draws, also after either of them lets go
// of the lists. Last the slots are emptied again. The folder holds what the
// world may name, as for the loader's own target (world_fuzz_files.h, some
// of which reach the small bounds here within a few entries): what the
// world holds never passes its bound.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "handheld/graphics/fixed_gl/gl_context.h"
#include "handheld/graphics/scene3d/fixed_gl_zuvazede3z.h"
#include "tests/handheld_scene3d/world_held.h"
#include "tests/scene3d/fuzz/world_fuzz_files.h"
#include "tests/scene3d/support/model_bytes.h"

namespace {

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;
constexpr int32_t kGuard = 64;

// The handheld back end under bounds a few entries reach.
class BoundedScene final : public FixedGlZuvazede3Z {
 public:
  BoundedScene() : FixedGlZuvazede3Z(nullptr) {}
  int64_t BuildLimit() const override { return int64_t{6} << 20; }
  int64_t WorldLimit() const override { return int64_t{12} << 20; }
};

std::vector<uint16_t> colour(kWidth* kHeight + 2 * kGuard, 0x5A5A);
std::vector<uint16_t> depth(kWidth* kHeight + 2 * kGuard, 0x5A5A);

bool GuardsIntact() {
  for (const std::vector<uint16_t>* buffer : {&colour, &depth}) {
    for (int32_t i = 0; i < kGuard; ++i) {
      if ((*buffer)[i] != 0x5A5A || (*buffer)[buffer->size() - 1 - i] != 0x5A5A) return false;
    }
  }
  return true;
}

// The copies the input asks for, from a hash of all its bytes: any change
// may choose otherwise, and the world's text means what it always meant.
struct CopyChoice {
  uint32_t hash = 2166136261u;

  explicit CopyChoice(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  }
  int32_t Mesh(int32_t count, int shift) const { return static_cast<int32_t>((hash >> shift) % uint32_t(count)); }
  bool Bit(int n) const { return (hash >> n & 1) != 0; }
};

// The screen after drawing the mesh's frame alone, untextured.
std::vector<uint16_t> Picture(FixedGlZuvazede3Z& scene, MeshObjectX& mesh, int32_t frame) {
  std::fill(colour.begin() + kGuard, colour.end() - kGuard, 0);
  scene.ClearDepthBuffer();
  swr::BindTexture(nullptr, 0, 0);
  scene.DrawMesh(mesh, frame, 0, 0, false, nullptr, 0);
  return {colour.begin() + kGuard, colour.end() - kGuard};
}

// Copies a mesh of the world (slot 1) into slot 2 and another onto the
// world's end, and holds each copy's picture to its source's.
void CopyMeshes(FixedGlZuvazede3Z& scene, const CopyChoice& choice, int32_t frame) {
  ObjectSlot& world = scene.slots[1];
  ObjectSlot& model = scene.slots[2];
  const int32_t count = world.meshes.count;
  if (count == 0) return;
  const int32_t k = choice.Mesh(count, 0);
  scene.EmptySlot(model, true);
  if (!ResizeMeshArray(model.meshes, 1)) return;
  model.meshes.count = 1;
  if (!CopyMeshObjectX(model.meshes[0], world.meshes[k])) return;
  model.loaded = 1;
  const std::vector<uint16_t> source = Picture(scene, world.meshes[k], frame);
  if (choice.Bit(20)) scene.PrepareMesh(model.meshes[0]);  // lists of its own
  if (Picture(scene, model.meshes[0], frame) != source) __builtin_trap();

  // The world grows by a copy of mesh j: the meshes it holds move.
  const int32_t j = choice.Mesh(count, 10);
  if (ResizeMeshArray(world.meshes, count + 1) && CopyMeshObjectX(world.meshes[count], world.meshes[j])) {
    world.meshes.count = count + 1;
    scene.DrawObject(1, frame, 0, 0, false);
    if (Picture(scene, world.meshes[count], frame) != Picture(scene, world.meshes[j], frame)) __builtin_trap();
  }
  // A copy over a mesh with lists of its own lets go of them.
  if (choice.Bit(21) && !CopyMeshObjectX(world.meshes[0], model.meshes[0])) return;

  // Whichever lets go of the shared lists first, the other still draws them.
  if (choice.Bit(22)) {
    const std::vector<uint16_t> kept = Picture(scene, model.meshes[0], frame);
    scene.EmptySlot(world, true);
    if (Picture(scene, model.meshes[0], frame) != kept) __builtin_trap();
  } else if (!choice.Bit(21)) {
    scene.EmptySlot(model, true);
    if (Picture(scene, world.meshes[k], frame) != source) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool prepared = WriteWorldFuzzFiles();
  (void)prepared;
  static FixedGlZuvazede3Z* scene = [] {
    swr::StartupFrontEnd();
    swr::InitContext(colour.data() + kGuard, depth.data() + kGuard, kWidth, kHeight);
    swr::Viewport(0, 0, kWidth, kHeight);
    return new BoundedScene;  // 4096 slots: made once
  }();
  EmptyErrorLog();
  const std::string path = WriteFuzzInput("world.ddw", data, size);
  ObjectSlot& slot = scene->slots[1];
  scene->EmptySlot(slot, true);
  scene->LoadWorldFile(path.c_str(), slot, 0x8000FF);
  if (HandheldWorldHeld(*scene, slot) > scene->WorldLimit()) __builtin_trap();
  scene->Begin3DMode(1, 100, 60);
  scene->SetCamera(0, 0, 3, 0, 0, 0);
  scene->ClearDepthBuffer();
  const int32_t frame = static_cast<int32_t>(size % 3);
  scene->DrawObject(1, frame, 0, 0, false);
  CopyMeshes(*scene, CopyChoice(data, size), frame);
  if (!GuardsIntact()) __builtin_trap();
  scene->EmptySlot(scene->slots[1], true);
  scene->EmptySlot(scene->slots[2], true);
  return 0;
}
