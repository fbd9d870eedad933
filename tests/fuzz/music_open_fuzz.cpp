// Feeds arbitrary bytes to the desktop's music player as a music file,
// SDL2_mixer on SDL's dummy audio driver: the engine's reading of WAV and
// AIFF files and its plain stream, the kinds handed on by their first
// bytes, each opened, played and closed. Nothing may crash, in the engine
// or in the mixer it hands a file.

#include <stdlib.h>

#include <cstdint>
#include <string>

#include "desktop/media/music_player.h"
#include "tests/fuzz/fuzz_folder.h"

namespace {

std::string musicPath;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeFuzzFolder();
  musicPath = FuzzFolder() + "/input.wav";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteFuzzFile(musicPath, data, size);
  if (MusicPlayer* music = MusicPlayer::Open(musicPath.c_str())) {
    music->GetLength();
    music->PlayRepeating();
    music->GetPosition();
    CloseMediaWindow(music);
  }
  return 0;
}
