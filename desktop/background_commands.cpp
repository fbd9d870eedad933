/*
 * Background commands resolve a media name through the media archive to a file path and pass it to
 * the renderer's background slots. Slot 0 is the lasting backdrop. The cross-fade borrows slot 2
 * for the old picture and slot 1 for the new one, and frees both when it ends. Every command
 * returns at once when there is no renderer.
 */
#include "desktop/background_commands.h"

#include "core/engine_settings.h"
#include "core/pakette_archive.h"
#include "core/runtime_error.h"
#include "desktop/frame_commands.h"
#include "desktop/renderer/zeza_ro_zaderozi.h"

namespace {

constexpr double kCrossFadeMs = 1500.0;
constexpr size_t kPathBytes = 1024;

// True when the archive lookup gives a path; the path is bounded by the size of the array.
bool ResolveMediaName(const BasicString& name, char (&path)[kPathBytes]) {
  return ResolvePaketteFile(engineSettings.mediaArchive, name.GetText(), path, sizeof path) != 0;
}

void EmptyBackdrop(ZezaROZaderozi& renderer) {
  renderer.FreeBackground(0);
  renderer.ClearColourBuffer();
}

}  // namespace

void CLEARBACKGROUND() {
  ZezaROZaderozi* renderer = engineSettings.renderer;
  if (!renderer) return;
  EmptyBackdrop(*renderer);
}

void GRABSCREENTOBACKGROUND() {
  if (engineSettings.renderer) engineSettings.renderer->GrabScreenToBackground(0);
}

void LOADBACKGROUNDIMAGE(BasicString name) {
  ZezaROZaderozi* renderer = engineSettings.renderer;
  if (!renderer) return;
  AppendErrorLog("Loadbmp");
  AppendErrorLog("Paketteing");
  char path[kPathBytes];
  // A name that resolves to nothing and a file that will not load both leave an empty, cleared
  // backdrop rather than the old picture.
  if (!ResolveMediaName(name, path)) {
    AppendErrorLog("failed");
    EmptyBackdrop(*renderer);
    return;
  }
  AppendErrorLog("OK?");
  if (renderer->LoadBackground(0, path)) {
    renderer->DrawBackground(0);
    return;
  }
  EmptyBackdrop(*renderer);
}

// Old picture (background 2) and new (background 1) are both drawn
// additively, at f and 1 - f, onto the cleared back buffer.
double CROSSFADETOIMAGE(BasicString name) {
  ZezaROZaderozi* renderer = engineSettings.renderer;
  if (!renderer) return 0;
  char path[kPathBytes];
  if (!ResolveMediaName(name, path)) return 0;
  // The screen must be copied before EmptyBackdrop clears it, or the old picture would be lost.
  renderer->GrabScreenToBackground(2);
  renderer->LoadBackground(1, path);
  EmptyBackdrop(*renderer);
  const double end = NowMilliseconds() + kCrossFadeMs;
  double f = 0.9;
  do {
    renderer->SetBlendMode(static_cast<float>(f));
    renderer->DrawBackground(2);
    renderer->SetBlendMode(static_cast<float>(1.0 - f));
    renderer->DrawBackground(1);
    SHOWFRAME();
    // f is the share of the 1500 ms still left: 750 ms in, it is 0.5 and both pictures are drawn
    // at half strength. The loop ends once f leaves (0, 1).
    f = (end - NowMilliseconds()) / kCrossFadeMs;
  } while (f > 0 && f < 1);
  renderer->FreeBackground(1);
  renderer->FreeBackground(2);
  // The image is loaded again as background 0 so that SHOWFRAME keeps drawing it after the fade;
  // the result is 1 whether this load succeeds or not.
  renderer->LoadBackground(0, path);
  renderer->SetBlendMode(0.0f);
  renderer->DrawBackground(0);
  SHOWFRAME();
  return 1;
}
