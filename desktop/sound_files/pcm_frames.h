#pragma once
// PCM sample frames as both programs hear them: read on the 16-bit scale,
// resampled by linear interpolation in 32.32 fixed-point steps, in integers
// (the handheld has no floating point of its own). The desktop's mixer does
// it as it plays; the handheld converts each effect once, to its mixer's
// rate, so that a sound lasts as long and sounds the same on both.

#include <cstdint>

#include "desktop/sound_files/wave_format.h"

// Frames of a playable format (IsPlayableFormat) in memory.
struct PcmFrames {
  const uint8_t* bytes = nullptr;
  WaveFormat format;
  uint32_t count = 0;
};

// One frame on the 16-bit scale; mono gives the same sample twice.
struct StereoSample {
  int32_t left = 0;
  int32_t right = 0;
};

StereoSample ReadPcmFrame(const PcmFrames& frames, uint32_t i);

// What is heard at position (frames, 32.32 fixed point): between the frame
// there and the next, which past the last is the first again when looping
// and the last itself when not; rounded to the nearest step of the scale.
StereoSample InterpolatePcmFrame(const PcmFrames& frames, uint64_t position, bool looping);

// How far one frame of the output moves through frames of rate (32.32).
uint64_t ResampleStep(uint32_t rate, uint32_t outputRate);

// The output frames a sound of count frames lasts, played once at step.
uint64_t ResampledLength(uint32_t count, uint64_t step);

// The sound played once at outputRate, alone and at full volume, as
// interleaved 16-bit stereo: ResampledLength frames into out, the samples
// InterpolatePcmFrame gives. From frames already on the 16-bit scale, 1 or
// 2 channels interleaved: count frames and one more after them, a copy of
// the last (so that every frame has a next), in a loop with no branch per
// frame (the handheld converts every effect so).
void ResampleSamplesToStereo16(const int16_t* frames, uint32_t channels, uint32_t count,
                               uint32_t rate, uint32_t outputRate, int16_t* out);
