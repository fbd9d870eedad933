#pragma once
// A handheld card for a program run on the device model: the game's folder
// with the media of this build linked in, and the launcher's folder.

#include <filesystem>

inline bool LayOutGameCard(const std::filesystem::path& root, const std::filesystem::path& media) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path game = root / "mnt/sd/quorral";
  fs::remove_all(game, error);
  fs::create_directories(game, error);
  fs::create_directories(root / "usr/gp2x", error);
  for (const char* name : {"chars", "stages", "misc", "sounds", "smalfont.bmp"}) {
    fs::create_symlink(media / name, game / name, error);
    if (error) return false;
  }
  return true;
}
