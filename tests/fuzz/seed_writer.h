#pragma once
// The common part of the seed writers: one file a seed, and the program's
//   <writer> <kind> <seed folder> <corpus folder>
// The corpus folder, where the fuzzer keeps what it finds, is emptied, so
// every run starts from the seeds alone.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

struct SeedKind {
  const char* name;
  void (*write)(const std::filesystem::path& folder);
};

inline void WriteSeed(const std::filesystem::path& folder, const std::string& name, const void* bytes,
                      size_t size) {
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}

inline int RunSeedWriter(int argc, char** argv, std::initializer_list<SeedKind> kinds) {
  const SeedKind* chosen = nullptr;
  std::string names;
  for (const SeedKind& kind : kinds) {
    names += (names.empty() ? "" : "|") + std::string(kind.name);
    if (argc == 4 && argv[1] == std::string(kind.name)) chosen = &kind;
  }
  if (!chosen) {
    std::fprintf(stderr, "usage: %s <%s> <seed folder> <corpus folder>\n", argv[0], names.c_str());
    return 2;
  }
  const std::filesystem::path seeds = argv[2];
  const std::filesystem::path corpus = argv[3];
  std::filesystem::remove_all(corpus);
  std::filesystem::create_directories(corpus);
  std::filesystem::create_directories(seeds);
  chosen->write(seeds);
  return 0;
}
