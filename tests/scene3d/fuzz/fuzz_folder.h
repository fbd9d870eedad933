#pragma once
// The 3D fuzz targets' scratch folder: the input is written to a file there
// each run (the readers read files), and the error log is kept there and
// emptied so it does not grow run after run.

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

inline const std::string& FuzzFolder() {
  static const std::string folder = [] {
    char pattern[] = "/tmp/quorral-scene3d-fuzz-XXXXXX";
    const char* made = mkdtemp(pattern);
    const std::string path = made ? made : "/tmp";
    setenv("TMPDIR", path.c_str(), 1);
    return path;
  }();
  return folder;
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
