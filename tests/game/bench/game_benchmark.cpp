// Speed of the game on the offscreen platform: start-up to the first
// selection frame (every strip and stage decoded and uploaded), and one
// fight pass (logic and drawing, with the frame wait taken by the virtual
// clock).

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/engine_lifetime.h"
#include "desktop/scan_codes.h"
#include "game/game_main.h"
#include "game/game_variables.h"
#include "tests/game/support/scripted_game.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kKeyF = 33;
constexpr int32_t kFirstSelectionFrame = 2;

// The error log goes to a folder of the benchmark's own.
void UseOwnTemporaryFolder() {
  static std::string folder;
  if (!folder.empty()) return;
  char pattern[] = "/tmp/quorral-bench-XXXXXX";
  if (mkdtemp(pattern)) folder = pattern;
  setenv("TMPDIR", folder.c_str(), 1);
}

void StartUpToSelection(benchmark::State& state) {
  UseOwnTemporaryFolder();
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
// is hit, knocked back and down.
void OneFightPass(benchmark::State& state) {
  UseOwnTemporaryFolder();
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
  for (auto _ : state) {
    ::FightPass();
    glFinish();
  }
  state.counters["hits taken"] = gameVariables.fighter1.hits;
}
BENCHMARK(OneFightPass)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
