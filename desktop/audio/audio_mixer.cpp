#include "desktop/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "desktop/audio/audio_format.h"

float AttenuationGain(int32_t hundredths) {
  if (hundredths <= kVolumeMin) return 0.0f;
  if (hundredths >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

void VolumePanGains(int32_t volume, int32_t pan, float* left, float* right) {
  // Both are range-checked by their setters, so the sums cannot overflow.
  *left = AttenuationGain(volume + std::min(0, -pan));
  *right = AttenuationGain(volume + std::min(0, pan));
}

void MixVoice(MixerVoice& voice, uint32_t outputRate, float* accum, uint32_t frames) {
  const SampleBlock& block = *voice.block;
  const uint32_t count = block.FrameCount();
  if (count == 0 || outputRate == 0) {
    voice.playing = false;
    voice.position = 0;
    return;
  }
  const uint64_t step = (uint64_t{block.Format().samplesPerSecond} << 32) / outputRate;
  const uint64_t end = uint64_t{count} << 32;
  for (uint32_t j = 0; j < frames; ++j) {
    const auto i = static_cast<uint32_t>(voice.position >> 32);
    const float t = static_cast<float>(voice.position & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
    float l0, r0, l1, r1;
    block.ReadFrame(i, &l0, &r0);
    if (i + 1 < count) {
      block.ReadFrame(i + 1, &l1, &r1);
    } else if (voice.looping) {
      block.ReadFrame(0, &l1, &r1);
    } else {
      l1 = l0;
      r1 = r0;
    }
    accum[2 * j] += (l0 + (l1 - l0) * t) * voice.gainLeft;
    accum[2 * j + 1] += (r0 + (r1 - r0) * t) * voice.gainRight;
    voice.position += step;
    if (voice.position < end) continue;
    if (voice.looping) {
      voice.position %= end;
    } else {
      voice.playing = false;
      voice.position = 0;
      return;
    }
  }
}

void AudioMixer::SetOutputRate(uint32_t rate) {
  auto guard = Guard();
  outputRate_ = rate;
}

uint32_t AudioMixer::OutputRate() {
  auto guard = Guard();
  return outputRate_;
}

void AudioMixer::SetRequestedFormat(const WaveFormat& format) {
  auto guard = Guard();
  requestedFormat_ = format;
}

WaveFormat AudioMixer::RequestedFormat() {
  auto guard = Guard();
  return requestedFormat_;
}

void AudioMixer::Attach(MixerVoice* voice) {
  auto guard = Guard();
  voices_.push_back(voice);
}

void AudioMixer::Detach(MixerVoice* voice) {
  auto guard = Guard();
  voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end());
}

void AudioMixer::MixInto(int16_t* stereo, uint32_t frames) {
  auto guard = Guard();
  accum_.assign(size_t{frames} * 2, 0.0f);
  for (MixerVoice* voice : voices_) {
    if (voice->playing) MixVoice(*voice, outputRate_, accum_.data(), frames);
  }
  for (size_t k = 0; k < accum_.size(); ++k) {
    const float sum = std::nearbyint(stereo[k] + accum_[k]);
    stereo[k] = static_cast<int16_t>(std::clamp(sum, -32768.0f, 32767.0f));
  }
}
