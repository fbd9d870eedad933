#include "desktop/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

#include "desktop/audio/audio_format.h"

// Turns volume and pan in hundredths of a decibel into linear gains, and mixes the voices into the
// output. MixInto, under the guard, sums each playing voice into a reused float buffer. It then
// adds that sum to the samples already in the output and saturates to 16 bits. Each voice advances
// its own 32.32 position by the step between its block's rate and the output rate.
float AttenuationGain(int32_t hundredths) {
  if (hundredths <= kVolumeMin) return 0.0f;
  if (hundredths >= 0) return 1.0f;
  // Hundredths over 2000 is amplitude in decibels over 20: -2000 gives 0.1, and -600 gives about
  // 0.5.
  return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

void VolumePanGains(int32_t volume, int32_t pan, float* left, float* right) {
  // Both are range-checked by their setters, so the sums cannot overflow.
  *left = AttenuationGain(volume + std::min(0, -pan));
  *right = AttenuationGain(volume + std::min(0, pan));
}

void MixVoice(MixerVoice& voice, uint32_t outputRate, float* accum, uint32_t frames) {
  const PcmFrames block = voice.block->Frames();
  // An empty block, or no output rate yet, stops and rewinds the voice instead of mixing it.
  if (block.count == 0 || outputRate == 0) {
    voice.playing = false;
    voice.position = 0;
    return;
  }
  const uint64_t step = ResampleStep(block.format.samplesPerSecond, outputRate);
  const uint64_t end = uint64_t{block.count} << 32;
  for (uint32_t j = 0; j < frames; ++j) {
    const StereoSample sample = InterpolatePcmFrame(block, voice.position, voice.looping);
    accum[2 * j] += static_cast<float>(sample.left) * voice.gainLeft;
    accum[2 * j + 1] += static_cast<float>(sample.right) * voice.gainRight;
    voice.position += step;
    if (voice.position < end) continue;
    if (voice.looping) {
      // The modulo keeps the fractional overshoot, so a loop plays on without a gap: with 100
      // frames, 100.5 becomes 0.5.
      voice.position %= end;
    } else {
      voice.playing = false;
      voice.position = 0;
      // The rest of this call's frames stay as they were for this voice.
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
  // assign resizes and zeroes the scratch buffer, which is reused from call to call.
  accum_.assign(size_t{frames} * 2, 0.0f);
  for (MixerVoice* voice : voices_) {
    if (voice->playing) MixVoice(*voice, outputRate_, accum_.data(), frames);
  }
  for (size_t k = 0; k < accum_.size(); ++k) {
    // The mix is added to what the output already holds, then rounded and clamped: 30000 plus 5000
    // gives 32767.
    const float sum = std::nearbyint(stereo[k] + accum_[k]);
    stereo[k] = static_cast<int16_t>(std::clamp(sum, -32768.0f, 32767.0f));
  }
}
