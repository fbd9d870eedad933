#pragma once
// The header of a WAV file, read two ways: the desktop's sound slots read
// one fixed layout; the handheld's effects, and the checks before an audio
// library is handed a file, walk its chunks as those libraries do. The
// files are untrusted input.

#include <cstdint>

#include "core/system_files.h"
#include "desktop/sound_files/wave_format.h"

// The most sample data one sound may hold (64 MiB, over six minutes of CD
// quality); larger claims are refused before anything is allocated.
inline constexpr uint32_t kWaveDataCap = 64u << 20;

// The format tag of the extensible form, whose subformat names the coding.
inline constexpr uint16_t kWaveFormatExtensible = 0xFFFE;

struct WaveFileHeader {
  WaveFormat format;  // always described as PCM, 1 or 2 channels
  uint32_t dataSize = 0;
};

// Reads the header from the start of file, leaving file at the sample data.
// False for a short header, no "data" chunk, or a data size beyond the file
// or above kWaveDataCap.
bool ReadWaveFileHeader(SystemFile* file, WaveFileHeader* header);

// A RIFF WAVE file as a walk of its chunks finds it.
struct WaveChunks {
  // As the format chunk says; the extensible form's tag is its subformat's.
  WaveFormat format;
  uint32_t dataSize = 0;  // as the "data" chunk says, which may pass the end
};

// Walks file from its start to the "data" chunk, leaving file at the sample
// data. Each chunk follows the last with no pad byte after an odd size (the
// audio libraries read them so). False for no RIFF WAVE file, a chunk header
// past the end, no "fmt " chunk before the data, or one that is shorter
// than 16 bytes, passes the end or is not the only one.
bool ReadWaveChunks(SystemFile* file, WaveChunks* chunks);
