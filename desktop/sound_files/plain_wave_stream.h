#pragma once
// PlainWaveStream: a sound as a plain WAV file of 16-bit PCM that the
// engine writes from the samples it decodes: the 44-byte header of one
// format chunk and one data chunk, each size what follows, then the
// samples. Read at any offset as a library reads a file, a stretch decoded
// at a time, so music of any length costs a stretch of memory; the
// library never sees the file's own bytes.

#include <cstdint>
#include <memory>

#include "core/system_files.h"
#include "desktop/sound_files/sound_decoder.h"

inline constexpr uint32_t kPlainWaveHeaderBytes = 44;

class PlainWaveStream {
 public:
  // Null when the samples would not fit a WAV file (4 GiB) or for no
  // memory. The file is read, not owned: it must stay open while the
  // stream is read.
  static std::unique_ptr<PlainWaveStream> Open(SystemFile* file, const SoundData& data);
  PlainWaveStream(const PlainWaveStream&) = delete;
  PlainWaveStream& operator=(const PlainWaveStream&) = delete;

  uint64_t Size() const { return kPlainWaveHeaderBytes + dataBytes_; }
  // Up to count bytes from at on into out: how many, 0 past the end or
  // when the file can no longer be read.
  uint32_t ReadAt(uint64_t at, void* out, uint32_t count);

 private:
  PlainWaveStream(SystemFile* file, const SoundData& data);
  // Decodes the stretch from frame on, unless it holds frame already.
  bool LoadStretch(uint32_t frame);

  SoundDecoder decoder_;
  uint32_t dataBytes_;
  uint8_t header_[kPlainWaveHeaderBytes] = {};
  std::unique_ptr<int16_t[]> stretch_;  // as a file holds the samples
  uint32_t stretchFirst_ = 0;
  uint32_t stretchCount_ = 0;
};
