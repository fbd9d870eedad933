#pragma once
// Entries of a folder that are neither a regular file nor a link: a named
// pipe, a socket, a device node (as /dev/null is one; only where the test
// may make one, as root may) and an empty folder, for the tests of writes
// that must leave such an entry as it is.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/pipe_partner.h"

struct SpecialEntry {
  const char* what;
  bool (*make)(const std::string& path);  // false when it cannot be made here
  mode_t type;  // its S_IFMT bits
};

inline bool MakeSocketEntry(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  // The socket's entry stays after its descriptor is closed.
  const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return bound;
}

inline std::vector<SpecialEntry> SpecialEntries() {
  return {
      {"named pipe", MakePipe, S_IFIFO},
      {"socket", MakeSocketEntry, S_IFSOCK},
      {"device node",
       [](const std::string& path) {
         return mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
       },
       S_IFCHR},
      {"empty folder", [](const std::string& path) { return mkdir(path.c_str(), 0700) == 0; },
       S_IFDIR},
  };
}

// The S_IFMT bits of the entry itself, 0 when there is none.
inline mode_t EntryType(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}
