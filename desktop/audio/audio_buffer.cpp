/*
 * Each buffer owns a MixerVoice. A secondary buffer attaches it to the shared mixer for its whole
 * life; a primary buffer has no block, is never mixed, and only carries the requested output
 * format. Every change to the voice's fields is made under the mixer's guard, so the output never
 * mixes half a change. Positions are 32.32 fixed-point frames and are turned into bytes through
 * the block's blockAlign.
 */
#include "desktop/audio/audio_buffer.h"

#include <algorithm>

AudioBuffer::AudioBuffer(std::shared_ptr<AudioMixer> mixer, std::shared_ptr<SampleBlock> block,
                         uint32_t flags)
    : mixer_(std::move(mixer)), flags_(flags) {
  voice_.block = std::move(block);
  // A primary voice has no block, and MixVoice reads the block, so a primary voice is never handed
  // to the mixer.
  if (!IsPrimary()) mixer_->Attach(&voice_);
}

AudioBuffer::~AudioBuffer() {
  // Detached before voice_ is destroyed, so the mixer keeps no pointer to it.
  if (!IsPrimary()) mixer_->Detach(&voice_);
}

void AudioBuffer::Release() { delete this; }

uint32_t AudioBuffer::PlayByteOffset() const {
  // The integer half of the position is the frame, and the fraction is dropped. Position 10.5 with
  // blockAlign 4 gives byte 40.
  return static_cast<uint32_t>(voice_.position >> 32) * voice_.block->Format().blockAlign;
}

int32_t AudioBuffer::GetStatus(uint32_t* status) {
  if (!status) return kAudioInvalidParam;
  auto guard = mixer_->Guard();
  *status = 0;
  // Looping is reported only while the buffer plays.
  if (voice_.playing) *status = kStatusPlaying | (voice_.looping ? kStatusLooping : 0);
  return kAudioOk;
}

int32_t AudioBuffer::Play(uint32_t, uint32_t, uint32_t flags) {
  if (IsPrimary()) return kAudioInvalidCall;
  auto guard = mixer_->Guard();
  // The position is not reset here, so Play resumes where Stop left it. A sound that ended by
  // itself was already rewound by MixVoice.
  voice_.looping = (flags & kPlayLooping) != 0;
  voice_.playing = true;
  return kAudioOk;
}

int32_t AudioBuffer::Stop() {
  if (IsPrimary()) return kAudioOk;
  auto guard = mixer_->Guard();
  voice_.playing = false;
  return kAudioOk;
}

int32_t AudioBuffer::SetCurrentPosition(uint32_t byteOffset) {
  if (IsPrimary()) return kAudioInvalidCall;
  // A ByteCount of 100 accepts offsets from 0 to 99.
  if (byteOffset >= voice_.block->ByteCount()) return kAudioInvalidParam;
  auto guard = mixer_->Guard();
  // The offset is rounded down to a whole frame: offset 7 with blockAlign 4 gives frame 1.
  voice_.position = uint64_t{byteOffset / voice_.block->Format().blockAlign} << 32;
  return kAudioOk;
}

int32_t AudioBuffer::GetCurrentPosition(uint32_t* playCursor, uint32_t* writeCursor) {
  if (IsPrimary()) return kAudioInvalidCall;
  auto guard = mixer_->Guard();
  // The mixer reads at the play cursor itself, so writing may start there.
  const uint32_t at = PlayByteOffset();
  if (playCursor) *playCursor = at;
  if (writeCursor) *writeCursor = at;
  return kAudioOk;
}

int32_t AudioBuffer::SetVolume(int32_t hundredths) {
  if (!(flags_ & kBufferControlVolume)) return kAudioControlUnavailable;
  if (hundredths < kVolumeMin || hundredths > kVolumeMax) return kAudioInvalidParam;
  auto guard = mixer_->Guard();
  volume_ = hundredths;
  // Both gains are recomputed from the stored volume and pan, so each setter keeps the other's
  // effect.
  VolumePanGains(volume_, pan_, &voice_.gainLeft, &voice_.gainRight);
  return kAudioOk;
}

int32_t AudioBuffer::GetVolume(int32_t* hundredths) {
  if (!(flags_ & kBufferControlVolume)) return kAudioControlUnavailable;
  if (!hundredths) return kAudioInvalidParam;
  *hundredths = volume_;
  return kAudioOk;
}

int32_t AudioBuffer::SetPan(int32_t hundredths) {
  if (!(flags_ & kBufferControlPan)) return kAudioControlUnavailable;
  if (hundredths < kPanLeft || hundredths > kPanRight) return kAudioInvalidParam;
  auto guard = mixer_->Guard();
  pan_ = hundredths;
  VolumePanGains(volume_, pan_, &voice_.gainLeft, &voice_.gainRight);
  return kAudioOk;
}

int32_t AudioBuffer::GetPan(int32_t* hundredths) {
  if (!(flags_ & kBufferControlPan)) return kAudioControlUnavailable;
  if (!hundredths) return kAudioInvalidParam;
  *hundredths = pan_;
  return kAudioOk;
}

int32_t AudioBuffer::Lock(uint32_t offset, uint32_t byteCount, void** area1, uint32_t* size1,
                          void** area2, uint32_t* size2, uint32_t flags) {
  // A primary buffer has no samples to lock.
  if (IsPrimary() || !area1 || !size1) return kAudioInvalidParam;
  SampleBlock& block = *voice_.block;
  const uint32_t total = block.ByteCount();
  if (flags & kLockEntireBuffer) byteCount = total;
  if (flags & kLockFromWriteCursor) {
    auto guard = mixer_->Guard();
    // The write cursor is the play cursor, read under the guard as in GetCurrentPosition.
    offset = PlayByteOffset();
  }
  if (byteCount == 0 || byteCount > total || offset >= total) return kAudioInvalidParam;
  // With total 100, offset 90 and byteCount 30, the first area is 10 bytes at 90 and the second is
  // 20 bytes at the start.
  const uint32_t first = std::min(byteCount, total - offset);
  const bool wraps = first < byteCount;
  // Checked before any output is written, so a failed call leaves the caller's pointers unchanged.
  if (wraps && (!area2 || !size2)) return kAudioInvalidParam;
  *area1 = block.Bytes() + offset;
  *size1 = first;
  // When the range does not wrap, area2 is null and size2 is 0.
  if (area2) *area2 = wraps ? block.Bytes() : nullptr;
  if (size2) *size2 = byteCount - first;
  return kAudioOk;
}

int32_t AudioBuffer::Unlock(void* area1, uint32_t, void*, uint32_t) {
  if (IsPrimary() || !area1) return kAudioInvalidParam;
  // Lock handed out pointers straight into the block, so nothing needs copying back.
  return kAudioOk;
}

// GetStatus never reports a lost buffer, so there is nothing to bring back.
int32_t AudioBuffer::Restore() { return kAudioOk; }

int32_t AudioBuffer::SetFormat(const WaveFormat* format) {
  if (!IsPrimary()) return kAudioInvalidCall;
  if (!format || !IsPlayableFormat(*format)) return kAudioBadFormat;
  // The format is only recorded in the mixer; the output keeps mixing at its own rate.
  mixer_->SetRequestedFormat(*format);
  return kAudioOk;
}

int32_t AudioBuffer::GetFormat(WaveFormat* format) {
  if (!format) return kAudioInvalidParam;
  *format = IsPrimary() ? mixer_->RequestedFormat() : voice_.block->Format();
  return kAudioOk;
}

int32_t AudioBuffer::GetCaps(uint32_t* flags) {
  if (!flags) return kAudioInvalidParam;
  *flags = flags_;
  return kAudioOk;
}
