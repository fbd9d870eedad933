// libFuzzer target: the world loader over a recording back end, in a folder
// holding a few models and images the world may name (m1.ddd, m2.ddd,
// t1.bmp, t2.bmp), then the hit tests on what it loaded.

#include <string>

#include "scene3d/zuvazede3z.h"
#include "tests/image/support/bmp_builder.h"
#include "tests/scene3d/fuzz/fuzz_folder.h"
#include "tests/scene3d/support/model_bytes.h"
#include "tests/scene3d/support/recording_scene.h"

namespace {

void WriteBytes(const std::string& name, const std::string& bytes) {
  WriteFuzzInput(name.c_str(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

bool PrepareFolder() {
  WriteBytes("m1.ddd", ListModel(40, 2).Bytes());
  WriteBytes("m2.ddd", "DDDA 1.1 1 0.5 0.5 1 255 0 0 3 0 0 1 0 2 0 1 3 0 0 0 0 0 1 1 0 0 0 0 1 0 1 0 0 0 1");
  for (const char* name : {"t1.bmp", "t2.bmp"}) {
    const std::vector<uint8_t> bmp = BuildBmp(PatternPicture(5, 3, 24, false, false));
    WriteBytes(name, std::string(bmp.begin(), bmp.end()));
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool prepared = PrepareFolder();
  (void)prepared;
  EmptyErrorLog();
  const std::string path = WriteFuzzInput("world.ddw", data, size);
  static RecordingScene* scene = new RecordingScene;  // 4096 slots: made once
  ObjectSlot& slot = scene->slots[1];
  scene->EmptySlot(slot, true);
  scene->made.clear();
  scene->deleted.clear();
  scene->LoadWorldFile(path.c_str(), slot, 0x8000FF);
  for (const MeshObjectX& mesh : slot.meshes) {
    if (mesh.textureA >= slot.textures.count || mesh.textureB >= slot.textures.count) __builtin_trap();
  }
  scene->ObjectHitsSphere(1, 0, 1.5f, {0.5f, 0.5f, 0});
  scene->ObjectRayDistance(1, 1, {0, 0, -5}, {0, 0.1f, 1});
  scene->ObjectHitsCone(1, 0, {0, 0, -5}, {0, 0, 1}, 30);
  return 0;
}
