// libFuzzer target: the world loader over a recording back end, in a folder
// holding a few models and images the world may name (world_fuzz_files.h),
// some of which reach the world's bound within a few entries. The bounds
// are small, so pictures and text models refused for what is left, and
// what follows them, are fuzzed too: what the world holds never passes its
// bound. Then the hit tests on what it loaded.

#include <string>

#include "scene3d/zuvazede3z.h"
#include "tests/scene3d/fuzz/world_fuzz_files.h"
#include "tests/scene3d/support/model_bytes.h"
#include "tests/scene3d/support/recording_scene.h"

namespace {

// The recording back end under bounds a few entries reach.
class BoundedScene final : public RecordingScene {
 public:
  int64_t BuildLimit() const override { return int64_t{6} << 20; }
  int64_t WorldLimit() const override { return int64_t{12} << 20; }
};

// What the world holds, as the engine counts it.
int64_t WorldHeld(const BoundedScene& scene, const ObjectSlot& slot) {
  int64_t held = 0;
  for (const MeshObjectX& mesh : slot.meshes) held += mesh.frames.count > 0 ? scene.MeshHeldBytes(mesh) : 0;
  for (const RecordedTexture& texture : scene.made) held += scene.WorldTextureHeldBytes(texture.width, texture.height);
  return held;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool prepared = WriteWorldFuzzFiles();
  (void)prepared;
  EmptyErrorLog();
  const std::string path = WriteFuzzInput("world.ddw", data, size);
  static BoundedScene* scene = new BoundedScene;  // 4096 slots: made once
  ObjectSlot& slot = scene->slots[1];
  scene->EmptySlot(slot, true);
  scene->made.clear();
  scene->deleted.clear();
  scene->LoadWorldFile(path.c_str(), slot, 0x8000FF);
  for (const MeshObjectX& mesh : slot.meshes) {
    if (mesh.textureA >= slot.textures.count || mesh.textureB >= slot.textures.count) __builtin_trap();
  }
  if (WorldHeld(*scene, slot) > scene->WorldLimit()) __builtin_trap();
  scene->ObjectHitsSphere(1, 0, 1.5f, {0.5f, 0.5f, 0});
  scene->ObjectRayDistance(1, 1, {0, 0, -5}, {0, 0.1f, 1});
  scene->ObjectHitsCone(1, 0, {0, 0, -5}, {0, 0, 1}, 30);
  return 0;
}
