#pragma once
// The common chunk of an AIFF (or AIFF-C) file, as the audio libraries
// find it before they play the file: untrusted input, checked by the
// engine first.

#include <cstdint>

#include "core/system_files.h"

struct AiffCommon {
  uint16_t channels = 0;
  uint32_t rate = 0;  // whole samples a second; 0 below one, kAiffRateTooHigh above 2^32 - 2
  uint16_t bits = 0;
};

inline constexpr uint32_t kAiffRateTooHigh = 0xFFFFFFFF;

// Walks file from its start until both its "COMM" and "SSND" chunks are
// found, each chunk following the last with no pad byte (as the libraries
// walk). False for no FORM file of AIFF or AIFC, a chunk header past the
// end, a second common chunk, or one shorter than 18 bytes or past the end.
bool ReadAiffCommon(SystemFile* file, AiffCommon* common);
