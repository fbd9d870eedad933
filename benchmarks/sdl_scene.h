#pragma once
// The yardstick: the game's scenes drawn by SDL2's own renderer from the
// same media, with the same pixels as the engine draws them. The engine
// draws keyed sprites with an alpha test and no blending, so their texels
// are made fully clear or fully opaque here and blended; the opaque stage
// is copied without blending, as the engine copies it.

#include <SDL2/SDL.h>

#include <cstdint>
#include <string>

struct SdlSceneMedia {
  SDL_Texture* splash = nullptr;
  SDL_Texture* font = nullptr;
  SDL_Texture* pause = nullptr;
  SDL_Texture* selection = nullptr;
  SDL_Texture* defend = nullptr;
  SDL_Texture* shadow = nullptr;
  SDL_Texture* stages[32] = {};
  SDL_Texture* characters[16] = {};
  int32_t stageCount = 0;
  int32_t characterCount = 0;
};

// Reads one picture of the media folder into a static texture; null when
// it cannot be read.
SDL_Texture* LoadSdlTexture(SDL_Renderer* renderer, const std::string& mediaFolder,
                            const char* file, bool opaque);

// What the game loads at start-up (every stage and strip), or only what
// one fight draws (the first stage, the shadow, strips 1 and 2, the pause
// overlay). False when a file is missing.
bool LoadSdlSceneMedia(SDL_Renderer* renderer, const std::string& mediaFolder, bool everything,
                       SdlSceneMedia& media);
void FreeSdlSceneMedia(SdlSceneMedia& media);

// A fight frame as drawing_benchmark's GameScene draws it: the stage, two
// shadows, two 48 x 48 frames (step picks the frames), and the pause
// overlay when paused.
void DrawSdlFightScene(SDL_Renderer* renderer, const SdlSceneMedia& media, int32_t step,
                       bool paused);

// The selection screen as the game shows it first: the first stage
// stretched into the preview, the selection picture, the two fighters.
void DrawSdlSelectionScene(SDL_Renderer* renderer, const SdlSceneMedia& media);
