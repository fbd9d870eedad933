#pragma once
// Folders nested below the current folder, 250 bytes a level at most, made
// current one after the other: down to a current folder of a given length,
// or until the system can no longer tell the current folder (a path past
// 4,096 bytes). Taken apart from the inside at the end, whatever was left
// in them, since their whole paths may be too long for the system; the
// folder current before is current again.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

class DeepFolder {
 public:
  static constexpr size_t kUntold = 0;

  // length: the current folder's length in bytes at the end, or kUntold.
  explicit DeepFolder(size_t length) {
    for (;;) {
      const std::string here = Here();
      if (here.empty() || (length != kUntold && here.size() >= length)) break;
      const std::string part(PartLength(length == kUntold ? 0 : length - here.size()), 'D');
      if (mkdir(part.c_str(), 0700) != 0 || chdir(part.c_str()) != 0) break;
      parts_.push_back(part);
    }
  }

  ~DeepFolder() {
    for (size_t level = parts_.size(); level-- > 0;) {
      EmptyCurrentFolder();
      if (chdir("..") != 0) return;
      rmdir(parts_[level].c_str());
    }
  }

  DeepFolder(const DeepFolder&) = delete;
  DeepFolder& operator=(const DeepFolder&) = delete;

  // The deepest level's name, relative to the level above it.
  const std::string& Last() const { return parts_.back(); }

  // The current folder as the system tells it, "" when it cannot.
  static std::string Here() {
    char folder[4096];
    return getcwd(folder, sizeof folder) ? folder : "";
  }

 private:
  // A level's name for what is left to reach (0: no length), never
  // leaving a remainder too short for a '/' and a name.
  static size_t PartLength(size_t remaining) {
    if (remaining == 0) return 250;
    if (remaining <= 251) return remaining - 1;
    return remaining - 251 < 2 ? 248 : 250;
  }

  // Files and empty folders of the current folder, by names relative to it.
  static void EmptyCurrentFolder() {
    DIR* dir = opendir(".");
    if (!dir) return;
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    for (const std::string& name : names) {
      if (unlink(name.c_str()) != 0) rmdir(name.c_str());
    }
  }

  std::vector<std::string> parts_;
};
