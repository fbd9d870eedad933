#include "core/temp_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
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
  if (TakeUsualFolder(usual)) return usual + "/";
  // Another user holds the usual name (or others may write in it): the
  // user's own folder beside it, found again or made, kept while it stays
  // the user's alone.
  static std::mutex guard;
  static std::string fresh;
  const std::lock_guard<std::mutex> hold(guard);
  if (fresh.compare(0, usual.size() + 1, usual + "-") != 0 || !TakeOwnFolder(fresh, false)) {
    fresh = FreshFolder(usual);
  }
  return fresh.empty() ? fresh : fresh + "/";
}

std::string UserTemporaryFolder() {
  const std::string folder = TemporaryFolder();
  // Others may read in the user's own folder; only writing there would let
  // them make or hold a file of the user's.
  if (IsOwnFolder(folder.substr(0, folder.size() - 1), 022)) return folder;
  const std::string own = PrivateTemporaryFolder();
  // Said once where the log is not where the user would look first.
  static std::mutex guard;
  static std::string said;
  const std::lock_guard<std::mutex> hold(guard);
  const std::string usual = folder + "quorral-" + std::to_string(getuid()) + "/";
  if (!own.empty() && own != usual && own != said) {
    std::fprintf(stderr, "The error log is %sErrorLog.txt\n", own.c_str());
    said = own;
  }
  return own;
}
