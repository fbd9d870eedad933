// Music on the handheld: one piece through SDL_mixer, repeated by the mixer.

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "core/basic_number.h"
#include "core/engine_settings.h"
#include "core/pakette_archive.h"
#include "desktop/music_commands.h"
#include "handheld/device/handheld_device.h"
#include "handheld/handheld_music.h"
#include "handheld/music_file_loader.h"
#include "handheld/system/no_case_files.h"

namespace {

constexpr uint32_t kMusicNameBuffer = 1024;
constexpr double kNoLevel = -1.0;
constexpr const char* kNoMovies = "PLAYMOVIE + LOOPMOVIE only on Win32";

Mix_Music* currentMusic = nullptr;
double lastMusicLevel = kNoLevel;
// The last requested music name, from the first PLAYMUSIC to program exit.
BasicString* musicFileName = nullptr;

void FreeCurrentMusic() {
  lastMusicLevel = kNoLevel;
  if (currentMusic) Mix_FreeMusic(currentMusic);
  currentMusic = nullptr;
}

Mix_Music* LoadMusic(const char* resolved) {
  char found[kNoCaseResultSize];
  if (!GetNoCaseName4Input(resolved, found)) return nullptr;
  return LoadMusicFile(found);
}

}  // namespace

Mix_Music* CurrentMusic() { return currentMusic; }

double LastMusicLevel() { return lastMusicLevel; }

bool ResolveMusicArchiveName(BasicString& name) {
  char* buffer = name.GetBuffer(kMusicNameBuffer);
  const bool resolved =
      ResolvePaketteFile(engineSettings.musicArchive, buffer, buffer, kMusicNameBuffer) != 0;
  name.UpdateLength();
  return resolved;
}

void PLAYMUSIC(const BasicString& fileName) {
  FreeCurrentMusic();
  if (!musicFileName) {
    musicFileName = new (std::nothrow) BasicString();
    if (!musicFileName) return;
    std::atexit(FreeMusicFileName);
  }
  *musicFileName = fileName;
  if (!ResolveMusicArchiveName(*musicFileName)) return;
  currentMusic = LoadMusic(musicFileName->GetText());
  if (!currentMusic) {
    std::printf("PLAYMUSIC:\n%s\n", SDL_GetError());
  } else {
    // The volume comes first: the mixer's thread may mix the piece's first
    // buffer before the next call.
    Mix_VolumeMusic(MIX_MAX_VOLUME);
    Mix_PlayMusic(currentMusic, -1);
  }
  // Every start leaves the music at full volume.
  lastMusicLevel = 1;
  Mix_VolumeMusic(MIX_MAX_VOLUME);
}

void HALTMUSIC() { FreeCurrentMusic(); }

void SETMUSICLEVEL(double level) {
  if (level == lastMusicLevel) return;
  lastMusicLevel = level;
  Mix_VolumeMusic(SaturateToInt32(level * MIX_MAX_VOLUME));
}

// The mixer repeats the music by itself.
void RestartEndedMusic() {}

void SetMusicClock(MusicClock) {}

void FreeMusicFileName() {
  delete musicFileName;
  musicFileName = nullptr;
}

void PLAYMOVIE(const BasicString&) { std::printf("%s\n", kNoMovies); }

void LOOPMOVIE(const BasicString&) { std::printf("%s\n", kNoMovies); }

int32_t PlayMovieFile(BasicString, int32_t) {
  std::printf("%s\n", kNoMovies);
  return 0;
}
