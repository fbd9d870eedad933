/*
 * Builds the game's whole media folder. GenerateMedia first creates the folder and its subfolders.
 * It then writes the misc pictures with the start-up font, the two sounds, one PNG per stage and
 * one strip per fighter, each group through its own helper. Every write goes through Report, which
 * prints a message only on failure. Each helper folds its results as `Report(...) && ok`, so a
 * failed file never stops the files after it, yet the final result is still false.
 */
#include "tools/mediagen/media_set.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/mediagen/character_strip.h"
#include "tools/mediagen/effect_sprites.h"
#include "tools/mediagen/font_sheet.h"
#include "tools/mediagen/media_files.h"
#include "tools/mediagen/screen_overlays.h"
#include "tools/mediagen/sound_synth.h"
#include "tools/mediagen/stage_floor.h"
#include "tools/mediagen/stage_painter.h"

namespace {

// Hands the result back unchanged so callers can chain it.
bool Report(bool ok, const std::string& path) {
  if (!ok) std::fprintf(stderr, "mediagen: cannot write %s\n", path.c_str());
  return ok;
}

bool WriteCharacters(const std::string& folder) {
  bool ok = true;
  for (int n = 0; n < kFighterCount; ++n) {
    const std::string path = folder + "/chars/" + std::to_string(n + 1) + ".png";
    // Report runs before `&& ok`, so an earlier failure never short-circuits later writes. File
    // names are 1-based: fighter 0 goes to chars/1.png.
    ok = Report(WriteKeyedPng(path, PaintCharacterStrip(FighterLookOf(n))), path) && ok;
  }
  return ok;
}

bool WriteSounds(const std::string& folder) {
  const std::string loop = folder + "/sounds/1.wav";
  const std::string punch = folder + "/sounds/punch.wav";
  bool ok = Report(WriteWaveFile(loop, SynthesiseFightLoop(), kSoundRate), loop);
  return Report(WriteWaveFile(punch, SynthesisePunch(), kSoundRate), punch) && ok;
}

bool WriteStages(const std::string& folder) {
  bool ok = true;
  for (int n = 0; n < kStageCount; ++n) {
    const std::string path = folder + "/stages/bg" + std::to_string(n + 1) + ".png";
    ok = Report(WriteKeyedPng(path, PaintStage(n)), path) && ok;
  }
  return ok;
}

bool WriteMisc(const std::string& folder) {
  bool ok = true;
  const ArtImage font = PaintFontSheet();
  const std::string bmp = folder + "/smalfont.bmp";
  // The font sheet is painted once and written twice: as the black-keyed BMP at the folder root
  // and as a keyed PNG under misc.
  ok = Report(WriteBlackKeyedBmp(bmp, font), bmp) && ok;
  const struct {
    const char* name;
    ArtImage image;
  } pictures[] = {
      {"/misc/smalfont.png", font},
      {"/misc/splash.png", PaintSplash()},
      {"/misc/selection.png", PaintSelectionOverlay()},
      {"/misc/pause.png", PaintPauseOverlay()},
      {"/misc/defend.png", PaintDefendStrip()},
      {"/misc/shadow.png", PaintShadow()},
  };
  for (const auto& picture : pictures) {
    const std::string path = folder + picture.name;
    ok = Report(WriteKeyedPng(path, picture.image), path) && ok;
  }
  return ok;
}

}  // namespace

bool GenerateMedia(const std::string& folder) {
  std::error_code error;
  // The empty entry creates the folder itself. Failures land in error and are not checked here, so
  // a folder that cannot be made shows up later as failed writes.
  for (const char* sub : {"", "/misc", "/stages", "/chars", "/sounds"}) {
    std::filesystem::create_directories(folder + sub, error);
  }
  bool ok = true;
  // Every group runs even after an earlier one failed; ok ends false if any did.
  ok = WriteMisc(folder) && ok;
  ok = WriteSounds(folder) && ok;
  ok = WriteStages(folder) && ok;
  ok = WriteCharacters(folder) && ok;
  return ok;
}
