/*
 * Turns the game's pictures into SDL2 textures and draws the fight and selection scenes from them
 * with SDL2's renderer. LoadSdlSceneMedia fills an SdlSceneMedia through LoadSdlTexture. The two
 * draw functions read its stage, shadow, pause, selection and first two character strips, and
 * FreeSdlSceneMedia destroys every texture and resets the struct. Character strips hold 48 x 48
 * frames in rows, and FrameRect finds a frame by its index. The draw functions assume those
 * textures were loaded first.
 */
#include "benchmarks/sdl_scene.h"

#include "desktop/image/read_image_file.h"
#include "desktop/image/rgba_image.h"

namespace {

// Handed to ReadImageFile as the colour key of every picture this file loads.
constexpr int32_t kGameKeyColour = 39968;
constexpr int32_t kFrameSide = 48;

// The engine's alpha test lets through alpha above 0.05.
constexpr uint8_t kAlphaTestLimit = 12;

// Frames run left to right, then row by row, with width / 48 columns. For example, a 288-wide
// strip has 6 columns, so k = 42 gives x = 0 and y = 7 * 48 = 336. A texture narrower than 48, or
// one that cannot be queried, yields an empty rectangle.
SDL_Rect FrameRect(SDL_Texture* strip, int32_t k) {
  int w = 0;
  int h = 0;
  SDL_QueryTexture(strip, nullptr, nullptr, &w, &h);
  const int columns = w / kFrameSide;
  if (columns <= 0) return SDL_Rect{0, 0, 0, 0};
  return SDL_Rect{(k % columns) * kFrameSide, (k / columns) * kFrameSide, kFrameSide, kFrameSide};
}

void CopyFrame(SDL_Renderer* renderer, SDL_Texture* strip, int32_t k, int x, int y) {
  const SDL_Rect from = FrameRect(strip, k);
  const SDL_Rect to{x, y, kFrameSide, kFrameSide};
  SDL_RenderCopy(renderer, strip, &from, &to);
}

// Copies at the texture's own size, so nothing is scaled.
void CopyWhole(SDL_Renderer* renderer, SDL_Texture* texture, int x, int y) {
  int w = 0;
  int h = 0;
  SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
  const SDL_Rect to{x, y, w, h};
  SDL_RenderCopy(renderer, texture, nullptr, &to);
}

}  // namespace

SDL_Texture* LoadSdlTexture(SDL_Renderer* renderer, const std::string& mediaFolder,
                            const char* file, bool opaque) {
  RgbaImage image;
  const std::string path = mediaFolder + "/" + file;
  if (!ReadImageFile(image, path.c_str(), kGameKeyColour)) return nullptr;
  // Alpha 12 becomes 0 and alpha 13 becomes 255, so blending with only these two values gives the
  // pixels the engine's alpha test gives.
  if (!opaque) {
    uint8_t* alpha = image.pixels + 3;
    // The pixel count is taken in 64 bits, so width times height cannot overflow.
    for (int64_t i = 0; i < int64_t{image.width} * image.height; ++i, alpha += 4) {
      *alpha = *alpha > kAlphaTestLimit ? 255 : 0;
    }
  }
  // On a little-endian machine this format's bytes lie in memory as R, G, B, A, the byte order of
  // the image's pixels.
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888,
                                           SDL_TEXTUREACCESS_STATIC, image.width, image.height);
  if (!texture) return nullptr;
  SDL_UpdateTexture(texture, nullptr, image.pixels, image.width * 4);
  SDL_SetTextureBlendMode(texture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  return texture;
}

bool LoadSdlSceneMedia(SDL_Renderer* renderer, const std::string& folder, bool everything,
                       SdlSceneMedia& media) {
  media.pause = LoadSdlTexture(renderer, folder, "misc/pause.png", false);
  media.shadow = LoadSdlTexture(renderer, folder, "misc/shadow.png", false);
  // These counts must stay within the 32 stage slots and 16 character slots of SdlSceneMedia.
  media.stageCount = everything ? 32 : 1;
  media.characterCount = everything ? 16 : 2;
  // Loading goes on after a failure, so every texture that did load is kept in media for
  // FreeSdlSceneMedia to destroy.
  bool all = media.pause && media.shadow;
  for (int32_t n = 0; n < media.stageCount; ++n) {
    const std::string file = "stages/bg" + std::to_string(n + 1) + ".png";
    media.stages[n] = LoadSdlTexture(renderer, folder, file.c_str(), true);
    all = all && media.stages[n];
  }
  for (int32_t n = 0; n < media.characterCount; ++n) {
    const std::string file = "chars/" + std::to_string(n + 1) + ".png";
    media.characters[n] = LoadSdlTexture(renderer, folder, file.c_str(), false);
    all = all && media.characters[n];
  }
  if (everything) {
    media.font = LoadSdlTexture(renderer, folder, "misc/smalfont.png", false);
    media.selection = LoadSdlTexture(renderer, folder, "misc/selection.png", false);
    media.defend = LoadSdlTexture(renderer, folder, "misc/defend.png", false);
    all = all && media.font && media.selection && media.defend;
  }
  return all;
}

void FreeSdlSceneMedia(SdlSceneMedia& media) {
  for (SDL_Texture* t : {media.splash, media.font, media.pause, media.selection, media.defend,
                         media.shadow}) {
    if (t) SDL_DestroyTexture(t);
  }
  for (SDL_Texture* t : media.stages) {
    if (t) SDL_DestroyTexture(t);
  }
  for (SDL_Texture* t : media.characters) {
    if (t) SDL_DestroyTexture(t);
  }
  // Leaves null pointers and zero counts, so a second free does nothing.
  media = SdlSceneMedia{};
}

void DrawSdlFightScene(SDL_Renderer* renderer, const SdlSceneMedia& media, int32_t step,
                       bool paused) {
  SDL_RenderCopy(renderer, media.stages[0], nullptr, nullptr);
  CopyWhole(renderer, media.shadow, 60 + 10, 110 + 35);
  // Cycles six frames, starting at 42 for the first fighter and at 36 for the second.
  CopyFrame(renderer, media.characters[0], 42 + step % 6, 60, 110);
  CopyWhole(renderer, media.shadow, 150 + 10, 110 + 35);
  CopyFrame(renderer, media.characters[1], 36 + step % 6, 150, 110);
  if (paused) CopyWhole(renderer, media.pause, 0, 0);
}

void DrawSdlSelectionScene(SDL_Renderer* renderer, const SdlSceneMedia& media) {
  const SDL_Rect preview{81, 48, 200, 150};
  // Linear filtering applies only to this stretched 200 x 150 preview; it is set back to nearest
  // so that later copies of the stage stay hard-edged.
  SDL_SetTextureScaleMode(media.stages[0], SDL_ScaleModeLinear);
  SDL_RenderCopy(renderer, media.stages[0], nullptr, &preview);
  SDL_SetTextureScaleMode(media.stages[0], SDL_ScaleModeNearest);
  CopyWhole(renderer, media.selection, 0, 0);
  CopyFrame(renderer, media.characters[1], 82, 30, 160);
  CopyFrame(renderer, media.characters[0], 32, 240, 160);
}
