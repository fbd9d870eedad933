#pragma once
// The one way text lines are read from files: chunks of at most 64 bytes,
// an LF ends the line and a CR right before it is removed, the end of the
// file ends the last line, and a line longer than the limit is cut there
// (the rest of it is what the next read returns).

#include <cstdint>

struct SystemFile;

inline constexpr uint32_t kLineChunkSize = 64;

// Reads one line into line (room for maxLength + 1 bytes) and terminates
// it. consumed receives the bytes the line took from the file, its LF
// included; a last line without LF counts one byte more than it holds.
// False when the file had nothing left for the line.
bool ReadTextLine(SystemFile* file, char* line, uint32_t maxLength, uint32_t* consumed);
