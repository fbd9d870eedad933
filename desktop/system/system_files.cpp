// Files with the engine's (Windows) semantics on POSIX: see core/system_files.h.

#include "core/system_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/descriptor_access.h"
#include "core/share_locks.h"
#include "desktop/system/native_path.h"

struct SystemFile {
  int fd;
  bool readFailed = false;
  // A second open of the file, for writing, that only holds its locks; -1
  // when fd holds them.
  int lockFd = -1;
  // Whether nobody else holds the file meanwhile (HeldAlone).
  bool alone = false;
};

namespace {

// The platform's share modes stand on the engine's share locks
// (core/share_locks.h). The record of an open file whose locks are taken.
SystemFile* Held(int fd, int lockFd, bool alone) {
  SystemFile* file = new (std::nothrow) SystemFile{fd, false, lockFd, alone};
  if (!file) {
    close(fd);
    if (lockFd >= 0) close(lockFd);
  }
  return file;
}

// A file this open made, or holds to write alone: all of it, which keeps
// every other open out.
SystemFile* TakeWhole(int fd) {
  if (fd < 0) return nullptr;
  if (!LockShareRange(fd, F_WRLCK, ShareRange::kWhole)) {
    close(fd);
    return nullptr;
  }
  return Held(fd, -1, true);
}

// "No sharing" for a reader where it may write the file, so that the
// user's own programs keep out of each other's files; else its bytes
// shared (core/share_locks.h).
SystemFile* TakeForReading(int fd) {
  if (fd < 0) return nullptr;
  int lockFd = -1;
  if (!HoldForReading(fd, &lockFd)) {
    close(fd);
    return nullptr;
  }
  return Held(fd, lockFd, lockFd >= 0);
}

// The old file of a write, held as a write holds it.
SystemFile* TakeForWriting(int fd) {
  if (fd < 0) return nullptr;
  int lockFd = -1;
  const WriteHold hold = HoldForWriting(fd, &lockFd);
  if (hold == WriteHold::kRefused) {
    close(fd);
    if (lockFd >= 0) close(lockFd);
    return nullptr;
  }
  return Held(fd, lockFd, hold == WriteHold::kAlone);
}

bool IsFileOf(const struct stat& named, int fd) {
  struct stat held;
  return fstat(fd, &held) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

// A file made anew gets the usual mode: read and write for all, less the
// umask.
constexpr mode_t kNewFileMode = 0666;

// The regular file at path opened for writing, as the system lets the
// running user open it, when its owner may write it; nothing is made or
// emptied. -1 otherwise.
int OpenToJudgeWriting(const std::string& path, int extraFlags) {
  const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | extraFlags);
  if (fd >= 0 && (!IsRegularFile(fd) || !OwnerMayWrite(fd))) {
    close(fd);
    return -1;
  }
  return fd;
}

// Opens without blocking on a pipe or device, then keeps only regular files.
int OpenRegular(const std::string& path, int flags, mode_t mode) {
  const int fd = open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
  if (fd < 0) return -1;
  if (!IsRegularFile(fd)) {
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

SystemFile* OpenWritable(const char* name, int extraFlags, bool truncate) {
  if (!name || !*name) return nullptr;
  const std::string path = FindExistingName(name);
  SystemFile* file = TakeWhole(OpenRegular(path, O_RDWR | O_CREAT | extraFlags, kNewFileMode));
  // Truncated only once the lock is ours, so a held file is never emptied,
  // and never a read-only one.
  if (file && (!OwnerMayWrite(file->fd) || (truncate && ftruncate(file->fd, 0) != 0))) {
    CloseFile(file);
    return nullptr;
  }
  return file;
}

}  // namespace

SystemFile* OpenFileForReading(const char* name) {
  if (!name || !*name) return nullptr;
  return TakeForReading(OpenRegular(FindExistingName(name), O_RDONLY, 0));
}

SystemFile* OpenFileForSharedReading(const char* name) {
  if (!name || !*name) return nullptr;
  const int fd = OpenRegular(FindExistingName(name), O_RDONLY, 0);
  if (fd < 0) return nullptr;
  if (!LockShareRange(fd, F_RDLCK, ShareRange::kBytes)) {
    close(fd);
    return nullptr;
  }
  return Held(fd, -1, false);
}

SystemFile* OpenFileToReplace(const char* name) {
  if (!name || !*name) return nullptr;
  return TakeForWriting(OpenRegular(FindExistingName(name), O_RDONLY, 0));
}

SystemFile* CreateFileAnew(const char* name) { return OpenWritable(name, 0, true); }

SystemFile* CreatePrivateFile(const char* name) { return OpenWritable(name, O_NOFOLLOW, true); }

SystemFile* OpenOrCreateFile(const char* name) { return OpenWritable(name, 0, false); }

SystemFile* CreateNewFile(const char* name) {
  if (!name || !*name) return nullptr;
  return TakeWhole(OpenRegular(FindExistingName(name), O_RDWR | O_CREAT | O_EXCL, kNewFileMode));
}

SystemFile* CreatePrivateNewFile(const char* name) {
  if (!name || !*name) return nullptr;
  return TakeWhole(
      OpenRegular(FindExistingName(name), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600));
}

SystemFile* OpenWriteOnlyFile(const char* name) {
  if (!name || !*name) return nullptr;
  const std::string path = FindExistingName(name);
  // Only a file that may not be read: a readable one is held as a reader.
  if (access(path.c_str(), R_OK) == 0) return nullptr;
  const int fd = OpenRegular(path, O_WRONLY | O_NOCTTY, 0);
  if (fd >= 0 && !OwnerMayWrite(fd)) {
    close(fd);
    return nullptr;
  }
  return TakeForWriting(fd);
}

uint32_t ReadFromFile(SystemFile* file, void* bytes, uint32_t count) {
  if (!file) return 0;
  uint32_t done = 0;
  while (done < count) {
    const ssize_t n = read(file->fd, static_cast<char*>(bytes) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) file->readFailed = true;
    if (n <= 0) break;
    done += static_cast<uint32_t>(n);
  }
  return done;
}

uint32_t WriteToFile(SystemFile* file, const void* bytes, uint32_t count) {
  if (!file) return 0;
  uint32_t done = 0;
  while (done < count) {
    const ssize_t n = write(file->fd, static_cast<const char*>(bytes) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<uint32_t>(n);
  }
  return done;
}

bool SeekFile(SystemFile* file, int64_t offset, SeekFrom origin) {
  if (!file) return false;
  const int whence = origin == SeekFrom::kStart ? SEEK_SET : origin == SeekFrom::kEnd ? SEEK_END
                                                                                      : SEEK_CUR;
  return lseek(file->fd, static_cast<off_t>(offset), whence) >= 0;
}

int64_t FileLength(SystemFile* file) {
  struct stat info;
  if (!file || fstat(file->fd, &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

bool CloseFile(SystemFile* file) {
  if (!file) return true;
  const bool closed = close(file->fd) == 0;
  if (file->lockFd >= 0) close(file->lockFd);
  delete file;
  return closed;
}

bool SameFile(SystemFile* a, SystemFile* b) {
  return a && b && DescriptorsShareFile(a->fd, b->fd);
}

bool GetFileAccess(SystemFile* file, FileAccess* access) {
  return file && GetDescriptorAccess(file->fd, access);
}

bool GiveFileAccess(SystemFile* file, const FileAccess& access) {
  return file && GiveDescriptorAccess(file->fd, access);
}

SystemFile* OpenHeldFileForWriting(const char* name, SystemFile* held) {
  if (!name || !*name || !held) return nullptr;
  // The system's own judgement, on the file the name leads to now.
  const int fd = OpenToJudgeWriting(FindExistingName(name), 0);
  if (fd < 0) return nullptr;
  if (!DescriptorsShareFile(fd, held->fd)) {
    close(fd);
    return nullptr;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  SystemFile* file = new (std::nothrow) SystemFile{fd, false};
  if (!file) close(fd);
  return file;
}

bool MayWriteFile(const char* name, SystemFile* file) {
  SystemFile* writable = OpenHeldFileForWriting(name, file);
  const bool may = writable != nullptr;
  CloseFile(writable);
  return may;
}

bool RenameKeepsFile(SystemFile* file) { return file && RenameKeepsDescriptorFile(file->fd); }

bool HeldAlone(SystemFile* file) { return file && file->alone; }

std::FILE* HandOverStream(SystemFile* file) {
  if (!file || file->lockFd >= 0 || file->alone) return nullptr;
  std::FILE* stream = fdopen(file->fd, "rb");
  if (stream) delete file;
  return stream;
}

bool FlushFile(SystemFile* file) { return file != nullptr; }

bool ReserveFileRoom(SystemFile* file, int64_t length) {
  return file && ReserveDescriptorRoom(file->fd, length);
}

bool SetFileLength(SystemFile* file, int64_t length) {
  return file && length >= 0 && ftruncate(file->fd, static_cast<off_t>(length)) == 0;
}

bool NameLeadsToFile(const char* name, SystemFile* file) {
  struct stat named;
  return name && *name && file && stat(FindExistingName(name).c_str(), &named) == 0 &&
         IsFileOf(named, file->fd);
}

bool ReadHasFailed(SystemFile* file) { return file && file->readFailed; }

bool NothingNamed(const char* name) {
  if (!name || !*name) return false;
  struct stat info;
  if (lstat(FindExistingName(name).c_str(), &info) == 0) return false;
  return errno == ENOENT || errno == ENOTDIR;
}

size_t LongestWholeName() { return PATH_MAX - 1; }

bool DeleteFileByName(const char* name) {
  if (!name || !*name) return false;
  const std::string path = FindExistingName(name);
  struct stat info;
  if (lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  if (!S_ISREG(info.st_mode)) return unlink(path.c_str()) == 0;
  // A file another open holds cannot be deleted.
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  int lockFd = -1;
  const bool deleted = HoldForDeleting(fd, &lockFd) && unlink(path.c_str()) == 0;
  if (lockFd >= 0) close(lockFd);
  close(fd);
  return deleted;
}

bool ClearNameForNewFile(const char* name, std::optional<FileAccess>* kept) {
  if (!name || !*name) return false;
  const std::string path = FindExistingName(name);
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return errno == ENOENT || errno == ENOTDIR;
  if (S_ISLNK(info.st_mode)) return DeleteFileByName(name);
  if (!S_ISREG(info.st_mode)) return false;
  // The file itself is judged (never what a link put in its place leads to).
  const int fd = OpenToJudgeWriting(path, O_NOFOLLOW);
  FileAccess access;
  const bool told = fd >= 0 && GetDescriptorAccess(fd, &access);
  if (fd >= 0) close(fd);
  if (!told || !DeleteFileByName(name)) return false;
  if (kept) *kept = access;
  return true;
}

bool DeleteFileOrEmptyFolder(const char* name) {
  if (!name || !*name) return false;
  const std::string path = FindExistingName(name);
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return false;
  // A read-only file is deleted by no user, as it is written by none.
  if (S_ISREG(info.st_mode) && (info.st_mode & S_IWUSR) == 0) return false;
  if (DeleteFileByName(name)) return true;
  // A link named as a folder is no folder to rmdir (ENOTDIR): it stays.
  return S_ISDIR(info.st_mode) && rmdir(path.c_str()) == 0;
}

bool NameReachesFile(const char* name, SystemFile* file) {
  struct stat named;
  struct stat held;
  // The entry the deletion takes; the creation after it cannot empty a
  // file held open.
  return name && *name && file && lstat(FindExistingName(name).c_str(), &named) == 0 &&
         fstat(file->fd, &held) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

namespace {

bool NameIsDescriptor(const std::string& path, int fd) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && InfoIsDescriptor(info, fd);
}

// Where the file system exchanges no names: the rename alone, judged on
// both sides (a swap in the instant between the look and the rename goes
// unseen before, and is told after).
Placing RenameJudged(const std::string& from, const std::string& to, int fd) {
  if (!NameIsDescriptor(from, fd)) return Placing::kTaken;
  if (rename(from.c_str(), to.c_str()) != 0) {
    return errno == ENOENT ? Placing::kTaken : Placing::kRefused;
  }
  return NameIsDescriptor(to, fd) ? Placing::kPut : Placing::kTaken;
}

}  // namespace

Placing PutMadeFileInPlace(const char* target, const char* name, SystemFile* made) {
  if (!target || !*target || !name || !*name || !made) return Placing::kRefused;
  const std::string to = FindExistingName(target);
  const std::string from = WithForwardSlashes(name);
  // The two names exchanged in one step: what each named can be put back.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) != 0) {
    if (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
      return RenameJudged(from, to, made->fd);
    }
    return errno == ENOENT ? Placing::kTaken : Placing::kRefused;
  }
  if (!NameIsDescriptor(to, made->fd)) {
    // Another user's file or link had the new file's name: back it goes.
    renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE);
    return Placing::kTaken;
  }
  // The old file, now under the new file's name.
  unlink(from.c_str());
  return Placing::kPut;
}

bool RemoveMadeFile(const char* name, SystemFile* made) {
  if (!name || !*name || !made) return false;
  const std::string path = WithForwardSlashes(name);
  return NameIsDescriptor(path, made->fd) && unlink(path.c_str()) == 0;
}

bool RemoveLeftFile(const char* name) {
  if (!name || !*name) return false;
  struct stat info;
  return lstat(WithForwardSlashes(name).c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         info.st_uid == geteuid() && DeleteFileByName(name);
}

bool GetFileIdentity(SystemFile* file, FileIdentity* identity) {
  return file && GetDescriptorIdentity(file->fd, identity);
}

std::string WholeSystemName(const char* name) {
  if (!name || !*name) return std::string();
  const std::string path = FindExistingName(name);
  if (path.empty() || path[0] == '/') return path;
  char folder[PATH_MAX];
  return getcwd(folder, sizeof folder) ? std::string(folder) + "/" + path : std::string();
}

bool CopyUserAttributes(SystemFile* from, SystemFile* to) {
  return from && to && CopyDescriptorUserAttributes(from->fd, to->fd);
}

bool ReadUnforeseenBytes(uint8_t* bytes, size_t count) {
  while (count > 0) {
    const ssize_t n = getrandom(bytes, count, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

void ReportWriteOpen(const char*, bool, bool) {}

void FlushFileSystem() {}

bool GetWorkingFolder(char* out, size_t outSize) {
  if (!out || outSize == 0) return false;
  return getcwd(out, outSize) != nullptr;
}

bool IsFolderSeparator(char c) { return c == '/' || c == '\\'; }

bool ChangeWorkingFolder(const char* path) {
  if (!path || !*path) return false;
  return chdir(WithForwardSlashes(path).c_str()) == 0;
}

bool ListFolder(const char* folder, FolderVisitor visit, void* context) {
  const std::string path = WithForwardSlashes(folder && *folder ? folder : ".");
  DIR* dir = opendir(path.c_str());
  if (!dir) return false;
  while (const dirent* entry = readdir(dir)) {
    bool isFolder = entry->d_type == DT_DIR;
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      // Links count as what they name, as the desktop shows them.
      struct stat info;
      const std::string full = path + "/" + entry->d_name;
      isFolder = stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    visit(entry->d_name, isFolder, context);
  }
  closedir(dir);
  return true;
}

std::string PlatformFileName(const char* name) { return name ? FindExistingName(name) : std::string(); }

std::string ProgramFilePath() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return std::string();
  return std::string(path, static_cast<size_t>(n));
}
