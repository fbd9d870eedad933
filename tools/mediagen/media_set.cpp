#include "tools/mediagen/media_set.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/mediagen/character_strip.h"
#include "tools/mediagen/media_files.h"

namespace {

bool Report(bool ok, const std::string& path) {
  if (!ok) std::fprintf(stderr, "mediagen: cannot write %s\n", path.c_str());
  return ok;
}

bool WriteCharacters(const std::string& folder) {
  bool ok = true;
  for (int n = 0; n < kFighterCount; ++n) {
    const std::string path = folder + "/chars/" + std::to_string(n + 1) + ".png";
    ok = Report(WriteKeyedPng(path, PaintCharacterStrip(FighterLookOf(n))), path) && ok;
  }
  return ok;
}

}  // namespace

bool GenerateMedia(const std::string& folder) {
  std::error_code error;
  for (const char* sub : {"", "/misc", "/stages", "/chars", "/sounds"}) {
    std::filesystem::create_directories(folder + sub, error);
  }
  bool ok = true;
  ok = WriteCharacters(folder) && ok;
  return ok;
}
