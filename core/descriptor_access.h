#pragma once
// Who may do what with a file open on a POSIX descriptor: what both
// programs' system files (core/system_files.h) ask of the system alike.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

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

// GiveFileAccess on a descriptor: owner and group first (a change of owner
// drops the permission bits that grant its rights), then the bits.
inline bool GiveDescriptorAccess(int fd, const FileAccess& access) {
  struct stat info;
  if (fstat(fd, &info) != 0) return false;
  const bool owned = (info.st_uid == access.owner && info.st_gid == access.group) ||
                     fchown(fd, access.owner, access.group) == 0;
  return owned && ((info.st_mode & 0777u) == access.mode || fchmod(fd, access.mode) == 0);
}

// Whether the running user is of group, as it may give a file it owns.
inline bool IsOwnGroup(gid_t group) {
  if (group == getegid()) return true;
  const int count = getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  const int listed = getgroups(count, groups.data());
  for (int i = 0; i < listed; ++i) {
    if (groups[static_cast<size_t>(i)] == group) return true;
  }
  return false;
}

// RenameKeepsFile on a descriptor.
inline bool RenameKeepsDescriptorFile(int fd) {
  struct stat info;
  if (fstat(fd, &info) != 0 || info.st_nlink != 1) return false;
  // An access control list belongs to the file, not its name.
  if (fgetxattr(fd, "system.posix_acl_access", nullptr, 0) >= 0) return false;
  if (geteuid() == 0) return true;
  return info.st_uid == geteuid() && IsOwnGroup(info.st_gid);
}

// ReserveFileRoom on a descriptor: the blocks are taken, the length kept.
inline bool ReserveDescriptorRoom(int fd, int64_t length) {
  if (length <= 0 || fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length)) == 0) {
    return true;
  }
  return errno != ENOSPC && errno != EDQUOT;
}

// Whether info (of a name, from lstat) describes the file open on fd.
inline bool InfoIsDescriptor(const struct stat& info, int fd) {
  struct stat held;
  return fstat(fd, &held) == 0 && info.st_dev == held.st_dev && info.st_ino == held.st_ino;
}

inline bool GetDescriptorIdentity(int fd, FileIdentity* identity) {
  struct stat info;
  if (fstat(fd, &info) != 0) return false;
  *identity = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
  return true;
}

// CopyUserAttributes on descriptors. A system that keeps no extended
// attributes has none to give.
inline bool CopyDescriptorUserAttributes(int from, int to) {
  std::vector<char> names;
  for (;;) {
    const ssize_t size = flistxattr(from, nullptr, 0);
    if (size < 0) return errno == ENOTSUP;
    names.resize(static_cast<size_t>(size));
    const ssize_t listed = size == 0 ? 0 : flistxattr(from, names.data(), names.size());
    if (listed >= 0) {
      names.resize(static_cast<size_t>(listed));
      break;
    }
    if (errno != ERANGE) return false;  // the list grew meanwhile: asked again
  }
  std::vector<char> value;
  for (size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
    const char* name = names.data() + at;
    if (std::strncmp(name, "user.", 5) != 0) continue;
    const ssize_t size = fgetxattr(from, name, nullptr, 0);
    if (size < 0) return false;
    value.resize(static_cast<size_t>(size));
    const ssize_t got = size == 0 ? 0 : fgetxattr(from, name, value.data(), value.size());
    if (got < 0 || fsetxattr(to, name, value.data(), static_cast<size_t>(got), 0) != 0) {
      return false;
    }
  }
  return true;
}
