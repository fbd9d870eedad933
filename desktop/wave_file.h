#pragma once
// The header of a WAV file as the sound slots read it: up to the first byte
// of the sample data. The files are untrusted input.

#include <cstdint>

#include "core/system_files.h"
#include "desktop/audio/audio_format.h"

// The most sample data one sound may hold (64 MiB, over six minutes of CD
// quality); larger claims are refused before anything is allocated.
inline constexpr uint32_t kWaveDataCap = 64u << 20;

struct WaveFileHeader {
  WaveFormat format;  // always described as PCM, 1 or 2 channels
  uint32_t dataSize = 0;
};

// Reads the header from the start of file, leaving file at the sample data.
// False for a short header, no "data" chunk, or a data size beyond the file
// or above kWaveDataCap.
bool ReadWaveFileHeader(SystemFile* file, WaveFileHeader* header);
