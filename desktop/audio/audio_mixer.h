#pragma once
// AudioMixer: mixes the playing buffers into the 16-bit stereo output, each
// resampled from its own rate to the output's.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "desktop/audio/sample_block.h"

// The playing state of one buffer, owned by the buffer and read by the mixer.
struct MixerVoice {
  std::shared_ptr<SampleBlock> block;
  uint64_t position = 0;  // in frames of the block, 32.32 fixed point
  bool playing = false;
  bool looping = false;
  float gainLeft = 1.0f;
  float gainRight = 1.0f;
};

// Amplitude factor of an attenuation in hundredths of a decibel; -10000 and
// below is silence.
float AttenuationGain(int32_t hundredths);

// Channel gains of a volume and a pan: the pan attenuates the opposite
// channel by its own amount in hundredths of a decibel.
void VolumePanGains(int32_t volume, int32_t pan, float* left, float* right);

// Adds frames of voice to accum (interleaved stereo) at outputRate; a voice
// that is not looping stops, rewound, right after its last frame.
void MixVoice(MixerVoice& voice, uint32_t outputRate, float* accum, uint32_t frames);

class AudioMixer {
 public:
  void SetOutputRate(uint32_t rate);
  uint32_t OutputRate();

  // The format asked of the output through the primary buffer. The output
  // keeps its own rate; every buffer is resampled to it.
  void SetRequestedFormat(const WaveFormat& format);
  WaveFormat RequestedFormat();

  void Attach(MixerVoice* voice);
  void Detach(MixerVoice* voice);

  // Held while a voice's fields change, so the output never sees half a change.
  std::unique_lock<std::mutex> Guard() { return std::unique_lock<std::mutex>(mutex_); }

  // Adds every playing voice to frames of interleaved stereo, saturating.
  void MixInto(int16_t* stereo, uint32_t frames);

 private:
  std::mutex mutex_;
  std::vector<MixerVoice*> voices_;
  std::vector<float> accum_;
  uint32_t outputRate_ = 0;
  WaveFormat requestedFormat_;
};
