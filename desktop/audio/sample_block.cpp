/*
 * Zero-filled sample storage; a failed allocation leaves Bytes() null and ByteCount() zero.
 */
#include "desktop/audio/sample_block.h"

#include <new>

SampleBlock::SampleBlock(const WaveFormat& format, uint32_t byteCount) : format_(format) {
  bytes_.reset(new (std::nothrow) uint8_t[byteCount]());
  if (bytes_) byteCount_ = byteCount;
}
