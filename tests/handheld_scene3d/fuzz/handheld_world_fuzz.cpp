// libFuzzer target: the world loader with the handheld back end, which
// compiles every mesh it loads into draw lists and keeps the world's
// textures, then the world drawn through the front end into a guarded
// screen, and the slot emptied again. The folder holds what the world may
// name, as for the loader's own target (m1.ddd, m2.ddd, t1.bmp, t2.bmp).

#include <cstdint>
#include <string>
#include <vector>

#include "handheld/graphics/fixed_gl/gl_context.h"
#include "handheld/graphics/scene3d/fixed_gl_zuvazede3z.h"
#include "tests/image/support/bmp_builder.h"
#include "tests/scene3d/fuzz/fuzz_folder.h"
#include "tests/scene3d/support/model_bytes.h"

namespace {

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;
constexpr int32_t kGuard = 64;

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool prepared = PrepareFolder();
  (void)prepared;
  static FixedGlZuvazede3Z* scene = [] {
    swr::StartupFrontEnd();
    swr::InitContext(colour.data() + kGuard, depth.data() + kGuard, kWidth, kHeight);
    swr::Viewport(0, 0, kWidth, kHeight);
    return new FixedGlZuvazede3Z(nullptr);  // 4096 slots: made once
  }();
  EmptyErrorLog();
  const std::string path = WriteFuzzInput("world.ddw", data, size);
  ObjectSlot& slot = scene->slots[1];
  scene->EmptySlot(slot, true);
  scene->LoadWorldFile(path.c_str(), slot, 0x8000FF);
  scene->Begin3DMode(1, 100, 60);
  scene->SetCamera(0, 0, 3, 0, 0, 0);
  scene->ClearDepthBuffer();
  scene->DrawObject(1, static_cast<int32_t>(size % 3), 0, 0, false);
  if (!GuardsIntact()) __builtin_trap();
  return 0;
}
