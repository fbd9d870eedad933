// Feeds arbitrary bytes to the archive reader as an archive file, and to the
// member decoder as a stored member. The first byte is the length of the
// name asked for, which follows it; the rest is the archive.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/pakette_archive.h"
#include "core/pakette_codec.h"
#include "tests/fuzz/fuzz_folder.h"

namespace {

std::string archivePath;

void Resolve(PaketteArchive& reader, const char* name) {
  char out[4096];
  if (ResolvePaketteFile(&reader, name, out, sizeof out) == 1 && reader.lastTempFile[0]) {
    // What was extracted is a complete file of the member.
    if (access(out, R_OK) != 0) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeFuzzFolder();
  archivePath = FuzzFolder() + "/input.pkx";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t nameLength = size > 0 ? std::min<size_t>(data[0], size - 1) : 0;
  const std::string name(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0), nameLength);
  const uint8_t* archive = data + (size > 0 ? 1 + nameLength : 0);
  const size_t archiveSize = size - (size > 0 ? 1 + nameLength : 0);

  PaketteCodec codec;
  if (archiveSize <= 1 << 20) codec.Decode(archive, static_cast<int32_t>(archiveSize));

  WriteFuzzFile(archivePath, archive, archiveSize);
  PaketteArchive reader;
  std::snprintf(reader.archivePath, sizeof reader.archivePath, "%s", archivePath.c_str());
  // The name as asked (cut at a NUL, as the engine's strings are), then
  // the fixed names the seeds hold.
  Resolve(reader, name.c_str());
  for (const char* fixed : {"a.png", "misc/B.TXT", "empty.dat"}) Resolve(reader, fixed);
  reader.DeleteLastTempFile();
  return 0;
}
