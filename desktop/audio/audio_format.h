#pragma once
// The records, flags and result codes of the sound-buffer layer: a small
// device of our own that keeps the buffer model the sound slots are built on.

#include <cstdint>

#include "desktop/sound_files/wave_format.h"

// What CreateSoundBuffer is asked for.
struct SoundBufferDescription {
  uint32_t size = 36;
  uint32_t flags = 0;
  uint32_t bufferBytes = 0;
  const WaveFormat* format = nullptr;
};

// Capabilities of the device; 96 bytes, as callers size it.
struct SoundCaps {
  uint32_t size = 0;
  uint32_t flags = 0;
  uint32_t minSecondaryRate = 0;
  uint32_t maxSecondaryRate = 0;
  uint32_t primaryBuffers = 0;
  uint32_t reserved[19] = {};
};
static_assert(sizeof(SoundCaps) == 96);

// Buffer flags.
inline constexpr uint32_t kBufferPrimary = 0x1;
inline constexpr uint32_t kBufferStatic = 0x2;
inline constexpr uint32_t kBufferControlPan = 0x40;
inline constexpr uint32_t kBufferControlVolume = 0x80;
inline constexpr uint32_t kBufferAccuratePosition = 0x10000;

// Caps flags.
inline constexpr uint32_t kCapsContinuousRate = 0x10;
inline constexpr uint32_t kCapsPrimaryMono = 0x1;
inline constexpr uint32_t kCapsPrimaryStereo = 0x2;
inline constexpr uint32_t kCapsPrimary8Bit = 0x4;
inline constexpr uint32_t kCapsPrimary16Bit = 0x8;
inline constexpr uint32_t kCapsSecondaryMono = 0x100;
inline constexpr uint32_t kCapsSecondaryStereo = 0x200;
inline constexpr uint32_t kCapsSecondary8Bit = 0x400;
inline constexpr uint32_t kCapsSecondary16Bit = 0x800;

// Status bits.
inline constexpr uint32_t kStatusPlaying = 0x1;
inline constexpr uint32_t kStatusBufferLost = 0x2;
inline constexpr uint32_t kStatusLooping = 0x4;

// Play and lock flags.
inline constexpr uint32_t kPlayLooping = 0x1;
inline constexpr uint32_t kLockFromWriteCursor = 0x1;
inline constexpr uint32_t kLockEntireBuffer = 0x2;

// Cooperative levels.
inline constexpr int32_t kLevelNormal = 1;
inline constexpr int32_t kLevelPriority = 2;
inline constexpr int32_t kLevelWritePrimary = 4;

// Volume in hundredths of a decibel, pan likewise on the opposite channel.
inline constexpr int32_t kVolumeMin = -10000;
inline constexpr int32_t kVolumeMax = 0;
inline constexpr int32_t kPanLeft = -10000;
inline constexpr int32_t kPanRight = 10000;

// Limits of a secondary buffer (its rates: wave_format.h).
inline constexpr uint32_t kBufferBytesMin = 4;
inline constexpr uint32_t kBufferBytesMax = 0x0FFFFFFF;

// Results: 0 success, negative failure.
inline constexpr int32_t kAudioOk = 0;
inline constexpr int32_t kAudioInvalidParam = -2;
inline constexpr int32_t kAudioControlUnavailable = -3;
inline constexpr int32_t kAudioOutOfMemory = -4;
inline constexpr int32_t kAudioPriorityNeeded = -5;
inline constexpr int32_t kAudioNoDriver = -6;
inline constexpr int32_t kAudioInvalidCall = -7;
inline constexpr int32_t kAudioBadFormat = -8;
