#pragma once
// Folders of the running user's own on a machine other users share: a
// folder under a known name, taken only where it is the user's (narrowed
// to the user alone where others could only look in), else the user's own
// folder an earlier run made beside it, found again, else one made anew.
// Header-only, so that both programs' file layers and the handheld's
// device model use the one rule.

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

// Someone else's folder, a link planted under the name, or a folder that
// grants others any of the barred permissions is not the user's own.
inline bool IsOwnFolder(const std::string& folder, mode_t barredToOthers) {
  struct stat info;
  return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
         (info.st_mode & barredToOthers) == 0;
}

// Whether folder is the user's alone: a folder (the name itself, never
// what a link under it leads to) of the user's that nobody else may enter.
// One that others may read or enter but not write is narrowed to the user
// alone first where narrow is set; one others may write is never taken,
// whatever they may have put in it.
inline bool TakeOwnFolder(const std::string& folder, bool narrow) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  bool own = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
             (info.st_mode & 022) == 0;
  if (own && (info.st_mode & 077) != 0) own = narrow && fchmod(fd, info.st_mode & 0700) == 0;
  close(fd);
  return own;
}

// A folder made anew as stem + "-" and six characters nobody had chosen
// (mode 0700, the user's own); "" when none can be made.
inline std::string MakeFreshFolder(const std::string& stem) {
  std::vector<char> name(stem.begin(), stem.end());
  for (const char c : std::string("-XXXXXX")) name.push_back(c);
  name.push_back('\0');
  return mkdtemp(name.data()) ? std::string(name.data()) : std::string();
}

// The first folder, by name, of the form MakeFreshFolder makes of stem
// that is the user's alone (an earlier run's); "" when there is none.
inline std::string FindFreshFolder(const std::string& stem) {
  const size_t slash = stem.rfind('/');
  const std::string parent = slash == std::string::npos ? "." : stem.substr(0, slash + 1);
  const std::string prefix = stem.substr(slash == std::string::npos ? 0 : slash + 1) + "-";
  DIR* dir = opendir(parent.c_str());
  if (!dir) return std::string();
  std::string found;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    if ((found.empty() || name < found) && TakeOwnFolder(parent + name, false)) found = name;
  }
  closedir(dir);
  return found.empty() ? found : parent + found;
}

// Whether stem, made first where nothing is, is the user's own folder as
// TakeOwnFolder takes it (narrowed if need be): the usual place.
inline bool TakeUsualFolder(const std::string& stem) {
  mkdir(stem.c_str(), 0700);
  return TakeOwnFolder(stem, true);
}

// Where the usual folder of stem is not the user's: the user's own folder
// an earlier run made beside it, else one made anew; "" when none can be
// had.
inline std::string FreshFolder(const std::string& stem) {
  const std::string found = FindFreshFolder(stem);
  return found.empty() ? MakeFreshFolder(stem) : found;
}
