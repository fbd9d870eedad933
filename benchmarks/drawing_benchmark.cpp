// The cost of 2D drawing, the game's own media loaded as the game loads
// them, beside SDL2's own renderer drawing the same scenes from the same
// media with the same pixels (checked before the runs, and reported):
//   GameScene     - one frame of the fight as the game draws it while
//                   paused: the stage, two keyed shadows, two keyed 48 x 48
//                   fighter frames, the mostly transparent pause overlay,
//                   and SHOWFRAME.
//   FightScene    - the same without the overlay, as a running fight.
//   SdlDrawsTheSameScene/paused, /fight - the yardstick: those scenes by
//                   SDL2's renderer, presented (SDL_RenderPresent).
//   KeyedFrames   - keyed 48 x 48 frames of a fighter strip; the counter
//                   frames_in_16.7ms says how many fit in one frame's time.
//   KeyedFramesShown - the same, each batch presented with SHOWFRAME.
//   TurnedOrStretchedFrames - a thousand 48 x 48 frames turned or
//                   stretched, smoothed or not.
//   EmptyFrame    - SHOWFRAME alone, what every frame costs at least.
// Every iteration ends with its frame finished (glFinish, or the present,
// which finishes the picture it hands over), so the rasterizing is counted. Mesa's
// llvmpipe takes LP_NUM_THREADS from the environment (make bench runs both
// one thread on the calling thread, 0, and its default); the program prints
// which. The engine draws on the offscreen platform, where presenting is
// free; with --window it draws into a real window on $DISPLAY (make bench
// runs KeyedFramesShown so under an Xvfb), as SDL2's renderer always does.
// Run with: make bench (or build/bin/drawing_benchmark beside the media).

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "benchmarks/sdl_scene.h"
#include "core/engine_lifetime.h"
#include "core/engine_settings.h"
#include "desktop/blit_commands.h"
#include "desktop/engine_startup.h"
#include "desktop/frame_commands.h"
#include "desktop/platform/offscreen_platform.h"
#include "desktop/platform/sdl_platform.h"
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

DesktopPlatform* platform = nullptr;
bool onWindow = false;
int32_t pixelsDiffering[2] = {-1, -1};  // by paused

// The media as the game loads them.
bool LoadGameMedia() {
  SETKEYCOLOR(kGameKeyColour);
  return LOADSPRITE("stages/bg1.png", kStage) != 0 && LOADSPRITE("misc/shadow.png", kShadow1) != 0 &&
         LOADSPRITE("misc/shadow.png", kShadow2) != 0 &&
         LOADFRAMESTRIP("chars/1.png", kFighter1, kFrameSize, kFrameSize) != 0 &&
         LOADFRAMESTRIP("chars/2.png", kFighter2, kFrameSize, kFrameSize) != 0 &&
         LOADSPRITE("misc/pause.png", kOverlay) != 0;
}

// The yardstick benchmarks leave SDL's context current.
void UseEngineContext() { engineSettings.mainWindow->MakeCurrent(); }

// The scene of sdl_scene.h's DrawSdlFightScene, drawn by the engine.
void DrawEngineScene(int step, bool paused) {
  BLITSPRITE(kStage, 0, 0);
  BLITSPRITE(kShadow1, 60 + 10, 110 + 35);
  BLITFRAME(kFighter1, 42 + step % 6, 60, 110);
  BLITSPRITE(kShadow2, 150 + 10, 110 + 35);
  BLITFRAME(kFighter2, 36 + step % 6, 150, 110);
  if (paused) BLITSPRITE(kOverlay, 0, 0);
}

void EngineScene(benchmark::State& state) {
  UseEngineContext();
  const bool paused = state.range(0) != 0;
  int step = 0;
  for (auto _ : state) {
    DrawEngineScene(step, paused);
    SHOWFRAME();  // presenting finishes the frame
    ++step;
  }
}
BENCHMARK(EngineScene)->Name("GameScene")->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(EngineScene)->Name("FightScene")->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

// --- SDL2's renderer on SDL's offscreen video driver; not beside the
// engine's own SDL window (--window), whose video it would take down ---

struct SdlYardstick {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SdlSceneMedia media;
  bool videoStarted = false;
  bool Open() {
    if (onWindow) return false;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    videoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!videoStarted) return false;
    window = SDL_CreateWindow("yardstick", 0, 0, 320, 240, SDL_WINDOW_OPENGL);
    renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    return renderer && LoadSdlSceneMedia(renderer, ".", false, media);
  }
  ~SdlYardstick() {
    FreeSdlSceneMedia(media);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    unsetenv("SDL_VIDEODRIVER");
  }
};


void SdlDrawsTheSameScene(benchmark::State& state) {
  const bool paused = state.range(0) != 0;
  SdlYardstick sdl;
  if (!sdl.Open()) {
    state.SkipWithError(onWindow ? "not beside --window" : SDL_GetError());
    return;
  }
  auto finish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
  int step = 0;
  for (auto _ : state) {
    SDL_RenderClear(sdl.renderer);
    DrawSdlFightScene(sdl.renderer, sdl.media, step, paused);
    SDL_RenderPresent(sdl.renderer);
    if (finish) finish();
    ++step;
  }
  state.SetLabel(paused ? "paused" : "fight");
  state.counters["pixels_differing"] = pixelsDiffering[paused ? 1 : 0];
}
BENCHMARK(SdlDrawsTheSameScene)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

// The engine's picture of both scenes against SDL2's: pixels whose colour
// differs (-1 when one cannot be drawn).
void ComparePictures() {
  std::vector<uint8_t> engine[2];
  for (int paused = 0; paused < 2; ++paused) {
    DrawEngineScene(0, paused != 0);
    glFinish();
    engine[paused].resize(320 * 240 * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 320, 240, GL_RGBA, GL_UNSIGNED_BYTE, engine[paused].data());
    SHOWFRAME();
  }
  {
    SdlYardstick sdl;
    if (sdl.Open()) {
      for (int paused = 0; paused < 2; ++paused) {
        SDL_RenderClear(sdl.renderer);
        DrawSdlFightScene(sdl.renderer, sdl.media, 0, paused != 0);
        std::vector<uint8_t> picture(320 * 240 * 4);
        if (SDL_RenderReadPixels(sdl.renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, picture.data(),
                                 320 * 4) != 0) {
          continue;
        }
        SDL_RenderPresent(sdl.renderer);
        int32_t differing = 0;
        for (int y = 0; y < 240; ++y)
          for (int x = 0; x < 320; ++x) {
            const uint8_t* a = &engine[paused][((239 - y) * 320 + x) * 4];  // GL rows bottom-up
            const uint8_t* b = &picture[(y * 320 + x) * 4];
            if (std::memcmp(a, b, 3) != 0) ++differing;
          }
        pixelsDiffering[paused] = differing;
      }
    }
  }
  UseEngineContext();
}

void KeyedFrames(benchmark::State& state, bool shown) {
  UseEngineContext();
  const int count = static_cast<int>(state.range(0));
  uint32_t seed = 12345;
  // Shown at once: no frame wait.
  FRAMERATE(1e9);
  for (auto _ : state) {
    for (int i = 0; i < count; ++i) {
      seed = seed * 1664525u + 1013904223u;
      BLITFRAME(kFighter1, (seed >> 8) % 84, (seed >> 16) % 272, (seed >> 24) % 192);
    }
    if (shown) {
      SHOWFRAME();
    } else {
      glFinish();
    }
  }
  if (!onWindow) FRAMERATE(60);
  state.counters["frames_in_16.7ms"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * count * kFrameMs / 1000.0,
                         benchmark::Counter::kIsRate);
  if (!shown) SHOWFRAME();
}
BENCHMARK_CAPTURE(KeyedFrames, , false)->Arg(1000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(KeyedFrames, Shown, true)
    ->Name("KeyedFramesShown")
    ->Arg(1000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Turned (range 1: 0) or stretched (1) 48 x 48 frames, smoothed or not
// (range 0), a thousand to a batch: a smoothed frame is drawn in nine
// pieces so its samples stay inside it, a plain one in one.
void TurnedOrStretchedFrames(benchmark::State& state) {
  UseEngineContext();
  const bool smoothed = state.range(0) != 0;
  const bool stretched = state.range(1) != 0;
  uint32_t seed = 12345;
  FRAMERATE(1e9);
  for (auto _ : state) {
    SETSMOOTHING(smoothed ? 1 : 0);
    for (int i = 0; i < 1000; ++i) {
      seed = seed * 1664525u + 1013904223u;
      const double k = (seed >> 8) % 84;
      const double x = (seed >> 16) % 272;
      const double y = (seed >> 24) % 192;
      if (stretched) {
        BLITFRAMESTRETCHED(kFighter1, k, x, y, 40 + seed % 24, 40 + (seed >> 4) % 24);
      } else {
        BLITFRAMEROTOZOOM(kFighter1, k, x, y, seed % 360, 1.25);
      }
    }
    glFinish();
  }
  if (!onWindow) FRAMERATE(60);
  state.counters["frames_in_16.7ms"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 1000 * kFrameMs / 1000.0, benchmark::Counter::kIsRate);
  SETSMOOTHING(1);
  SHOWFRAME();
}
BENCHMARK(TurnedOrStretchedFrames)
    ->ArgNames({"smoothed", "stretched"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void EmptyFrame(benchmark::State& state) {
  UseEngineContext();
  for (auto _ : state) SHOWFRAME();
}
BENCHMARK(EmptyFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--window") == 0) onWindow = true;
  }
  char folder[] = "/tmp/quorral-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  setenv("TMPDIR", folder, 1);  // the run's error log goes here
  benchmark::Initialize(&argc, argv);

  if (onWindow) {
    platform = new SdlPlatform;
  } else {
    auto* offscreen = new OffscreenPlatform;
    if (!offscreen->Ready()) {
      std::fprintf(stderr, "no offscreen OpenGL context on this machine\n");
      return 1;
    }
    platform = offscreen;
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
  if (onWindow) {
    // A real clock: frames go unpaced, and a window without focus does not
    // pause the program.
    FRAMERATE(1e9);
    PAUSEINBACKGROUND(0);
    engineSettings.paused = 0;
  }
  const char* threads = getenv("LP_NUM_THREADS");
  std::printf("%s, LP_NUM_THREADS=%s, %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              threads ? threads : "(default)", onWindow ? "a window on $DISPLAY" : "offscreen");
  ComparePictures();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ShutdownEngine();
  delete platform;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
