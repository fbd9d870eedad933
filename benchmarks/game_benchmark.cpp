// Speed of the game on the offscreen platform: start-up to the first
// selection frame (every strip and stage decoded and uploaded), and one
// fight pass (logic and drawing, with the frame wait taken by the virtual
// clock).

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/engine_lifetime.h"
#include "desktop/image/read_image_file.h"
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

// The yardstick: SDL2's own renderer on the same Mesa, drawing the same
// scene (the stage, two shadows, two frames of 48 x 48) and finishing it.
SDL_Texture* TextureOf(SDL_Renderer* renderer, const char* file, SDL_ScaleMode scale) {
  RgbaImage image;
  const std::string path = std::string(QUORRAL_MEDIA_DIR) + "/" + file;
  if (!ReadImageFile(image, path.c_str(), 39968)) return nullptr;
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888,
                                           SDL_TEXTUREACCESS_STATIC, image.width, image.height);
  SDL_UpdateTexture(texture, nullptr, image.pixels, image.width * 4);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, scale);
  return texture;
}

void SdlDrawsTheSameScene(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_Window* window = SDL_CreateWindow("yardstick", 0, 0, 320, 240, SDL_WINDOW_OPENGL);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (!renderer) {
    state.SkipWithError(SDL_GetError());
    SDL_Quit();
    return;
  }
  auto finish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
  // The engine filters 2D drawing linearly unless the game says otherwise.
  const SDL_ScaleMode scale = state.range(0) ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
  SDL_Texture* stage = TextureOf(renderer, "stages/bg1.png", scale);
  SDL_Texture* shadow = TextureOf(renderer, "misc/shadow.png", scale);
  SDL_Texture* strip = TextureOf(renderer, "chars/1.png", scale);
  const SDL_Rect frame{0, 0, 48, 48};
  for (auto _ : state) {
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, stage, nullptr, nullptr);
    for (int x : {60, 140}) {
      const SDL_Rect shadowAt{x + 10, 135, 28, 14};
      const SDL_Rect frameAt{x, 100, 48, 48};
      SDL_RenderCopy(renderer, shadow, nullptr, &shadowAt);
      SDL_RenderCopy(renderer, strip, &frame, &frameAt);
    }
    SDL_RenderPresent(renderer);
    if (finish) finish();
  }
  state.SetLabel(state.range(0) ? "linear" : "nearest");
  SDL_DestroyTexture(stage);
  SDL_DestroyTexture(shadow);
  SDL_DestroyTexture(strip);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
}
BENCHMARK(SdlDrawsTheSameScene)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
