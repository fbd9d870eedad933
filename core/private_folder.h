#pragma once
// Folders of the running user's own on a machine other users share: the
// test that a folder under a known name is the user's, and a folder made
// anew where it is not. Header-only, so that both programs' file layers
// and the handheld's device model use the one rule.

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

// A folder made anew as stem + "-" and six characters nobody had chosen
// (mode 0700, the user's own); "" when none can be made.
inline std::string MakeFreshFolder(const std::string& stem) {
  std::vector<char> name(stem.begin(), stem.end());
  for (const char c : std::string("-XXXXXX")) name.push_back(c);
  name.push_back('\0');
  return mkdtemp(name.data()) ? std::string(name.data()) : std::string();
}
