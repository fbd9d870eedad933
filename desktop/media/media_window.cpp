#include "desktop/media/media_window.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/engine_settings.h"
#include "core/runtime_error.h"
#include "core/system_files.h"
#include "desktop/media/movie_player.h"
#include "desktop/media/music_player.h"
#include "desktop/sound_device.h"

namespace {

// A movie is shown by the engine's renderer over its window, the parent,
// and heard on the engine's sound device. The players' libraries open files
// themselves, so they get the name as the engine's files would find it.
MediaWindow* OpenBuiltInPlayer(PlatformWindow*, uint32_t style, const char* fileName) {
  if (!fileName) return nullptr;
  const std::string path = PlatformFileName(fileName);
  if (!(style & kChildWindowStyle)) return MusicPlayer::Open(path.c_str());
  const SoundDevice* sound = engineSettings.soundDevice;
  const char* refusal = "cannot be played";
  MediaWindow* movie = MoviePlayer::Open(path.c_str(), engineSettings.renderer,
                                         sound ? sound->device : nullptr, &refusal);
  if (!movie) ReportRefusedMovie(fileName, refusal);
  return movie;
}

MediaWindowFactory currentFactory = OpenBuiltInPlayer;

}  // namespace

void ReportRefusedMovie(const char* fileName, const char* why) {
  const std::string line = std::string(fileName ? fileName : "") + ": " + why;
  std::fprintf(stderr, "%s\n", line.c_str());
  AppendErrorLog(line.c_str());
}

MediaWindow* CreateMediaWindow(PlatformWindow* parent, uint32_t style, const char* fileName) {
  return currentFactory(parent, style, fileName);
}

int32_t MediaWindow::SetTimeFormat(const char* format) {
  return format && std::strcmp(format, "ms") == 0 ? 0 : 1;
}

void CloseMediaWindow(MediaWindow* window) { delete window; }

MediaWindowFactory SetMediaWindowFactory(MediaWindowFactory factory) {
  const MediaWindowFactory previous = currentFactory;
  currentFactory = factory ? factory : OpenBuiltInPlayer;
  return previous;
}
