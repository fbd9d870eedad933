/*
 * Opens and closes the mixer's audio device, tracking it in opened_ so that a repeated open or
 * close does nothing.
 */
#include "handheld/sound_device.h"

#include <SDL_mixer.h>

namespace {

constexpr int kRate = 44100;
constexpr Uint16 kFormat = AUDIO_S16LSB;
constexpr int kChannels = 2;
constexpr int kChunkSamples = 256;

}  // namespace

int32_t SoundDevice::OpenSoundDevice() {
  if (opened_) return 0;
  // On failure opened_ stays false, so a later call tries again.
  if (Mix_OpenAudio(kRate, kFormat, kChannels, kChunkSamples) != 0) return -1;
  opened_ = true;
  Mix_Volume(-1, MIX_MAX_VOLUME);
  Mix_VolumeMusic(MIX_MAX_VOLUME / 2);
  return 0;
}

void SoundDevice::CloseSoundDevice() {
  if (!opened_) return;
  Mix_CloseAudio();
  opened_ = false;
}
