// Feeds arbitrary bytes to the desktop's music player as a music file,
// SDL2_mixer on SDL's disk audio driver writing nowhere: the engine's
// reading of WAV and AIFF files and its plain stream, the kinds handed on
// by their first bytes, each opened, played repeating for a few of the
// mixer's buffers and closed. Nothing may crash or hang, in the engine or
// in the mixer it hands a file.

#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "desktop/audio/sdl_audio_session.h"
#include "desktop/media/music_player.h"
#include "tests/fuzz/fuzz_folder.h"
#include "tests/fuzz/mixer_moment.h"

namespace {

std::string musicPath;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeFuzzFolder();
  musicPath = FuzzFolder() + "/input.wav";
  UseQuickSilentAudioDriver();
  // Held open throughout, as the game holds it for its effects.
  if (!OpenAudioSession(nullptr)) std::abort();
  CountMixedBuffers();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteFuzzFile(musicPath, data, size);
  if (MusicPlayer* music = MusicPlayer::Open(musicPath.c_str())) {
    music->GetLength();
    music->PlayRepeating();
    LetTheMixerMix(3);
    music->GetPosition();
    CloseMediaWindow(music);
  }
  return 0;
}
