// Speed of the game on the offscreen platform: start-up to the first
// selection frame (every strip and stage decoded and uploaded), and one
// pass of a running and of a paused fight (logic, drawing and the present,
// with the frame wait taken by the virtual clock), beside SDL2's own
// renderer drawing those scenes from the same media (benchmarks/sdl_scene.h;
// drawing_benchmark checks that its pixels are the engine's). Mesa's
// llvmpipe takes LP_NUM_THREADS from the environment; make bench runs both
// one thread (0) and its default.

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "benchmarks/sdl_scene.h"

#include "core/engine_lifetime.h"
#include "game/game_main.h"
#include "game/game_variables.h"
#include "tests/game/support/scripted_game.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kKeyF = 33;
constexpr int32_t kFirstSelectionFrame = 2;

void StartUpToSelection(benchmark::State& state) {
  for (auto _ : state) {
    auto game = std::make_unique<ScriptedGame>();
    if (!game->Ready()) {
      state.SkipWithError("no offscreen OpenGL context");
      return;
    }
    game->mixSound = false;
    const Clock::time_point start = Clock::now();
    Clock::time_point shown = start;
    game->StartEngineForGame();
    game->RunGame([&](const GameFrame& frame) {
      if (frame.number != kFirstSelectionFrame) return;
      glFinish();
      shown = Clock::now();
      frame.EndGame();
    });
    state.SetIterationTime(std::chrono::duration<double>(shown - start).count());
    game.reset();
  }
}
BENCHMARK(StartUpToSelection)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The fight runs on by itself: fighter 2 walks up and attacks, fighter 1
// is hit, knocked back and down. Paused, the pass draws the pause scene.
void FightPassOf(benchmark::State& state, bool paused) {
  ScriptedGame game;
  if (!game.Ready()) {
    state.SkipWithError("no offscreen OpenGL context");
    return;
  }
  game.mixSound = false;
  game.StartEngineForGame();
  game.RunGame([](const GameFrame& frame) {
    if (frame.number == kFirstSelectionFrame) frame.Hold({kKeyF});
    if (frame.number == kFirstSelectionFrame + 1) {
      frame.Hold({});
      frame.EndGame();
    }
  });
  game.script = nullptr;
  gameVariables.fightPaused = paused ? 1 : 0;
  for (auto _ : state) ::FightPass();  // its present finishes the frame
  state.counters["hits taken"] = gameVariables.fighter1.hits;
}
BENCHMARK_CAPTURE(FightPassOf, running, false)->Name("OneFightPass")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FightPassOf, paused, true)->Name("PausedPass")->Unit(benchmark::kMicrosecond);

// The yardstick: SDL2's own renderer on the same Mesa drawing the scene of
// a running fight (0) or of the pause (1), presenting and finishing it.
void SdlDrawsTheSameScene(benchmark::State& state) {
  const bool paused = state.range(0) != 0;
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_Window* window = SDL_CreateWindow("yardstick", 0, 0, 320, 240, SDL_WINDOW_OPENGL);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  SdlSceneMedia media;
  if (!renderer || !LoadSdlSceneMedia(renderer, QUORRAL_MEDIA_DIR, false, media)) {
    state.SkipWithError(renderer ? "the game's media are missing" : SDL_GetError());
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return;
  }
  auto finish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
  int32_t step = 0;
  for (auto _ : state) {
    SDL_RenderClear(renderer);
    DrawSdlFightScene(renderer, media, step++, paused);
    SDL_RenderPresent(renderer);
    if (finish) finish();
  }
  state.SetLabel(paused ? "paused" : "fight");
  FreeSdlSceneMedia(media);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  unsetenv("SDL_VIDEODRIVER");
}
BENCHMARK(SdlDrawsTheSameScene)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The error logs go to a folder of the run's own, removed at the end.
  char folder[] = "/tmp/quorral-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  setenv("TMPDIR", folder, 1);
  const char* threads = getenv("LP_NUM_THREADS");
  std::printf("LP_NUM_THREADS=%s\n", threads ? threads : "(default)");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
