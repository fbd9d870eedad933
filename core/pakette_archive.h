#pragma once
// PaketteArchive: a reader of the packed media archive. Media names that are
// not on disk are looked up in the archive and extracted to a temporary file.
//
// The archive ends in a 7-byte trailer: "pkX" and the int32 offset of the
// directory. Directory entries are a name length (1..255, 0 ends the list),
// the name, the int32 offset of the stored member and its int32 stored
// size. Offsets count from the end of the file when the directory offset
// is negative. All integers are little-endian.

#include <cstddef>
#include <cstdint>

#include "core/basic_string.h"

class PaketteArchive {
 public:
  uint8_t enabled = 1;
  char archivePath[1024] = {};
  char lastTempFile[1024] = {};

  // Deletes the file of the last extraction, if any.
  void DeleteLastTempFile();
};

// Aims the media reader and the music reader at their archives (enabling
// both and deleting their temporary files).
void SetPaketteNames(const BasicString& mediaArchiveName, const BasicString& musicArchiveName);

// Turns a media name into an openable path in out (outSize bytes; may be the
// name's own buffer): the name itself when the file is on disk, else the
// archive member of that last name component extracted to a temporary file.
// 1 when out holds such a path, else 0.
int32_t ResolvePaketteFile(PaketteArchive* reader, const char* name, char* out, size_t outSize);
