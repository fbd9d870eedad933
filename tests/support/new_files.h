#pragma once
// The new files writes make beside a file (or in a private temporary
// folder), as the tests find them in a folder: hidden, their names drawn
// anew for each write, ending in ".quorral-new".

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/replacing_file.h"

// The entries of folder (paths in it) named as a write's new files are; of
// the file named leaf alone when one is given.
inline std::vector<std::string> NewFilesIn(const std::string& folder, const std::string& leaf = "") {
  std::vector<std::string> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    const bool hidden = name.size() > 13 && name[0] == '.' && name.ends_with(".quorral-new");
    if (hidden && (leaf.empty() || name.starts_with("." + leaf + "."))) {
      found.push_back(entry.path().string());
    }
  }
  return found;
}

// The new files beside the file at path (a folder's path and the name).
inline std::vector<std::string> NewFilesBeside(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return NewFilesIn(".", path);
  return NewFilesIn(path.substr(0, slash + 1), path.substr(slash + 1));
}

// While it lives, no write can make its new file, as where the system gives
// no random bytes to name one.
class NoNewFiles {
 public:
  NoNewFiles() {
    ReplacingFile::DrawNamesWith([] { return std::string(); });
  }
  ~NoNewFiles() { ReplacingFile::DrawNamesWith(nullptr); }
  NoNewFiles(const NoNewFiles&) = delete;
  NoNewFiles& operator=(const NoNewFiles&) = delete;
};

// A new file's name as a write of name might draw it, for its length.
inline std::string SomeNewFileName(const std::string& name) {
  return ReplacingFile::NewFileName(name.c_str(), std::string(ReplacingFile::kDrawnCharacters, 'X'));
}
