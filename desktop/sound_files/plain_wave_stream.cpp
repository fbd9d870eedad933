#include "desktop/sound_files/plain_wave_stream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/little_endian.h"

namespace {

constexpr uint32_t kStretchFrames = 2048;
constexpr uint32_t kMostChannels = 8;

}  // namespace

std::unique_ptr<PlainWaveStream> PlainWaveStream::Open(SystemFile* file, const SoundData& data) {
  const uint64_t bytes = uint64_t{data.frameCount} * data.channels * 2;
  std::unique_ptr<PlainWaveStream> stream;
  if (data.channels >= 1 && data.channels <= kMostChannels &&
      bytes <= UINT32_MAX - kPlainWaveHeaderBytes) {
    stream.reset(new (std::nothrow) PlainWaveStream(file, data));
  }
  if (stream) stream->stretch_.reset(new (std::nothrow) int16_t[kStretchFrames * data.channels]);
  if (stream && stream->stretch_) return stream;
  return nullptr;
}

PlainWaveStream::PlainWaveStream(SystemFile* file, const SoundData& data)
    : decoder_(file, data),
      dataBytes_(data.frameCount * data.channels * 2) {
  const uint32_t frameBytes = data.channels * 2u;
  std::memcpy(header_, "RIFF", 4);
  StoreLe32(header_ + 4, kPlainWaveHeaderBytes - 8 + dataBytes_);
  std::memcpy(header_ + 8, "WAVEfmt ", 8);
  StoreLe32(header_ + 16, 16);
  StoreLe16(header_ + 20, kWaveFormatPcm);
  StoreLe16(header_ + 22, data.channels);
  StoreLe32(header_ + 24, data.rate);
  StoreLe32(header_ + 28, data.rate * frameBytes);
  StoreLe16(header_ + 32, frameBytes);
  StoreLe16(header_ + 34, 16);
  std::memcpy(header_ + 36, "data", 4);
  StoreLe32(header_ + 40, dataBytes_);
}

bool PlainWaveStream::LoadStretch(uint32_t frame) {
  if (frame >= stretchFirst_ && frame - stretchFirst_ < stretchCount_) return true;
  const uint32_t frames = std::min(kStretchFrames, decoder_.Data().frameCount - frame);
  stretchCount_ = 0;
  if (!decoder_.Decode(frame, frames, stretch_.get())) return false;
  // The samples lowest byte first, as a WAV file holds them.
  auto* bytes = reinterpret_cast<uint8_t*>(stretch_.get());
  for (uint32_t i = 0; i < frames * decoder_.Data().channels; ++i) {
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
    done = static_cast<uint32_t>(std::min<uint64_t>(count, kPlainWaveHeaderBytes - at));
    std::memcpy(to, header_ + at, done);
  }
  const uint32_t channels = decoder_.Data().channels;
  const uint32_t frameBytes = channels * 2;
  while (done < count && at + done < Size()) {
    const uint64_t sampleAt = at + done - kPlainWaveHeaderBytes;
    const auto frame = static_cast<uint32_t>(sampleAt / frameBytes);
    const auto within = static_cast<uint32_t>(sampleAt % frameBytes);
    if (!LoadStretch(frame)) break;
    const auto* bytes = reinterpret_cast<const uint8_t*>(stretch_.get());
    const uint32_t offset = (frame - stretchFirst_) * frameBytes + within;
    const uint32_t taken = std::min(count - done, stretchCount_ * frameBytes - offset);
    std::memcpy(to + done, bytes + offset, taken);
    done += taken;
  }
  return done;
}
