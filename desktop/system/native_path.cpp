/*
 * Turns engine file names into POSIX ones: backslashes become slashes, and a name that does not
 * exist is matched against its folder's entries without regard to ASCII case. Only the last
 * component is matched this way; the folder part must exist as written, and lstat lets a dangling
 * link count as existing.
 */
#include "desktop/system/native_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include "core/ascii_case.h"

std::string WithForwardSlashes(const char* name) {
  std::string path = name ? name : "";
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

std::string FindExistingName(const char* name) {
  std::string path = WithForwardSlashes(name);
  struct stat info;
  if (path.empty() || lstat(path.c_str(), &info) == 0) return path;

  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  if (last.empty()) return path;

  DIR* dir = opendir(folder.c_str());
  if (!dir) return path;
  std::string found = path;
  while (const dirent* entry = readdir(dir)) {
    if (EqualIgnoringAsciiCase(entry->d_name, last.c_str())) {
      // Without a slash "." is searched but no "./" is added: "save.DAT" can become "Save.dat",
      // the first match in readdir order.
      found = (slash == std::string::npos ? "" : folder) + entry->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}
