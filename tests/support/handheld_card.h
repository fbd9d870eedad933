#pragma once
// A handheld card for a program run on the device model: the game's folder
// with the media of this build copied in (the model follows no link out of
// its root), and the launcher's folder.

#include <filesystem>

// Copies the build's media into a game folder on the card; false when one
// cannot be copied.
inline bool CopyGameMedia(const std::filesystem::path& media, const std::filesystem::path& game) {
  namespace fs = std::filesystem;
  std::error_code error;
  for (const char* name : {"chars", "stages", "misc", "sounds", "smalfont.bmp"}) {
    fs::copy(media / name, game / name, fs::copy_options::recursive, error);
    if (error) return false;
  }
  return true;
}

inline bool LayOutGameCard(const std::filesystem::path& root, const std::filesystem::path& media) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path game = root / "mnt/sd/quorral";
  fs::remove_all(game, error);
  fs::create_directories(game, error);
  fs::create_directories(root / "usr/gp2x", error);
  return CopyGameMedia(media, game);
}
