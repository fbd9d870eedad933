/*
 * Presents a sound's samples as the bytes of a 16-bit PCM WAV file that can be read at any offset.
 * Open checks the channel count and that the sample bytes fit a 32-bit RIFF size, and the
 * constructor builds the 44-byte header once. ReadAt copies header bytes first and then, for each
 * frame it reaches, has LoadStretch decode up to 2048 frames through the decoder, fold them to at
 * most two channels and rewrite them in place as little-endian bytes. PlainWaveFile adds a
 * position on top of the stream, owns the file and closes it when either object cannot be made.
 */
#include "desktop/sound_files/plain_wave_stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/little_endian.h"
#include "desktop/sound_files/stereo_fold.h"

namespace {

// The stretch buffer holds this many frames of the file's own channel count, not the folded one.
constexpr uint32_t kStretchFrames = 2048;
// Past any WAV file, and far from overflowing a position added to it.
constexpr int64_t kFarthestSeek = int64_t{1} << 40;

}  // namespace

std::unique_ptr<PlainWaveStream> PlainWaveStream::Open(SystemFile* file, const SoundData& data) {
  const uint32_t channels = std::min<uint32_t>(data.channels, 2);
  // Computed in 64 bits so a large frameCount cannot wrap before the test below, which keeps the
  // RIFF size field, 36 plus the data bytes, within 32 bits.
  const uint64_t bytes = uint64_t{data.frameCount} * channels * 2;
  std::unique_ptr<PlainWaveStream> stream;
  if (data.channels >= 1 && data.channels <= kMostFoldedChannels &&
      bytes <= UINT32_MAX - kPlainWaveHeaderBytes) {
    stream.reset(new (std::nothrow) PlainWaveStream(file, data));
  }
  // Sized by data.channels rather than channels_, because Decode writes every source channel
  // before FoldToStereo narrows them; six channels need 12288 samples.
  if (stream) stream->stretch_.reset(new (std::nothrow) int16_t[kStretchFrames * data.channels]);
  if (stream && stream->stretch_) return stream;
  return nullptr;
}

PlainWaveStream::PlainWaveStream(SystemFile* file, const SoundData& data)
    : decoder_(file, data),
      channels_(std::min<uint32_t>(data.channels, 2)),
      dataBytes_(data.frameCount * channels_ * 2) {
  const uint32_t frameBytes = channels_ * 2;
  std::memcpy(header_, "RIFF", 4);
  StoreLe32(header_ + 4, kPlainWaveHeaderBytes - 8 + dataBytes_);
  std::memcpy(header_ + 8, "WAVEfmt ", 8);
  StoreLe32(header_ + 16, 16);
  StoreLe16(header_ + 20, kWaveFormatPcm);
  StoreLe16(header_ + 22, static_cast<uint16_t>(channels_));
  StoreLe32(header_ + 24, data.rate);
  // The byte rate: for 44100 Hz stereo, 44100 x 4 = 176400.
  StoreLe32(header_ + 28, data.rate * frameBytes);
  StoreLe16(header_ + 32, static_cast<uint16_t>(frameBytes));
  StoreLe16(header_ + 34, 16);
  std::memcpy(header_ + 36, "data", 4);
  StoreLe32(header_ + 40, dataBytes_);
}

bool PlainWaveStream::LoadStretch(uint32_t frame) {
  // Unsigned subtraction happens only after frame >= stretchFirst_, so it cannot wrap.
  if (frame >= stretchFirst_ && frame - stretchFirst_ < stretchCount_) return true;
  const SoundData& data = decoder_.Data();
  // ReadAt only asks for frames below frameCount, so this is at least 1 and stops at the last
  // frame.
  const uint32_t frames = std::min(kStretchFrames, data.frameCount - frame);
  // Cleared before decoding, since a failed decode may leave the buffer partly overwritten and
  // must not count as a held stretch.
  stretchCount_ = 0;
  if (!decoder_.Decode(frame, frames, stretch_.get())) return false;
  FoldToStereo(stretch_.get(), frames, data.channels, data.channelMask);
  // The samples lowest byte first, as a WAV file holds them.
  auto* bytes = reinterpret_cast<uint8_t*>(stretch_.get());
  // Only the first frames x channels_ samples are rewritten: after folding, the rest of the buffer
  // is not part of the stretch.
  for (uint32_t i = 0; i < frames * channels_; ++i) {
    StoreLe16(bytes + 2 * i, static_cast<uint16_t>(stretch_[i]));
  }
  stretchFirst_ = frame;
  stretchCount_ = frames;
  return true;
}

uint32_t PlainWaveStream::ReadAt(uint64_t at, void* out, uint32_t count) {
  auto* to = static_cast<uint8_t*>(out);
  uint32_t done = 0;
  if (at < kPlainWaveHeaderBytes) {
    // The header part may already satisfy the whole request, leaving done equal to count.
    done = static_cast<uint32_t>(std::min<uint64_t>(count, kPlainWaveHeaderBytes - at));
    std::memcpy(to, header_ + at, done);
  }
  const uint32_t frameBytes = channels_ * 2;
  while (done < count && at + done < Size()) {
    // For stereo, at = 48 gives sampleAt 4: frame 1, within 0.
    const uint64_t sampleAt = at + done - kPlainWaveHeaderBytes;
    const auto frame = static_cast<uint32_t>(sampleAt / frameBytes);
    const auto within = static_cast<uint32_t>(sampleAt % frameBytes);
    // A decode failure ends the read with the bytes copied so far, which can be fewer than count.
    if (!LoadStretch(frame)) break;
    const auto* bytes = reinterpret_cast<const uint8_t*>(stretch_.get());
    const uint32_t offset = (frame - stretchFirst_) * frameBytes + within;
    // Limited to the end of the stretch, so the next pass of the loop loads the following stretch.
    const uint32_t taken = std::min(count - done, stretchCount_ * frameBytes - offset);
    std::memcpy(to + done, bytes + offset, taken);
    done += taken;
  }
  return done;
}

std::unique_ptr<PlainWaveFile> PlainWaveFile::Open(SystemFile* file, const SoundData& data) {
  std::unique_ptr<PlainWaveFile> plain(new (std::nothrow) PlainWaveFile(file));
  if (!plain) {
    // Closed here because no PlainWaveFile exists whose destructor would close it.
    CloseFile(file);
    return nullptr;
  }
  plain->stream_ = PlainWaveStream::Open(file, data);
  // When the stream fails, plain is destroyed on return and its destructor closes the file.
  return plain->stream_ ? std::move(plain) : nullptr;
}

int64_t PlainWaveFile::Seek(int64_t offset, int whence, int64_t most) {
  int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<int64_t>(at_);
  if (whence == SEEK_END) base = static_cast<int64_t>(Size());
  // Bounding offset keeps base + offset from overflowing int64.
  if (offset < -kFarthestSeek || offset > kFarthestSeek) return -1;
  const int64_t to = base + offset;
  if (to < 0 || to > most) return -1;
  at_ = static_cast<uint64_t>(to);
  return to;
}

size_t PlainWaveFile::Read(void* out, size_t size, size_t count) {
  // Refuses a size x count that would not fit the 32-bit read length.
  if (size == 0 || count == 0 || count > UINT32_MAX / size) return 0;
  const uint32_t got = stream_->ReadAt(at_, out, static_cast<uint32_t>(size * count));
  at_ += got;
  // at_ moves past every byte read, including a trailing partial item that the returned count
  // leaves out.
  return got / size;
}
