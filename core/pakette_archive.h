#pragma once
// PaketteArchive: a reader of the packed media archive. Media names that are
// not on disk are looked up in the archive and extracted to a temporary file.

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

// Aims the media reader and the music reader at their archives.
void SetPaketteNames(const BasicString& mediaArchiveName, const BasicString& musicArchiveName);

// Turns a media name into an openable path in out (outSize bytes; may be the
// name's own buffer). 1 when out holds such a path, else 0.
int32_t ResolvePaketteFile(PaketteArchive* reader, const char* name, char* out, size_t outSize);
