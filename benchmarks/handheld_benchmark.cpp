// The handheld program's frame and blitter on the model of its machine:
// an empty SHOWFRAME (flip at the display's sync, the frame captured, the
// blitter clear, the button read, the frame wait on a virtual clock), a
// full-screen keyed blitter copy, and worlds of many entries loaded from
// its card.

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchmarks/handheld_machine.h"
#include "core/engine_settings.h"
#include "desktop/frame_commands.h"
#include "handheld/input_devices.h"
#include "handheld/graphics/scene3d/fixed_gl_zuvazede3z.h"
#include "handheld/upper_memory.h"
#include "tests/scene3d/support/model_bytes.h"
#include "tests/scene3d/support/world_heap.h"

namespace {

// Keeps the last frame shown, as a capture does.
class LastFrame : public FrameSink {
 public:
  void ShowFrame(const uint16_t* pixels) override { std::memcpy(frame_.data(), pixels, sizeof(uint16_t) * frame_.size()); }

 private:
  std::vector<uint16_t> frame_ = std::vector<uint16_t>(kDisplayWidth * kDisplayHeight);
};

// The machine with the buttons ready and every frame captured.
struct Machine {
  Machine() {
    Quietly([&] { input.OpenInputDevices(nullptr, nullptr, false); });
    engineSettings.inputDevices = &input;
  }
  ~Machine() { engineSettings.inputDevices = nullptr; }

  LastFrame capture;
  HandheldMachine handheld{"quorral-handheld-benchmark", &capture};
  DeviceModel& model = handheld.model;
  InputDevices input;
};

void EmptyShowFrame(benchmark::State& state) {
  Machine machine;
  for (auto _ : state) SHOWFRAME();
  state.counters["frames"] = static_cast<double>(machine.model.Display().framesShown);
}
BENCHMARK(EmptyShowFrame)->Unit(benchmark::kMicrosecond);

void KeyedFullScreenCopy(benchmark::State& state) {
  Machine machine;
  // A full-screen picture in upper memory, every third pixel the key.
  uint16_t* image = static_cast<uint16_t*>(UpperMalloc(320 * 240 * 2));
  for (int i = 0; i < 320 * 240; ++i) image[i] = i % 3 == 0 ? 0xF810 : static_cast<uint16_t>(i);
  const uint32_t source = GetUpperPhysAddr(image);
  RegisterBlock& blitter = machine.model.Blitter();
  for (auto _ : state) {
    blitter.Write32(0x00, 0x20);
    blitter.Write32(0x04, kFrameBufferB);
    blitter.Write32(0x08, 640);
    blitter.Write32(0x0C, 0x1A0);
    blitter.Write32(0x10, source);
    blitter.Write32(0x14, 640);
    blitter.Write32(0x20, 0);
    blitter.Write32(0x2C, 320 | 240u << 16);
    blitter.Write32(0x30, 0xF810u << 16 | 0xFCC);
    blitter.Write32(0x34, 1);
  }
  benchmark::DoNotOptimize(machine.model.UpperMemory()[0x1381000]);
}
BENCHMARK(KeyedFullScreenCopy)->Unit(benchmark::kMicrosecond);

// A world on the card naming one quad model n times, loaded by the
// handheld's engine (its file look-ups, its draw lists): the load grows
// with the entries, as the desktop's does.
void LoadWorldOfQuads(benchmark::State& state) {
  const int32_t entries = static_cast<int32_t>(state.range(0));
  Machine machine;
  const std::filesystem::path folder = machine.handheld.root / "mnt/sd/worlds";
  std::filesystem::create_directories(folder);
  const std::string model = ListModel(7, 1).Bytes();  // two triangles
  std::ofstream(folder / "quad.ddd", std::ios::binary)
      .write(model.data(), static_cast<std::streamsize>(model.size()));
  std::ofstream(folder / "quads.ddw", std::ios::binary)
      << WorldNaming({}, std::vector<std::string>(size_t(entries), "quad.ddd"));
  Zuvazede3Z* scene = CreateFixedGlZuvazede3Z(machine.handheld.renderer);
  for (auto _ : state) scene->LoadObject("/mnt/sd/worlds/quads.ddw", 3);
  if (EntriesTaken(scene->slots[3]) != entries) state.SkipWithError("not every quad was taken");
  state.SetItemsProcessed(state.iterations() * entries);
  delete scene;
}
BENCHMARK(LoadWorldOfQuads)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
