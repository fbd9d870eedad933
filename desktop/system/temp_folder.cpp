#include "core/temp_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

std::string TemporaryFolder() {
  const char* dir = std::getenv("TMPDIR");
  std::string folder = (dir && *dir) ? dir : "/tmp/";
  if (folder.back() != '/') folder += '/';
  return folder;
}

namespace {

// Someone else's folder, a link planted under the name, or a folder that
// grants others any of the barred permissions is not the user's own.
bool IsOwnFolder(const std::string& folder, mode_t barredToOthers) {
  struct stat info;
  return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
         (info.st_mode & barredToOthers) == 0;
}

}  // namespace

std::string PrivateTemporaryFolder() {
  const std::string folder = TemporaryFolder() + "quorral-" + std::to_string(getuid());
  mkdir(folder.c_str(), 0700);
  if (!IsOwnFolder(folder, 077)) return std::string();
  return folder + "/";
}

std::string UserTemporaryFolder() {
  const std::string folder = TemporaryFolder();
  // Others may read in the user's own folder; only writing there would let
  // them make or hold a file of the user's.
  if (IsOwnFolder(folder.substr(0, folder.size() - 1), 022)) return folder;
  return PrivateTemporaryFolder();
}
