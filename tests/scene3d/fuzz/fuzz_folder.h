#pragma once
// The 3D fuzz targets' scratch folder: the input is written to a file there
// each run (the readers read files), and the error log is kept there and
// emptied so it does not grow run after run.

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline std::string& FuzzFolderPath() {
  static std::string path;
  return path;
}

// Removed when the run ends.
inline void RemoveFuzzFolder() {
  std::error_code ignored;
  if (!FuzzFolderPath().empty()) std::filesystem::remove_all(FuzzFolderPath(), ignored);
}

inline const std::string& FuzzFolder() {
  static const bool made = [] {
    char pattern[] = "/tmp/quorral-scene3d-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) return false;
    FuzzFolderPath() = pattern;
    setenv("TMPDIR", pattern, 1);
    std::atexit(RemoveFuzzFolder);
    return true;
  }();
  static const std::string fallback = "/tmp";
  return made ? FuzzFolderPath() : fallback;
}

inline std::string WriteFuzzInput(const char* name, const uint8_t* data, size_t size) {
  const std::string path = FuzzFolder() + "/" + name;
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  return path;
}

inline void EmptyErrorLog() { std::remove((FuzzFolder() + "/ErrorLog.txt").c_str()); }
