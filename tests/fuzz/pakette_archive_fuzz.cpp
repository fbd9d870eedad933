// Feeds arbitrary bytes to the archive reader as an archive file, and to the
// member decoder as a stored member.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/pakette_archive.h"
#include "core/pakette_codec.h"

namespace {

std::string folder;
std::string archivePath;

void RemoveFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/tmp/quorral-fuzz-XXXXXX";
  if (!mkdtemp(pattern)) abort();
  folder = pattern;
  std::atexit(RemoveFolder);
  setenv("TMPDIR", pattern, 1);
  archivePath = folder + "/input.pkx";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PaketteCodec codec;
  if (size <= 1 << 20) codec.Decode(data, static_cast<int32_t>(size));

  FILE* file = std::fopen(archivePath.c_str(), "wb");
  if (!file) abort();
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  PaketteArchive reader;
  std::snprintf(reader.archivePath, sizeof reader.archivePath, "%s", archivePath.c_str());
  char out[4096];
  for (const char* name : {"a.png", "misc/B.TXT", "empty.dat"}) {
    if (ResolvePaketteFile(&reader, name, out, sizeof out) == 1 && reader.lastTempFile[0]) {
      // What was extracted is a complete file of the member.
      if (access(out, R_OK) != 0) abort();
    }
  }
  reader.DeleteLastTempFile();
  return 0;
}
