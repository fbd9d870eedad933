/*
 * Reads 8-bit or 16-bit little-endian PCM frames onto a signed 16-bit scale and interpolates
 * between neighbouring frames with a 32.32 fixed-point position. InterpolatePcmFrame blends the
 * frame read by ReadPcmFrame with its successor. ResampleStep and ResampledLength give the
 * per-output step and output length that ResampleSamplesToStereo16 uses to convert a whole buffer
 * already on the 16-bit scale.
 */
#include "desktop/sound_files/pcm_frames.h"

#include <cstddef>

namespace {

int32_t Sample(const WaveFormat& format, const uint8_t* at) {
  // 8-bit samples are unsigned around 128: 255 gives 32512 and 0 gives -32768.
  if (format.bitsPerSample == 8) return (at[0] - 128) * 256;
  return static_cast<int16_t>(static_cast<uint16_t>(at[0] | at[1] << 8));
}

// from + (to - from) x fraction / 2^32, to the nearest whole value.
int32_t Between(int32_t from, int32_t to, uint32_t fraction) {
  // Adding 2^31 rounds half up: from 0 to 10 at a quarter (2^30) is 2.5, which gives 3.
  const int64_t scaled = int64_t{to - from} * fraction + (int64_t{1} << 31);
  return from + static_cast<int32_t>(scaled >> 32);
}

// One output frame a pass: its input frame found by the position's whole
// part, each side one product; the frame after the last is there, so no
// pass branches.
template <uint32_t kChannels>
void ResampleSamples(const int16_t* frames, uint64_t length, uint64_t step, int16_t* out) {
  uint64_t position = 0;
  for (uint64_t j = 0; j < length; ++j, position += step, out += 2) {
    // The position's whole part picks the frame, and at[kChannels] is the next frame's first
    // sample.
    const int16_t* at = frames + (position >> 32) * kChannels;
    const auto fraction = static_cast<uint32_t>(position);
    out[0] = static_cast<int16_t>(Between(at[0], at[kChannels], fraction));
    if constexpr (kChannels == 2) {
      out[1] = static_cast<int16_t>(Between(at[1], at[3], fraction));
    } else {
      // Mono input is written to both output channels.
      out[1] = out[0];
    }
  }
}

}  // namespace

StereoSample ReadPcmFrame(const PcmFrames& frames, uint32_t i) {
  const WaveFormat& format = frames.format;
  const uint8_t* frame = frames.bytes + static_cast<size_t>(i) * format.blockAlign;
  const int32_t left = Sample(format, frame);
  // The second channel starts one sample's bytes after the first.
  return {left, format.channels == 2 ? Sample(format, frame + format.bitsPerSample / 8) : left};
}

StereoSample InterpolatePcmFrame(const PcmFrames& frames, uint64_t position, bool looping) {
  const auto i = static_cast<uint32_t>(position >> 32);
  const auto fraction = static_cast<uint32_t>(position);
  const StereoSample at = ReadPcmFrame(frames, i);
  // A whole position returns the frame itself, so the last frame needs no neighbour there.
  if (fraction == 0) return at;
  StereoSample next = at;
  if (i + 1 < frames.count) {
    next = ReadPcmFrame(frames, i + 1);
  } else if (looping) {
    next = ReadPcmFrame(frames, 0);
  }
  return {Between(at.left, next.left, fraction), Between(at.right, next.right, fraction)};
}

uint64_t ResampleStep(uint32_t rate, uint32_t outputRate) {
  // 22050 into 44100 gives 2^31, half a frame per output frame. An output rate of 0 gives step 0.
  return outputRate == 0 ? 0 : (uint64_t{rate} << 32) / outputRate;
}

uint64_t ResampledLength(uint32_t count, uint64_t step) {
  if (step == 0) return 0;
  const uint64_t end = uint64_t{count} << 32;
  // Rounds up: 3 frames at step 2^31 give 6 output frames. Step 0 gives none.
  return end / step + (end % step != 0 ? 1 : 0);
}

void ResampleSamplesToStereo16(const int16_t* frames, uint32_t channels, uint32_t count,
                               uint32_t rate, uint32_t outputRate, int16_t* out) {
  const uint64_t step = ResampleStep(rate, outputRate);
  const uint64_t length = ResampledLength(count, step);
  // Any channel count other than 2 is read as mono.
  if (channels == 2) {
    ResampleSamples<2>(frames, length, step, out);
  } else {
    ResampleSamples<1>(frames, length, step, out);
  }
}
