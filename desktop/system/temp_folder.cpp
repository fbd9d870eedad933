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

std::string PrivateTemporaryFolder() {
  const std::string folder = TemporaryFolder() + "quorral-" + std::to_string(getuid());
  mkdir(folder.c_str(), 0700);
  // Someone else's folder or a link planted under the name is not used.
  struct stat info;
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 077) != 0) {
    return std::string();
  }
  return folder + "/";
}
