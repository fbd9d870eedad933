// The SDL2 program the desktop cost benchmark sets the game against: a
// plain SDL2 program drawing the game's media with SDL2's own renderer,
// pacing itself by sleeping, as such programs do.
//   sdl_yardstick selection MEDIA  - shows the splash, loads what the game
//                                    loads at start-up into textures, then
//                                    shows the selection screen at 60 Hz
//   sdl_yardstick fight MEDIA      - draws a fight frame at 60 Hz
// Both run until they are ended (a signal, or the window closed).

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "benchmarks/sdl_scene.h"

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;

bool WindowClosed() {
  SDL_Event event;
  bool closed = false;
  while (SDL_PollEvent(&event)) closed = closed || event.type == SDL_QUIT;
  return closed;
}

// Sleeps in whole milliseconds until the next due time; missed periods are
// skipped.
void SleepUntilDue(double& due) {
  const double now = static_cast<double>(SDL_GetPerformanceCounter()) * 1000.0 /
                     static_cast<double>(SDL_GetPerformanceFrequency());
  due += kFrameMs;
  if (due < now) due = now;
  const double left = due - now;
  if (left >= 1.0) SDL_Delay(static_cast<Uint32>(left));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (std::strcmp(argv[1], "selection") != 0 && std::strcmp(argv[1], "fight") != 0)) {
    std::fprintf(stderr, "usage: sdl_yardstick selection|fight MEDIA_FOLDER\n");
    return 2;
  }
  const bool selection = std::strcmp(argv[1], "selection") == 0;
  const std::string media = argv[2];
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "%s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("yardstick", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, 320, 240, SDL_WINDOW_OPENGL);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (!renderer) {
    std::fprintf(stderr, "%s\n", SDL_GetError());
    return 1;
  }
  SdlSceneMedia scene;
  if (selection) {
    scene.splash = LoadSdlTexture(renderer, media, "misc/splash.png", true);
    SDL_RenderCopy(renderer, scene.splash, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    WindowClosed();
  }
  if (!LoadSdlSceneMedia(renderer, media, selection, scene)) {
    std::fprintf(stderr, "the game's media are missing in %s\n", media.c_str());
    return 1;
  }
  double due = 0;
  for (int32_t step = 0; !WindowClosed(); ++step) {
    SDL_RenderClear(renderer);
    if (selection) {
      DrawSdlSelectionScene(renderer, scene);
    } else {
      DrawSdlFightScene(renderer, scene, step / 6, false);
    }
    SDL_RenderPresent(renderer);
    SleepUntilDue(due);
  }
  FreeSdlSceneMedia(scene);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
