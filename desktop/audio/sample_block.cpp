#include "desktop/audio/sample_block.h"

#include <new>

SampleBlock::SampleBlock(const WaveFormat& format, uint32_t byteCount) : format_(format) {
  bytes_.reset(new (std::nothrow) uint8_t[byteCount]());
  if (bytes_) byteCount_ = byteCount;
}

float SampleBlock::Sample(const uint8_t* at) const {
  if (format_.bitsPerSample == 8) return static_cast<float>((at[0] - 128) * 256);
  const auto value = static_cast<int16_t>(static_cast<uint16_t>(at[0] | at[1] << 8));
  return static_cast<float>(value);
}

void SampleBlock::ReadFrame(uint32_t i, float* left, float* right) const {
  const uint8_t* frame = bytes_.get() + static_cast<size_t>(i) * format_.blockAlign;
  *left = Sample(frame);
  *right = format_.channels == 2 ? Sample(frame + format_.bitsPerSample / 8) : *left;
}
