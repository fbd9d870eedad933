// The cost of 2D drawing on the offscreen OpenGL context, with Mesa's
// software rasterizer working on the calling thread (LP_NUM_THREADS=0):
//   GameScene    - one frame of the fight as the game draws it: the stage,
//                  two keyed shadows, two keyed 48 x 48 fighter frames,
//                  the mostly transparent pause overlay, and SHOWFRAME.
//   KeyedFrames  - keyed 48 x 48 frames of a fighter strip; the counter
//                  frames_in_16.7ms says how many fit in one frame's time.
//   EmptyFrame   - SHOWFRAME alone, what every frame costs at least.
// Every iteration ends with glFinish, so the rasterizing is counted.
// Run with: make bench (or build/bin/drawing_benchmark beside the media).

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/engine_lifetime.h"
#include "core/engine_settings.h"
#include "desktop/blit_commands.h"
#include "desktop/engine_startup.h"
#include "desktop/frame_commands.h"
#include "desktop/platform/offscreen_platform.h"
#include "desktop/sprite_commands.h"
#include "game/game_media.h"

namespace {

constexpr double kFrameMs = 16.7;
constexpr double kStage = kFirstStage;
constexpr double kShadow1 = kShadowOfFighter1;
constexpr double kShadow2 = kShadowOfFighter2;
constexpr double kFighter1 = kFirstCharacter;
constexpr double kFighter2 = kFirstCharacter + 1;
constexpr double kOverlay = kPauseSprite;

// The media as the game loads them.
bool LoadGameMedia() {
  SETKEYCOLOR(kGameKeyColour);
  return LOADSPRITE("stages/bg1.png", kStage) != 0 && LOADSPRITE("misc/shadow.png", kShadow1) != 0 &&
         LOADSPRITE("misc/shadow.png", kShadow2) != 0 &&
         LOADFRAMESTRIP("chars/1.png", kFighter1, kFrameSize, kFrameSize) != 0 &&
         LOADFRAMESTRIP("chars/2.png", kFighter2, kFrameSize, kFrameSize) != 0 &&
         LOADSPRITE("misc/pause.png", kOverlay) != 0;
}

void GameScene(benchmark::State& state) {
  int step = 0;
  for (auto _ : state) {
    BLITSPRITE(kStage, 0, 0);
    BLITSPRITE(kShadow1, 60 + 10, 110 + 35);
    BLITFRAME(kFighter1, 42 + step % 6, 60, 110);
    BLITSPRITE(kShadow2, 150 + 10, 110 + 35);
    BLITFRAME(kFighter2, 36 + step % 6, 150, 110);
    BLITSPRITE(kOverlay, 0, 0);
    SHOWFRAME();
    glFinish();
    ++step;
  }
}
BENCHMARK(GameScene)->UseRealTime()->Unit(benchmark::kMillisecond);

void KeyedFrames(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  uint32_t seed = 12345;
  for (auto _ : state) {
    for (int i = 0; i < count; ++i) {
      seed = seed * 1664525u + 1013904223u;
      BLITFRAME(kFighter1, (seed >> 8) % 84, (seed >> 16) % 272, (seed >> 24) % 192);
    }
    glFinish();
  }
  state.counters["frames_in_16.7ms"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * count * kFrameMs / 1000.0,
                         benchmark::Counter::kIsRate);
  SHOWFRAME();
}
BENCHMARK(KeyedFrames)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);

void EmptyFrame(benchmark::State& state) {
  for (auto _ : state) {
    SHOWFRAME();
    glFinish();
  }
}
BENCHMARK(EmptyFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("LP_NUM_THREADS", "0", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  char folder[] = "/tmp/quorral-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  setenv("TMPDIR", folder, 1);  // the run's error log goes here
  benchmark::Initialize(&argc, argv);

  OffscreenPlatform* platform = new OffscreenPlatform;
  if (!platform->Ready()) {
    std::fprintf(stderr, "no offscreen OpenGL context on this machine\n");
    return 1;
  }
  EngineSettings& s = engineSettings;
  s.screenWidth = 320;
  s.screenHeight = 240;
  s.framesPerSecond = 60;
  StartEngine(platform, nullptr, "", 1, "Quorral");  // enters the program's folder
  if (!LoadGameMedia()) {
    std::fprintf(stderr, "the game's media are missing beside the benchmark\n");
    return 1;
  }
  std::printf("%s, LP_NUM_THREADS=%s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              getenv("LP_NUM_THREADS"));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ShutdownEngine();
  delete platform;
  std::remove((std::string(folder) + "/ErrorLog.txt").c_str());
  rmdir(folder);
  return 0;
}
