#pragma once
// SampleBlock: the sample data of a buffer, shared by the buffer and all its
// duplicates.

#include <cstdint>
#include <memory>

#include "desktop/audio/audio_format.h"
#include "desktop/sound_files/pcm_frames.h"

class SampleBlock {
 public:
  // An empty block on failure (no memory): Bytes() is then null.
  SampleBlock(const WaveFormat& format, uint32_t byteCount);

  const WaveFormat& Format() const { return format_; }
  uint8_t* Bytes() { return bytes_.get(); }
  uint32_t ByteCount() const { return byteCount_; }
  uint32_t FrameCount() const { return byteCount_ / format_.blockAlign; }

  PcmFrames Frames() const { return PcmFrames{bytes_.get(), format_, FrameCount()}; }

 private:
  WaveFormat format_;
  std::unique_ptr<uint8_t[]> bytes_;
  uint32_t byteCount_ = 0;
};
