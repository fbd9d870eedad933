// BLITFRAME on the handheld program: one keyed 48 x 48 frame of a character
// strip through the command, the renderer, the blitter's registers and the
// model's blitter, onto the back buffer. sdl_blit_benchmark draws the same
// frame with SDL2's software blit as the yardstick.

#include <benchmark/benchmark.h>

#include "benchmarks/blit_frame_case.h"
#include "benchmarks/handheld_machine.h"
#include "core/basic_string.h"
#include "desktop/blit_commands.h"
#include "desktop/sprite_commands.h"

namespace {

constexpr double kStripSprite = 10;

// The screen open, the strip loaded from the build's media folder (relative
// names are the host's: the media folder becomes the current one).
struct Machine {
  Machine() {
    if (!handheld.opened) return;
    Quietly([&] {
      SETKEYCOLOR(kBlitFrameKey);
      loaded = LOADFRAMESTRIP(BasicString(kBlitFrameStrip), kStripSprite, kBlitFrameSize,
                              kBlitFrameSize) != 0;
    });
  }

  HandheldMachine handheld{"quorral-blitframe-benchmark", nullptr, QUORRAL_MEDIA_DIR};
  DeviceModel& model = handheld.model;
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
