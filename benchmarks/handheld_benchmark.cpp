// The handheld program's frame and blitter on the model of its machine:
// an empty SHOWFRAME (flip at the display's sync, the frame captured, the
// blitter clear, the button read, the frame wait on a virtual clock), and a
// full-screen keyed blitter copy.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "benchmarks/handheld_machine.h"
#include "core/engine_settings.h"
#include "desktop/frame_commands.h"
#include "handheld/input_devices.h"
#include "handheld/upper_memory.h"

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

}  // namespace

BENCHMARK_MAIN();
