#pragma once
// Who may do what with a file open on a POSIX descriptor: what both
// programs' system files (core/system_files.h) ask of the system alike.

#include <sys/stat.h>
#include <unistd.h>

#include "core/system_files.h"

inline bool IsRegularFile(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// Whether the owner of the file open on fd may write it. A file whose owner
// may not is read-only for every user, root included, whom the system lets
// write anything.
inline bool OwnerMayWrite(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 && (info.st_mode & S_IWUSR) != 0;
}

// Whether two descriptors are open on one file; false when either cannot
// be told.
inline bool DescriptorsShareFile(int a, int b) {
  struct stat one;
  struct stat other;
  return fstat(a, &one) == 0 && fstat(b, &other) == 0 && one.st_dev == other.st_dev &&
         one.st_ino == other.st_ino;
}

inline bool GetDescriptorAccess(int fd, FileAccess* access) {
  struct stat info;
  if (fstat(fd, &info) != 0) return false;
  *access = {info.st_mode & 0777u, info.st_uid, info.st_gid};
  return true;
}

// GiveFileAccess on a descriptor. Owner and group go first, as far as the
// system lets the running user: root keeps both, an ordinary user the group
// where it is one of the user's, else the file stays the user's own.
inline bool GiveDescriptorAccess(int fd, const FileAccess& access) {
  struct stat info;
  if (fstat(fd, &info) != 0) return false;
  if ((info.st_uid != access.owner || info.st_gid != access.group) &&
      fchown(fd, access.owner, access.group) != 0 && info.st_gid != access.group) {
    const int groupKept = fchown(fd, static_cast<uid_t>(-1), access.group);
    static_cast<void>(groupKept);
  }
  return (info.st_mode & 0777u) == access.mode || fchmod(fd, access.mode) == 0;
}
