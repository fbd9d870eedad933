#pragma once
// PlainWaveStream: a sound as a plain WAV file of 16-bit PCM that the
// engine writes from the samples it decodes: the 44-byte header of one
// format chunk and one data chunk, each size what follows, then the
// samples, more than two channels folded to two (stereo_fold.h). Read at
// any offset as a library reads a file, a stretch decoded at a time, so
// music of any length costs a stretch of memory; the library never sees
// the file's own bytes.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/system_files.h"
#include "desktop/sound_files/sound_decoder.h"

inline constexpr uint32_t kPlainWaveHeaderBytes = 44;

class PlainWaveStream {
 public:
  // Null for no channel or more than stereo_fold.h folds, when the samples
  // would not fit a WAV file (4 GiB) or for no memory. The file is read,
  // not owned: it must stay open while the stream is read.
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
  uint32_t channels_;  // as the stream holds them: 1 or 2
  uint32_t dataBytes_;
  uint8_t header_[kPlainWaveHeaderBytes] = {};
  std::unique_ptr<int16_t[]> stretch_;  // as a file holds the samples
  uint32_t stretchFirst_ = 0;
  uint32_t stretchCount_ = 0;
};

// The stream as a library's own stream type reads a file: it owns the
// file, closed with it, and keeps a position. Both programs' mixers read
// music so.
class PlainWaveFile {
 public:
  // Null, the file closed, when the stream cannot be opened.
  static std::unique_ptr<PlainWaveFile> Open(SystemFile* file, const SoundData& data);
  ~PlainWaveFile() { CloseFile(file_); }
  PlainWaveFile(const PlainWaveFile&) = delete;
  PlainWaveFile& operator=(const PlainWaveFile&) = delete;

  uint64_t Size() const { return stream_->Size(); }
  // Moves to offset from the start, the position or the end (whence as
  // fseek's); the new position, or -1 and no move for one before the start
  // or past most.
  int64_t Seek(int64_t offset, int whence, int64_t most);
  // Up to count items of size bytes from the position on, which moves past
  // what was read: how many whole items.
  size_t Read(void* out, size_t size, size_t count);

 private:
  explicit PlainWaveFile(SystemFile* file) : file_(file) {}

  SystemFile* file_;
  std::unique_ptr<PlainWaveStream> stream_;
  uint64_t at_ = 0;
};
