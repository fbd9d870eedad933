/*
 * MovieSoundTrack keeps a one-second looping buffer on the audio device at the device's rate and
 * fills it from the decoder ahead of the play cursor. written_ and played_ count frames since the
 * last Rewind; Feed adds the cursor's advance since the last feed to played_, skips the decoder's
 * sound the buffer already passed, and writes until written_ is a fifth of a second past played_.
 * Rewind clears the buffer and both counts, so the counts start again with a reopened decoder.
 */
#include "desktop/media/movie_sound_track.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "desktop/audio/audio_buffer.h"
#include "desktop/audio/audio_device.h"
#include "desktop/media/movie_decoder.h"

namespace {

// Used when the device's rate is outside kRateMin to kRateMax.
constexpr uint32_t kFallbackRate = 44100;
constexpr uint32_t kBytesPerFrame = 4;  // 16-bit stereo
// The buffer holds one second; the sound is written a fifth of a second
// ahead, and never less than a twentieth ahead of where it plays.
constexpr uint32_t kLeadDivisor = 5;
// At 44100 Hz the lead is 8820 frames and the guard 2205.
constexpr uint32_t kGuardDivisor = 20;

WaveFormat StereoFormat(uint32_t rate) {
  WaveFormat format;
  format.formatTag = kWaveFormatPcm;
  format.channels = 2;
  format.samplesPerSecond = rate;
  format.blockAlign = kBytesPerFrame;
  // Four bytes a frame: 48000 Hz gives 192000 bytes a second.
  format.averageBytesPerSecond = rate * kBytesPerFrame;
  format.bitsPerSample = 16;
  return format;
}

}  // namespace

std::unique_ptr<MovieSoundTrack> MovieSoundTrack::Open(AudioDevice* device) {
  if (!device) return nullptr;
  uint32_t rate = device->OutputRate();
  if (rate < kRateMin || rate > kRateMax) rate = kFallbackRate;
  const WaveFormat format = StereoFormat(rate);
  SoundBufferDescription description;
  description.flags = kBufferControlVolume;
  // One second of frames, so frames_ below equals rate.
  description.bufferBytes = rate * kBytesPerFrame;
  description.format = &format;
  AudioBuffer* buffer = nullptr;
  if (device->CreateSoundBuffer(description, &buffer) != kAudioOk) return nullptr;
  std::unique_ptr<MovieSoundTrack> track(new (std::nothrow) MovieSoundTrack(buffer, rate, rate));
  // No track owns the buffer here, so it is released at once.
  if (!track) buffer->Release();
  return track;
}

MovieSoundTrack::MovieSoundTrack(AudioBuffer* buffer, uint32_t rate, uint32_t frames)
    : buffer_(buffer), rate_(rate), frames_(frames) {}

MovieSoundTrack::~MovieSoundTrack() { buffer_->Release(); }

void MovieSoundTrack::Play() {
  // The buffer loops and plays on whatever it holds until Stop; Feed keeps it ahead.
  buffer_->Play(0, 0, kPlayLooping);
  playing_ = true;
}

void MovieSoundTrack::Stop() {
  buffer_->Stop();
  playing_ = false;
}

void MovieSoundTrack::Rewind() {
  Stop();
  buffer_->SetCurrentPosition(0);
  void* area1 = nullptr;
  uint32_t size1 = 0;
  if (buffer_->Lock(0, 0, &area1, &size1, nullptr, nullptr, kLockEntireBuffer) == kAudioOk) {
    std::memset(area1, 0, size1);
    buffer_->Unlock(area1, size1, nullptr, 0);
  }
  written_ = 0;
  played_ = 0;
  lastCursor_ = 0;
}

int32_t MovieSoundTrack::AttenuationOf(int32_t level) {
  if (level >= 1000) return kVolumeMax;
  if (level <= 0) return kVolumeMin;
  const double hundredths = 2000.0 * std::log10(level / 1000.0);
  return std::max(kVolumeMin, static_cast<int32_t>(std::lround(hundredths)));
}

void MovieSoundTrack::SetVolume(int32_t level) { buffer_->SetVolume(AttenuationOf(level)); }

void MovieSoundTrack::Write(const int16_t* stereo, uint32_t frames) {
  // The next frame's byte offset in the loop: with frames_ 44100 and written_ 50000, it is 5900 *
  // 4 = 23600.
  const uint32_t offset = static_cast<uint32_t>(written_ % frames_) * kBytesPerFrame;
  void* area1 = nullptr;
  void* area2 = nullptr;
  uint32_t size1 = 0;
  uint32_t size2 = 0;
  if (buffer_->Lock(offset, frames * kBytesPerFrame, &area1, &size1, &area2, &size2, 0) !=
      kAudioOk) {
    // A failed lock drops this write without advancing written_.
    return;
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(stereo);
  std::memcpy(area1, bytes, size1);
  // A write past the buffer's end comes back as two areas; the second takes the bytes after the
  // first.
  if (area2) std::memcpy(area2, bytes + size1, size2);
  buffer_->Unlock(area1, size1, area2, size2);
  written_ += frames;
}

void MovieSoundTrack::Feed(MovieDecoder& decoder) {
  uint32_t cursor = 0;
  buffer_->GetCurrentPosition(&cursor, nullptr);
  const uint32_t cursorFrame = cursor / kBytesPerFrame;
  // The cursor wraps every frames_, so the forward distance is taken modulo frames_: from 44000 to
  // 200 with 44100 frames adds 300; an advance of more than one buffer counts only its remainder.
  played_ += (cursorFrame + frames_ - lastCursor_) % frames_;
  lastCursor_ = cursorFrame;
  // Fallen behind: what was not written in time is skipped in the movie's
  // sound too, so it stays with the pictures; while playing, writing starts
  // a little past the cursor, where the mixer is not reading.
  const uint64_t earliest = played_ + (playing_ ? rate_ / kGuardDivisor : 0);
  while (written_ < earliest) {
    // Taken in pieces of at most one buffer and thrown away, advancing written_ without writing.
    const uint32_t behind = static_cast<uint32_t>(std::min<uint64_t>(earliest - written_, frames_));
    scratch_.resize(size_t{behind} * 2);
    decoder.TakeSound(scratch_.data(), behind);
    written_ += behind;
  }
  const uint64_t target = played_ + rate_ / kLeadDivisor;
  if (written_ >= target) return;
  // The loop left written_ at least at played_, so this is at most the lead and stays under the
  // buffer's length.
  const auto frames = static_cast<uint32_t>(target - written_);
  scratch_.resize(size_t{frames} * 2);
  decoder.TakeSound(scratch_.data(), frames);  // silence where the movie has none
  Write(scratch_.data(), frames);
}
