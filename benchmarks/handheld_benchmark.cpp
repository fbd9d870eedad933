// The handheld program's frame and blitter on the model of its machine:
// an empty SHOWFRAME (flip at the display's sync, the frame captured, the
// blitter clear, the button read, the frame wait on a virtual clock), and a
// full-screen keyed blitter copy.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/engine_settings.h"
#include "desktop/frame_commands.h"
#include "handheld/device/device_model.h"
#include "handheld/handheld_renderer.h"
#include "handheld/input_devices.h"
#include "handheld/graphics/screen_device.h"
#include "handheld/upper_memory.h"

namespace {

// Keeps the last frame shown, as a capture does.
class LastFrame : public FrameSink {
 public:
  void ShowFrame(const uint16_t* pixels) override { std::memcpy(frame_.data(), pixels, sizeof(uint16_t) * frame_.size()); }

 private:
  std::vector<uint16_t> frame_ = std::vector<uint16_t>(kDisplayWidth * kDisplayHeight);
};

// A model on a virtual clock with the screen open and the buttons ready.
struct Machine {
  Machine() : root(std::filesystem::temp_directory_path() / "quorral-handheld-benchmark"),
              model(root.string(), &clock) {
    std::filesystem::create_directories(root);
    UseDevice(&model);
    model.SetFrameSink(&capture);
    model.Blitter().keepLog = false;
    // The set-up's progress lines stay out of the report.
    std::fflush(stdout);
    const int saved = dup(1);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    renderer = CreateHandheldRenderer();
    engineSettings.renderer = renderer;
    renderer->OpenScreen(320, 240, 0, 60, 0);
    input.OpenInputDevices(nullptr, nullptr, false);
    engineSettings.inputDevices = &input;
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    close(quiet);
  }
  ~Machine() {
    engineSettings.inputDevices = nullptr;
    engineSettings.renderer = nullptr;
    delete renderer;
    ReleaseUpperMemory();
    // The screen was opened on this model, which goes now.
    DetachScreenDevice(TheScreenDevice());
    UseDevice(nullptr);
    std::filesystem::remove_all(root);
  }

  std::filesystem::path root;
  VirtualDeviceClock clock{1205046303LL * 1000000};
  DeviceModel model;
  LastFrame capture;
  HandheldRenderer* renderer = nullptr;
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
