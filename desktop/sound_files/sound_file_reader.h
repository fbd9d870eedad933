#pragma once
// SoundFileReader: a sound file read from its start, with the position
// reached (which the file layer does not tell) and its length, so that a
// walk of its chunks never moves by a size the file claims past its end.
// The files are untrusted input.

#include <cstdint>

#include "core/system_files.h"

// The integers of AIFF and MIDI files, highest byte first.
inline uint32_t LoadBe16(const uint8_t* bytes) { return uint32_t{bytes[0]} << 8 | bytes[1]; }
inline uint32_t LoadBe32(const uint8_t* bytes) { return LoadBe16(bytes) << 16 | LoadBe16(bytes + 2); }

struct SoundFileReader {
  explicit SoundFileReader(SystemFile* opened) : file(opened), length(FileLength(opened)) {}

  // Exactly count bytes.
  bool Read(void* to, uint32_t count) {
    at += count;
    return ReadFromFile(file, to, count) == count;
  }
  // Moves to offset from the start, which the file holds.
  bool MoveTo(int64_t offset) {
    at = offset;
    return offset <= length && SeekFile(file, offset, SeekFrom::kStart);
  }
  // Moves on count bytes, which the file holds.
  bool Skip(uint32_t count) { return MoveTo(at + count); }
  // After a chunk of size bytes, the pad byte RIFF and IFF ask for after an
  // odd size, when it is there: a chunk's name never begins with a 0 byte.
  bool SkipPadByte(uint32_t size) {
    if (size % 2 == 0 || Remaining() < 1) return true;
    uint8_t pad = 1;
    if (!Read(&pad, 1)) return false;
    return pad == 0 || MoveTo(at - 1);
  }
  // Bytes between the position and the end; -1 when the length is unknown.
  int64_t Remaining() const { return length < 0 ? -1 : length - at; }

  SystemFile* file;
  int64_t length;  // -1 when it cannot be told
  int64_t at = 0;
};
