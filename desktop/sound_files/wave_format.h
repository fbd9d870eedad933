#pragma once
// The PCM layout of a sound, and the layouts both programs play themselves:
// the desktop's sound buffers and the handheld's converted effects.

#include <cstdint>

struct WaveFormat {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSecond = 0;
  uint32_t averageBytesPerSecond = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
};

inline constexpr uint16_t kWaveFormatPcm = 1;

// The rates a sound buffer takes.
inline constexpr uint32_t kRateMin = 100;
inline constexpr uint32_t kRateMax = 200000;

// True for the PCM layouts buffers accept: 1 or 2 channels of 8-bit
// unsigned or 16-bit signed samples, block alignment matching, rate in range.
bool IsPlayableFormat(const WaveFormat& format);
