#pragma once
// AudioBuffer: one sound buffer of the AudioDevice. A static buffer holds a
// whole sound; duplicates share its sample block and play on their own.
// Results are kAudioOk or a negative code (audio_format.h).

#include <cstdint>
#include <memory>

#include "desktop/audio/audio_format.h"
#include "desktop/audio/audio_mixer.h"

class AudioBuffer {
 public:
  AudioBuffer(const AudioBuffer&) = delete;
  AudioBuffer& operator=(const AudioBuffer&) = delete;

  int32_t GetStatus(uint32_t* status);
  // Plays from the current position to the end (or round and round with
  // kPlayLooping); a playing buffer only takes the new flags.
  int32_t Play(uint32_t reserved, uint32_t priority, uint32_t flags);
  // Stops where it is; the position stays.
  int32_t Stop();
  int32_t SetCurrentPosition(uint32_t byteOffset);
  int32_t GetCurrentPosition(uint32_t* playCursor, uint32_t* writeCursor);
  int32_t SetVolume(int32_t hundredths);
  int32_t GetVolume(int32_t* hundredths);
  int32_t SetPan(int32_t hundredths);
  int32_t GetPan(int32_t* hundredths);
  // One or two areas of the sample block (two when the range wraps).
  int32_t Lock(uint32_t offset, uint32_t byteCount, void** area1, uint32_t* size1, void** area2,
               uint32_t* size2, uint32_t flags);
  int32_t Unlock(void* area1, uint32_t size1, void* area2, uint32_t size2);
  int32_t Restore();
  // Primary buffer only: the format the output is asked to mix in.
  int32_t SetFormat(const WaveFormat* format);
  int32_t GetFormat(WaveFormat* format);
  int32_t GetCaps(uint32_t* flags);
  // Stops the buffer and frees it.
  void Release();

 private:
  friend class AudioDevice;

  // A primary buffer when block is null.
  AudioBuffer(std::shared_ptr<AudioMixer> mixer, std::shared_ptr<SampleBlock> block,
              uint32_t flags);
  ~AudioBuffer();

  bool IsPrimary() const { return voice_.block == nullptr; }
  uint32_t PlayByteOffset() const;

  std::shared_ptr<AudioMixer> mixer_;
  MixerVoice voice_;
  uint32_t flags_;
  int32_t volume_ = kVolumeMax;
  int32_t pan_ = 0;
};
