#include "core/pakette_archive.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "core/engine_settings.h"

// Placeholder until the archive reader lands: names resolve only on disk.

void PaketteArchive::DeleteLastTempFile() {
  if (lastTempFile[0] != '\0') std::remove(lastTempFile);
  lastTempFile[0] = '\0';
}

void SetPaketteNames(const BasicString& mediaArchiveName, const BasicString& musicArchiveName) {
  PaketteArchive* readers[2] = {engineSettings.mediaArchive, engineSettings.musicArchive};
  const BasicString* names[2] = {&mediaArchiveName, &musicArchiveName};
  for (int i = 0; i < 2; ++i) {
    if (!readers[i]) continue;
    readers[i]->enabled = 1;
    readers[i]->DeleteLastTempFile();
    std::snprintf(readers[i]->archivePath, sizeof readers[i]->archivePath, "%s",
                  names[i]->GetText());
  }
}

int32_t ResolvePaketteFile(PaketteArchive* reader, const char* name, char* out, size_t outSize) {
  if (reader) reader->DeleteLastTempFile();
  if (!name || !*name) {
    if (outSize > 0) out[0] = '\0';
    return 0;
  }
  if (access(name, R_OK) != 0) return 0;
  const size_t n = std::strlen(name);
  if (n + 1 > outSize) return 0;
  if (out != name) std::memmove(out, name, n + 1);
  return 1;
}
