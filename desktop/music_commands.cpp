#include "desktop/music_commands.h"

#include <cstdlib>
#include <new>

#include "core/basic_number.h"
#include "core/engine_settings.h"
#include "core/pakette_archive.h"
#include "desktop/frame_commands.h"
#include "desktop/media/media_window.h"
#include "desktop/music_pointer.h"

namespace {

constexpr uint32_t kMusicNameBuffer = 1024;
constexpr uint32_t kMusicNameRequest = 256;
constexpr double kNoLevel = -1.0;

// The last level sent to the music window; -1 when none.
double musicLevelCache = kNoLevel;
// The resolved music name, from the first PLAYMUSIC to program exit.
BasicString* musicFileName = nullptr;

double EngineElapsedMs() { return ELAPSEDMS(); }

MusicClock musicClock = EngineElapsedMs;

// Sets the time format to milliseconds and answers the piece's length.
int32_t MusicLength(MediaWindow* window) {
  if (!window) return 0;
  window->SetTimeFormat("ms");
  return window->GetLength();
}

// The end time of a piece of length starting now; a short or unknown
// length counts as kShortestMusicRun.
double MusicEndTime(int32_t length) {
  const double run = length < kShortestMusicRun ? kShortestMusicRun : length;
  return musicClock() + run;
}

// Starts the piece from where it stands. A player that repeats it itself
// goes from its end to its start with no gap and needs no length to find
// the end, which the mixer cannot always tell (MIDI) or tells only roughly
// (MOD): then no restart is ever due.
void StartMusic(MediaWindow& window) {
  if (window.PlayRepeating() == 0) {
    engineSettings.musicEndTime = 0.0;
  } else {
    window.Play();
  }
}

void SendVolume(double level) {
  if (engineSettings.musicWindow) engineSettings.musicWindow->SetVolume(ToInt32(level * 1000.0));
}

}  // namespace

bool ResolveMusicArchiveName(BasicString& name) {
  char* buffer = name.GetBuffer(kMusicNameBuffer);
  if (!ResolvePaketteFile(engineSettings.musicArchive, buffer, buffer, kMusicNameRequest)) {
    return false;
  }
  name.UpdateLength();
  return true;
}

void SetMusicClock(MusicClock clock) { musicClock = clock ? clock : EngineElapsedMs; }

void HALTMUSIC() {
  musicLevelCache = kNoLevel;
  engineSettings.musicEndTime = 0.0;
  if (MediaWindow* window = engineSettings.musicWindow) window->Stop();
  CloseMediaWindow(engineSettings.musicWindow);
  engineSettings.musicWindow = nullptr;
}

void SETMUSICLEVEL(double level) {
  if (level == musicLevelCache) return;
  musicLevelCache = level;
  SendVolume(level);
}

void RestartEndedMusic() {
  const double endTime = engineSettings.musicEndTime;
  if (!(endTime > 0.0) || musicClock() < endTime) return;
  MediaWindow* window = engineSettings.musicWindow;
  engineSettings.musicEndTime = MusicEndTime(MusicLength(window));
  if (!window) return;
  window->Play();
  window->SeekToStart();
  window->Play();
}

void PLAYMUSIC(const BasicString& fileName) {
  HALTMUSIC();
  if (!musicFileName) {
    musicFileName = new (std::nothrow) BasicString();
    if (!musicFileName) return;
    // Made once, freed when the process exits.
    std::atexit(FreeMusicFileName);
  }
  *musicFileName = fileName;
  if (!ResolveMusicArchiveName(*musicFileName)) return;

  const int32_t pointerShown = HoldPointerForMusic();
  MediaWindow* window = CreateMediaWindow(nullptr, kMusicWindowStyle, musicFileName->GetText());
  engineSettings.musicWindow = window;
  engineSettings.musicEndTime = MusicEndTime(MusicLength(window));
  if (window) {
    window->SeekToStart();
    StartMusic(*window);
  }
  // The player takes no focus from the main window, so none is given back.
  RestorePointerAfterMusic(pointerShown);

  // Music always starts at level 1.0, whatever was set before.
  if (musicLevelCache != 1.0) {
    musicLevelCache = 1.0;
    SendVolume(1.0);
  }
  engineSettings.paused = 0;
  if (pointerShown == 0) RefreshHiddenPointer();
}

void FreeMusicFileName() {
  delete musicFileName;
  musicFileName = nullptr;
}
