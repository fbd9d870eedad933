/*
 * CreateAudioDevice makes a mixer, has the output start taking sound from it, and only then builds
 * the device. Every buffer the device creates shares that one mixer, so all of them are mixed
 * together. Buffers hold their own share of the mixer, so it lives on after the device is
 * released, but the output has stopped by then. The cooperative level and window are only
 * recorded.
 */
#include "desktop/audio/audio_device.h"

#include <new>

#include "desktop/audio/audio_buffer.h"
#include "desktop/audio/audio_mixer.h"
#include "desktop/audio/audio_output.h"

int32_t CreateAudioDevice(AudioOutput* output, AudioDevice** device) {
  if (!device) return kAudioInvalidParam;
  *device = nullptr;
  // A missing output is reported the same way as one that fails to start.
  if (!output) return kAudioNoDriver;
  auto mixer = std::make_shared<AudioMixer>();
  if (!output->Start(mixer.get())) return kAudioNoDriver;
  *device = new (std::nothrow) AudioDevice(output, std::move(mixer));
  if (*device) return kAudioOk;
  // The output is already taking sound from a mixer that is freed on return, so it must be stopped
  // first.
  output->Stop();
  return kAudioOutOfMemory;
}

AudioDevice::AudioDevice(AudioOutput* output, std::shared_ptr<AudioMixer> mixer)
    : output_(output), mixer_(std::move(mixer)) {}

AudioDevice::~AudioDevice() { output_->Stop(); }

void AudioDevice::Release() { delete this; }

uint32_t AudioDevice::OutputRate() { return mixer_->OutputRate(); }

int32_t AudioDevice::SetCooperativeLevel(PlatformWindow* window, int32_t level) {
  // Any level from 1 to 4 is accepted and stored as given.
  if (!window || level < kLevelNormal || level > kLevelWritePrimary) return kAudioInvalidParam;
  level_ = level;
  window_ = window;
  return kAudioOk;
}

int32_t AudioDevice::CreateSoundBuffer(const SoundBufferDescription& description,
                                       AudioBuffer** buffer) {
  if (!buffer) return kAudioInvalidParam;
  *buffer = nullptr;
  std::shared_ptr<SampleBlock> block;
  if (description.flags & kBufferPrimary) {
    // A primary buffer must come with zero bytes and no format.
    if (description.bufferBytes != 0 || description.format) return kAudioInvalidParam;
  } else {
    if (!description.format || !IsPlayableFormat(*description.format)) return kAudioBadFormat;
    if (description.bufferBytes < kBufferBytesMin || description.bufferBytes > kBufferBytesMax) {
      return kAudioInvalidParam;
    }
    block = std::make_shared<SampleBlock>(*description.format, description.bufferBytes);
    // SampleBlock reports a failed allocation through null Bytes().
    if (!block->Bytes()) return kAudioOutOfMemory;
  }
  *buffer = new (std::nothrow) AudioBuffer(mixer_, std::move(block), description.flags);
  return *buffer ? kAudioOk : kAudioOutOfMemory;
}

int32_t AudioDevice::DuplicateSoundBuffer(AudioBuffer* original, AudioBuffer** duplicate) {
  if (!duplicate) return kAudioInvalidParam;
  *duplicate = nullptr;
  // Only a secondary buffer of this same mixer can be duplicated; a primary buffer has no samples
  // to share.
  if (!original || original->IsPrimary() || original->mixer_ != mixer_) return kAudioInvalidParam;
  *duplicate = new (std::nothrow) AudioBuffer(mixer_, original->voice_.block, original->flags_);
  return *duplicate ? kAudioOk : kAudioOutOfMemory;
}

int32_t AudioDevice::GetCaps(SoundCaps* caps) {
  // The caller must set size to 96 before the call.
  if (!caps || caps->size != sizeof(SoundCaps)) return kAudioInvalidParam;
  *caps = SoundCaps{};
  caps->size = sizeof(SoundCaps);
  caps->flags = kCapsContinuousRate | kCapsPrimaryMono | kCapsPrimaryStereo | kCapsPrimary8Bit |
                kCapsPrimary16Bit | kCapsSecondaryMono | kCapsSecondaryStereo |
                kCapsSecondary8Bit | kCapsSecondary16Bit;
  caps->minSecondaryRate = kRateMin;
  caps->maxSecondaryRate = kRateMax;
  caps->primaryBuffers = 1;
  return kAudioOk;
}
