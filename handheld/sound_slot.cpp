#include "handheld/sound_slot.h"

#include <SDL_mixer.h>

#include <string>

#include "handheld/device/handheld_device.h"

namespace {

bool PlaysChunk(int32_t channel, const Mix_Chunk* chunk) {
  return channel >= 0 && Mix_Playing(channel) != 0 && Mix_GetChunk(channel) == chunk;
}

}  // namespace

void SoundSlot::InitSoundSlot() {
  chunk = nullptr;
  copies = 0;
  nextCopy = 0;
  for (int32_t& channel : channels) channel = -1;
}

void SoundSlot::FreeSoundSlot() {
  if (chunk) Mix_FreeChunk(chunk);
  InitSoundSlot();
}

int32_t SoundSlot::LoadSoundSlot(SoundDevice*, const char* fileName, int32_t count) {
  FreeSoundSlot();
  // SDL opens the file itself: it gets the name on this machine.
  const std::string path = ActiveDevice().HostPath(fileName ? fileName : "");
  chunk = Mix_LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
  if (chunk) copies = count < 1 ? 1 : (count > kMaxSoundCopies ? kMaxSoundCopies : count);
  return 1;
}

int32_t SoundSlot::PlaySoundSlot(int32_t, int32_t volume) {
  if (!chunk) return -1;
  Mix_VolumeChunk(chunk, volume * MIX_MAX_VOLUME / 100);
  const int32_t copy = nextCopy;
  int32_t channel = channels[copy];
  if (PlaysChunk(channel, chunk)) {
    if (copies == 1) return -1;
    Mix_HaltChannel(channel);
  } else {
    channel = -1;  // the first free channel
  }
  const int32_t started = Mix_PlayChannelTimed(channel, chunk, 0, -1);
  if (started < 0) return -1;
  channels[copy] = started;
  nextCopy = (copy + 1) % copies;
  return started;
}

int32_t SoundSlot::IsSoundPlaying(int32_t channel) const {
  return chunk && PlaysChunk(channel, chunk) ? 1 : 0;
}

int32_t SoundSlot::StopSoundSlot() {
  Mix_HaltChannel(-1);
  return 1;
}
