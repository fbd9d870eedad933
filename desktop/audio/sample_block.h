#pragma once
// SampleBlock: the sample data of a buffer, shared by the buffer and all its
// duplicates.

#include <cstdint>
#include <memory>

#include "desktop/audio/audio_format.h"

class SampleBlock {
 public:
  // An empty block on failure (no memory): Bytes() is then null.
  SampleBlock(const WaveFormat& format, uint32_t byteCount);

  const WaveFormat& Format() const { return format_; }
  uint8_t* Bytes() { return bytes_.get(); }
  uint32_t ByteCount() const { return byteCount_; }
  uint32_t FrameCount() const { return byteCount_ / format_.blockAlign; }

  // Frame i as left and right samples on the 16-bit scale; mono gives the
  // same sample twice.
  void ReadFrame(uint32_t i, float* left, float* right) const;

 private:
  float Sample(const uint8_t* at) const;

  WaveFormat format_;
  std::unique_ptr<uint8_t[]> bytes_;
  uint32_t byteCount_ = 0;
};
