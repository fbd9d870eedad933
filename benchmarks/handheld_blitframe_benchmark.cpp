// BLITFRAME on the handheld program: one keyed 48 x 48 frame of a character
// strip through the command, the renderer, the blitter's registers and the
// model's blitter, onto the back buffer. sdl_blit_benchmark draws the same
// frame with SDL2's software blit as the yardstick.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "benchmarks/blit_frame_case.h"
#include "core/basic_string.h"
#include "core/engine_settings.h"
#include "desktop/blit_commands.h"
#include "desktop/sprite_commands.h"
#include "handheld/device/device_model.h"
#include "handheld/graphics/screen_device.h"
#include "handheld/handheld_renderer.h"
#include "handheld/upper_memory.h"

namespace {

constexpr double kStripSprite = 10;

// The model on a virtual clock, the screen open, the strip loaded from the
// build's media folder.
struct Machine {
  Machine() : root(std::filesystem::temp_directory_path() / "quorral-blitframe-benchmark"),
              model(root.string(), &clock) {
    std::filesystem::create_directories(root);
    UseDevice(&model);
    model.Blitter().keepLog = false;
    // Relative names are the host's: the media folder is the current one.
    if (chdir(QUORRAL_MEDIA_DIR) != 0) return;
    // The set-up's progress lines stay out of the report.
    std::fflush(stdout);
    const int saved = dup(1);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    renderer = CreateHandheldRenderer();
    engineSettings.renderer = renderer;
    opened = renderer->OpenScreen(320, 240, 0, 60, 0);
    SETKEYCOLOR(kBlitFrameKey);
    loaded = opened && LOADFRAMESTRIP(BasicString(kBlitFrameStrip), kStripSprite, kBlitFrameSize,
                                      kBlitFrameSize) != 0;
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    close(quiet);
  }
  ~Machine() {
    engineSettings.renderer = nullptr;
    delete renderer;
    ReleaseUpperMemory();
    DetachScreenDevice(TheScreenDevice());
    UseDevice(nullptr);
    std::filesystem::remove_all(root);
  }

  std::filesystem::path root;
  VirtualDeviceClock clock{1205046303LL * 1000000};
  DeviceModel model;
  HandheldRenderer* renderer = nullptr;
  bool opened = false;
  bool loaded = false;
};

void HandheldBlitFrame(benchmark::State& state) {
  Machine machine;
  if (!machine.loaded) {
    state.SkipWithError("the strip could not be loaded");
    return;
  }
  const uint64_t runs = machine.model.Blitter().runs;
  for (auto _ : state) {
    BLITFRAME(kStripSprite, kBlitFrame, kBlitFrameX, kBlitFrameY);
    benchmark::ClobberMemory();
  }
  state.counters["blitter runs"] = benchmark::Counter(
      static_cast<double>(machine.model.Blitter().runs - runs), benchmark::Counter::kAvgIterations);
}
BENCHMARK(HandheldBlitFrame);

}  // namespace

BENCHMARK_MAIN();
