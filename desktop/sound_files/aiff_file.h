#pragma once
// AIFF and AIFF-C files as the engine reads them: untrusted input.

#include <cstdint>

#include "core/system_files.h"
#include "desktop/sound_files/sound_data.h"

// The rate of a common chunk above what 32 bits hold.
inline constexpr uint32_t kAiffRateTooHigh = 0xFFFFFFFF;

// Walks every chunk of a FORM file of AIFF or AIFC for its one common
// chunk and its one sound chunk, sizes held to the file, the pad byte
// after a chunk of odd size taken when it is there. The rate is the whole
// part of the file's (0 below one, kAiffRateTooHigh above 2^32 - 2); the
// frames as many as the common chunk says and the file holds. Null when it
// holds samples the engine converts; else why not: kBadAiffChunks for no
// such file, no or a second common or sound chunk, or a common chunk too
// short or past the end; the coding's fault (it converts PCM of 1 to 32
// bits either way round, 32 and 64-bit floating point, A-law and mu-law);
// kNoSamples for no whole frame.
const char* ReadAiffData(SystemFile* file, SoundData* data);

inline constexpr const char* kBadAiffChunks = "bad AIFF chunks";
