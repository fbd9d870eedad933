#include "core/temp_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "core/private_folder.h"

std::string TemporaryFolder() {
  const char* dir = std::getenv("TMPDIR");
  std::string folder = (dir && *dir) ? dir : "/tmp/";
  if (folder.back() != '/') folder += '/';
  return folder;
}

std::string PrivateTemporaryFolder() {
  const std::string usual = TemporaryFolder() + "quorral-" + std::to_string(getuid());
  mkdir(usual.c_str(), 0700);
  if (IsOwnFolder(usual, 077)) return usual + "/";
  // Another user holds the usual name (or it is no private folder): this
  // run makes a folder of its own beside it, once, and keeps it.
  static std::mutex guard;
  static std::string fresh;
  const std::lock_guard<std::mutex> hold(guard);
  if (fresh.empty() || fresh.compare(0, usual.size(), usual) != 0 ||
      !IsOwnFolder(fresh.substr(0, fresh.size() - 1), 077)) {
    const std::string made = MakeFreshFolder(usual);
    fresh = made.empty() ? made : made + "/";
  }
  return fresh;
}

std::string UserTemporaryFolder() {
  const std::string folder = TemporaryFolder();
  // Others may read in the user's own folder; only writing there would let
  // them make or hold a file of the user's.
  if (IsOwnFolder(folder.substr(0, folder.size() - 1), 022)) return folder;
  return PrivateTemporaryFolder();
}
