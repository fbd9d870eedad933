#pragma once
// The scratch folder of a fuzz target: made once, the temporary folder
// ($TMPDIR) aimed at it, removed when the fuzzer ends.

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline std::string& FuzzFolder() {
  static std::string folder;
  return folder;
}

inline void RemoveFuzzFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(FuzzFolder(), ignored);
}

inline void MakeFuzzFolder() {
  char pattern[] = "/tmp/quorral-fuzz-XXXXXX";
  if (!mkdtemp(pattern)) std::abort();
  FuzzFolder() = pattern;
  std::atexit(RemoveFuzzFolder);
  setenv("TMPDIR", pattern, 1);
}

// Writes the bytes as the file path; aborts when it cannot.
inline void WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) std::abort();
  if (size > 0) std::fwrite(data, 1, size, file);
  std::fclose(file);
}

// Whether the file at path holds exactly text.
inline bool FuzzFileHolds(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::string bytes(text.size() + 1, '\0');
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return got == text.size() && bytes.compare(0, got, text) == 0;
}
