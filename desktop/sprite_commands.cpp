/*
 * Script commands that load pictures into the renderer's sprite slots and set its drawing options;
 * each does nothing, or answers 0, when engineSettings has no renderer. LoadIntoSlot is the shared
 * path. It frees the slot before resolving the name through the media archive, so a load that
 * fails still leaves that sprite empty.
 */
#include "desktop/sprite_commands.h"

#include <cstdio>

#include "core/basic_number.h"
#include "core/engine_settings.h"
#include "core/pakette_archive.h"
#include "desktop/renderer/zeza_ro_zaderozi.h"

namespace {

constexpr int32_t kNormalMapKey = 0x8000FF;

double LoadIntoSlot(const BasicString& name, double n, int32_t key, bool normalMap) {
  ZezaROZaderozi* renderer = engineSettings.renderer;
  const int32_t s = ToInt32(n);
  if (!renderer || !IsSpriteNumber(s)) return 0.0;
  renderer->FreeSprite(s);
  char path[1024];
  if (ResolvePaketteFile(engineSettings.mediaArchive, name.GetText(), path, sizeof path) == 0) {
#ifdef QUORRAL_HANDHELD
    std::printf("LOADSPRITE: failed to open file: %s\n", name.GetText());
#endif
    return 0.0;
  }
  // The renderer's load result is turned into the script's 1 or 0.
  return FromFlag(renderer->LoadSprite(s, path, key, normalMap));
}

}  // namespace

double LOADSPRITE(const BasicString& name, double n) {
  const ZezaROZaderozi* renderer = engineSettings.renderer;
  // The key is whatever spriteKeyColor holds at the moment of loading.
  return renderer ? LoadIntoSlot(name, n, renderer->spriteKeyColor, false) : 0.0;
}

double LOADNORMALMAP(const BasicString& name, double n) {
  return LoadIntoSlot(name, n, kNormalMapKey, true);
}

double LOADFRAMESTRIP(const BasicString& name, double n, double frameWidth, double frameHeight) {
  const double loaded = LOADSPRITE(name, n);
  ZezaROZaderozi* renderer = engineSettings.renderer;
  const int32_t s = ToInt32(n);
  // Tests the sprite's image width rather than LOADSPRITE's answer before setting frames.
  if (renderer && IsSpriteNumber(s) && renderer->sprites[s].imageWidth > 0) {
    renderer->SetAnimFrameSize(s, ToInt32(frameWidth), ToInt32(frameHeight));
  }
  return loaded;
}

void SETKEYCOLOR(double colour) {
  if (engineSettings.renderer) engineSettings.renderer->SetTransparentColor(ToColor(colour));
}

void SETSMOOTHING(double value) {
  if (engineSettings.renderer) engineSettings.renderer->SetSmoothing(ToFlag(value));
}

void QUERYSPRITESIZE(double n, double* width, double* height) {
  int32_t w = 0;
  int32_t h = 0;
  // w and h start at 0, so no renderer answers 0, 0.
  if (engineSettings.renderer) engineSettings.renderer->GetSpriteSize(ToInt32(n), &w, &h);
  *width = w;
  *height = h;
}
