#include "handheld/sound_slot.h"

#include <SDL_mixer.h>

#include <new>
#include <string>

#include "desktop/sound_files/pcm_frames.h"
#include "desktop/sound_files/sound_decoder.h"
#include "desktop/sound_files/stereo_fold.h"
#include "desktop/sound_files/wave_file.h"
#include "handheld/device/handheld_device.h"
#include "handheld/mixer_file_check.h"
#include "handheld/system/handheld_files.h"

namespace {

constexpr uint32_t kStereo16FrameBytes = 4;

bool PlaysChunk(int32_t channel, const Mix_Chunk* chunk) {
  return channel >= 0 && Mix_Playing(channel) != 0 && Mix_GetChunk(channel) == chunk;
}

// The mixer's rate when it mixes 16-bit stereo, the layout effects are
// converted to (the device opens it so); 0 otherwise.
int MixerStereoRate() {
  int rate = 0;
  Uint16 format = 0;
  int channels = 0;
  if (!Mix_QuerySpec(&rate, &format, &channels)) return 0;
  return format == AUDIO_S16SYS && channels == 2 && rate > 0 ? rate : 0;
}

}  // namespace

void SoundSlot::InitSoundSlot() {
  chunk = nullptr;
  copies = 0;
  nextCopy = 0;
  for (int32_t& channel : channels) channel = -1;
}

void SoundSlot::FreeSoundSlot() {
  // The mixer stops the chunk first, so its samples go after it.
  if (chunk) Mix_FreeChunk(chunk);
  samples.reset();
  InitSoundSlot();
}

int32_t SoundSlot::LoadSoundSlot(SoundDevice*, const char* fileName, int32_t count) {
  FreeSoundSlot();
  chunk = LoadChunk(fileName ? fileName : "");
  if (chunk) copies = count < 1 ? 1 : (count > kMaxSoundCopies ? kMaxSoundCopies : count);
  return 1;
}

Mix_Chunk* SoundSlot::LoadChunk(const char* fileName) {
  SystemFile* file = OpenFileAsNamed(fileName);
  if (!file) return nullptr;
  const SoundFileKind kind = SoundFileKindOf(file);
  SoundData data;
  const bool refused = SoundFileFault(file, kind, kHandheldEffectLimits, &data) != nullptr;
  if (refused || kind == SoundFileKind::kWave || kind == SoundFileKind::kAiff) {
    Mix_Chunk* made = refused ? nullptr : ConvertSound(file, data);
    CloseFile(file);
    return made;
  }
  CloseFile(file);
  // SDL opens the file itself: it gets the name on this machine.
  const std::string path = ActiveDevice().HostPath(fileName);
  return Mix_LoadWAV_RW(SDL_RWFromFile(path.c_str(), "rb"), 1);
}

Mix_Chunk* SoundSlot::ConvertSound(SystemFile* file, const SoundData& data) {
  const int rate = MixerStereoRate();
  if (rate == 0) return nullptr;
  // Refused as the desktop refuses it: more than the cap, decoded or
  // converted, is never asked for.
  const uint32_t channels = data.channels;
  const uint64_t decodedBytes = (uint64_t{data.frameCount} + 1) * channels * 2;
  const auto outputRate = static_cast<uint32_t>(rate);
  const uint64_t length = ResampledLength(data.frameCount, ResampleStep(data.rate, outputRate));
  if (decodedBytes > kWaveDataCap || length == 0 || length > kWaveDataCap / kStereo16FrameBytes) {
    return nullptr;
  }
  std::unique_ptr<int16_t[]> decoded(new (std::nothrow) int16_t[decodedBytes / 2]);
  SoundDecoder decoder(file, data);
  if (!decoded || !decoder.Decode(0, data.frameCount, decoded.get())) return nullptr;
  const uint32_t kept = FoldToStereo(decoded.get(), data.frameCount, channels, data.channelMask);
  // The frame after the last, a copy of it, so that every frame has a next.
  for (uint32_t c = 0; c < kept; ++c) {
    decoded[size_t{data.frameCount} * kept + c] = decoded[size_t{data.frameCount - 1} * kept + c];
  }
  samples.reset(new (std::nothrow) int16_t[length * 2]);
  if (!samples) return nullptr;
  ResampleSamplesToStereo16(decoded.get(), kept, data.frameCount, data.rate, outputRate,
                            samples.get());
  Mix_Chunk* made = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(samples.get()),
                                      static_cast<Uint32>(length * kStereo16FrameBytes));
  if (!made) samples.reset();
  return made;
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
