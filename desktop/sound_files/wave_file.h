#pragma once
// The header of a WAV file, read two ways: the desktop's sound slots read
// one fixed layout; everything else (the handheld's effects, music on both
// programs) walks its chunks. The files are untrusted input.

#include <cstdint>

#include "core/system_files.h"
#include "desktop/sound_files/sound_data.h"
#include "desktop/sound_files/wave_format.h"

// The most sample data one sound may hold (64 MiB, over six minutes of CD
// quality); larger claims are refused before anything is allocated.
inline constexpr uint32_t kWaveDataCap = 64u << 20;

// The format tag of the extensible form, whose subformat names the coding.
inline constexpr uint16_t kWaveFormatExtensible = 0xFFFE;

struct WaveFileHeader {
  WaveFormat format;  // 1 or 2 channels, the coding's tag as the file says
  uint32_t dataSize = 0;
  int64_t dataOffset = 0;
};

// Reads the header from the start of file, leaving file at the sample data.
// False for a short header, no "data" chunk, or a data size beyond the file
// or above kWaveDataCap.
bool ReadWaveFileHeader(SystemFile* file, WaveFileHeader* header);

// Walks every chunk of a RIFF WAVE file, in any order, for its one format
// chunk and its one "data" chunk: sizes held to the file (a size past the
// end, as a stream writes when it cannot know it, takes the samples to the
// end), the pad byte after a chunk of odd size taken when it is there.
// Null when it holds samples the engine converts; else why not:
// kBadWaveChunks for no RIFF WAVE file, no format or no data chunk, a
// second of either, or a format chunk shorter than 16 bytes or past the
// end; the coding's fault (DescribeWaveCoding); kNoSamples for no whole
// frame.
const char* ReadWaveData(SystemFile* file, SoundData* data);

inline constexpr const char* kBadWaveChunks = "bad WAV chunks";
