/*
 * Gives the temporary folder from $TMPDIR or /tmp/, always ending in '/'.
 */
#include "core/temp_folder.h"

#include <cstdlib>

std::string TemporaryFolder() {
  const char* dir = std::getenv("TMPDIR");
  std::string folder = (dir && *dir) ? dir : "/tmp/";
  if (folder.back() != '/') folder += '/';
  return folder;
}
