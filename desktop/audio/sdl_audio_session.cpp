#include "desktop/audio/sdl_audio_session.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace {

// How many users hold the device. SDL's own count covers the subsystem;
// this one covers SDL_mixer's device, which has no count of its own to rely on.
int32_t sessionUsers = 0;

}  // namespace

bool OpenAudioSession(int32_t* rate) {
  if (sessionUsers == 0) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudioDevice(kSessionRate, AUDIO_S16SYS, 2, kSessionChunkFrames, nullptr, 0) != 0) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
  }
  ++sessionUsers;
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  if (rate) *rate = frequency;
  return true;
}

void CloseAudioSession() {
  if (sessionUsers == 0) return;
  if (--sessionUsers > 0) return;
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
