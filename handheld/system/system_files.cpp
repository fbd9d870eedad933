// The core's files on the handheld: C library streams, every open through
// the case-insensitive look-up and its printed lines (no_case_files.h), the
// device's own names (handheld/device), held by the engine's share locks
// as the desktop's are (core/share_locks.h), so that programs on one file
// see each other's.

#include "core/system_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <new>
#include <string>

#include "core/descriptor_access.h"
#include "core/share_locks.h"
#include "handheld/device/handheld_device.h"
#include "handheld/system/handheld_files.h"
#include "handheld/system/no_case_files.h"

struct SystemFile {
  FILE* stream;
  // A second open of the file, for writing, that only holds its locks; -1
  // when the stream holds them.
  int lockFd = -1;
  // Whether nobody else holds the file meanwhile (HeldAlone).
  bool alone = false;
};

namespace {

SystemFile* Wrap(FILE* stream, int lockFd = -1, bool alone = false) {
  if (!stream) return nullptr;
  SystemFile* file = new (std::nothrow) SystemFile{stream, lockFd, alone};
  if (!file) {
    std::fclose(stream);
    if (lockFd >= 0) close(lockFd);
  }
  return file;
}

bool IsRegular(FILE* stream) {
  struct stat info;
  return fstat(fileno(stream), &info) == 0 && S_ISREG(info.st_mode);
}

// A folder opens as a stream on this C library, but never as a file.
FILE* OnlyRegular(FILE* stream) {
  if (stream && !IsRegular(stream)) {
    std::fclose(stream);
    stream = nullptr;
  }
  return stream;
}

// How a stream holds its file (core/share_locks.h).
enum class Hold { kReading, kSharedReading, kWriting, kWhole };

SystemFile* Held(FILE* stream, Hold hold) {
  if (!stream) return nullptr;
  const int fd = fileno(stream);
  int lockFd = -1;
  bool held = false;
  bool alone = false;
  switch (hold) {
    case Hold::kReading:
      held = HoldForReading(fd, &lockFd);
      alone = lockFd >= 0;
      break;
    case Hold::kSharedReading:
      held = LockShareRange(fd, F_RDLCK, ShareRange::kBytes);
      break;
    case Hold::kWriting: {
      const WriteHold taken = HoldForWriting(fd, &lockFd);
      held = taken != WriteHold::kRefused;
      alone = taken == WriteHold::kAlone;
      break;
    }
    case Hold::kWhole:
      held = alone = LockShareRange(fd, F_WRLCK, ShareRange::kWhole);
      break;
  }
  if (held) return Wrap(stream, lockFd, alone);
  std::fclose(stream);
  if (lockFd >= 0) close(lockFd);
  return nullptr;
}

SystemFile* OpenRegularForReading(const char* name, Hold hold) {
  if (!name || !*name) return nullptr;
  return Held(OnlyRegular(OpenReadNoCase(name)), hold);
}

// The regular file at path opened for writing alone, its owner allowed to
// write it, nothing made or emptied. The C library opens a file for
// writing alone only to append, which makes a missing file: the stream is
// kept only when it is the file found there first, and it writes where it
// is placed, not at the end.
FILE* OpenWriteOnlyStream(const char* path) {
  struct stat found;
  if (ActiveDevice().LinkStatPath(path, &found) != 0 || !S_ISREG(found.st_mode)) return nullptr;
  FILE* stream = OpenFileStream(path, "ab");
  if (!stream) return nullptr;
  const int fd = fileno(stream);
  struct stat opened;
  if (fstat(fd, &opened) != 0 || opened.st_ino != found.st_ino || opened.st_dev != found.st_dev ||
      !OwnerMayWrite(fd) || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_APPEND) != 0) {
    std::fclose(stream);
    return nullptr;
  }
  return stream;
}

// The handheld's write rule: the name removed, then opened anew. A name
// that is no file (remove() would take an empty folder) makes nothing and
// is said as a write that cannot open.
SystemFile* CreateAnew(const char* name) {
  if (!name || !*name) return nullptr;
  if (!ClearNameForNewFile(name)) {
    ReportWriteOpen(name, true, false);
    return nullptr;
  }
  return Held(OpenWriteNoCase(name), Hold::kWhole);
}

}  // namespace

int IsDirectory(const char* path) {
  struct stat info;
  return path && ActiveDevice().StatPath(path, &info) == 0 && S_ISDIR(info.st_mode) ? 1 : 0;
}

SystemFile* OpenFileForReading(const char* name) {
  return OpenRegularForReading(name, Hold::kReading);
}

SystemFile* OpenFileForSharedReading(const char* name) {
  return OpenRegularForReading(name, Hold::kSharedReading);
}

SystemFile* OpenFileToReplace(const char* name) {
  return OpenRegularForReading(name, Hold::kWriting);
}

SystemFile* OpenFileAsNamed(const char* name) {
  if (!name || !*name) return nullptr;
  return Held(OnlyRegular(OpenFileStream(name, "rb")), Hold::kSharedReading);
}

std::FILE* HandOverStream(SystemFile* file) {
  if (!file || file->lockFd >= 0 || file->alone) return nullptr;
  std::FILE* stream = file->stream;
  delete file;
  return stream;
}

SystemFile* CreateFileAnew(const char* name) { return CreateAnew(name); }

SystemFile* CreatePrivateFile(const char* name) { return CreateAnew(name); }

SystemFile* OpenOrCreateFile(const char* name) {
  if (!name || !*name) return nullptr;
  char path[kNoCaseResultSize];
  // The file the look-up finds, else the name itself: what opens is the
  // user's file, never emptied.
  const char* existing = FindNoCaseNameQuietly(name, path, sizeof path) ? path : name;
  if (FILE* stream = OpenFileStream(existing, "r+b")) {
    if (OwnerMayWrite(fileno(stream))) return Held(stream, Hold::kWhole);
    // A read-only file stays as it is.
    std::fclose(stream);
    return nullptr;
  }
  // Made without emptying anything: "a" creates only what is missing.
  if (FILE* made = OpenFileStream(name, "ab")) std::fclose(made);
  return Held(OpenFileStream(name, "r+b"), Hold::kWhole);
}

// Only when nothing of the name exists, nor a case twin, which the
// look-up would open for the name (one another open holds is absent to it).
SystemFile* CreateNewFile(const char* name) {
  char twin[kNoCaseResultSize];
  if (!name || !*name || FindNoCaseNameQuietly(name, twin, sizeof twin)) return nullptr;
  return Held(OpenFileStream(name, "w+bx"), Hold::kWhole);
}

SystemFile* CreatePrivateNewFile(const char* name) {
  if (!name || !*name) return nullptr;
  // Private from its first moment: the C library's open takes the new
  // file's mode from the umask alone. Only the main thread makes files.
  const mode_t before = umask(077);
  FILE* stream = OpenFileStream(name, "w+bx");
  umask(before);
  return Held(stream, Hold::kWhole);
}

SystemFile* OpenWriteOnlyFile(const char* name) {
  char path[kNoCaseResultSize];
  if (!name || !*name || !FindNoCaseNameQuietly(name, path, sizeof path)) return nullptr;
  // Only a file that may not be read: a readable one is held as a reader.
  FILE* readable = OpenFileStream(path, "rb");
  if (readable) {
    std::fclose(readable);
    return nullptr;
  }
  return Held(OpenWriteOnlyStream(path), Hold::kWriting);
}

uint32_t ReadFromFile(SystemFile* file, void* bytes, uint32_t count) {
  if (!file || count == 0) return 0;
  return static_cast<uint32_t>(std::fread(bytes, 1, count, file->stream));
}

uint32_t WriteToFile(SystemFile* file, const void* bytes, uint32_t count) {
  if (!file || count == 0) return 0;
  return static_cast<uint32_t>(std::fwrite(bytes, 1, count, file->stream));
}

bool SeekFile(SystemFile* file, int64_t offset, SeekFrom origin) {
  // The C library's offsets are longs, which may be 32 bits wide.
  if (!file || offset < LONG_MIN || offset > LONG_MAX) return false;
  const int whence = origin == SeekFrom::kStart ? SEEK_SET : origin == SeekFrom::kEnd ? SEEK_END
                                                                                      : SEEK_CUR;
  return std::fseek(file->stream, static_cast<long>(offset), whence) == 0;
}

int64_t FileLength(SystemFile* file) {
  if (!file) return -1;
  // Seek to the end, read the offset, seek back.
  const long here = std::ftell(file->stream);
  if (here < 0 || std::fseek(file->stream, 0, SEEK_END) != 0) return -1;
  const long end = std::ftell(file->stream);
  std::fseek(file->stream, here, SEEK_SET);
  return end;
}

bool CloseFile(SystemFile* file) {
  if (!file) return true;
  // The C library writes what it held back now; a full card refuses it here.
  // A flush before (a seek, a read) that the card refused dropped what it
  // held and left only the stream's error mark, which the close must see.
  const bool clean = std::ferror(file->stream) == 0;
  const bool closed = std::fclose(file->stream) == 0 && clean;
  if (file->lockFd >= 0) close(file->lockFd);
  delete file;
  return closed;
}

bool SameFile(SystemFile* a, SystemFile* b) {
  return a && b && DescriptorsShareFile(fileno(a->stream), fileno(b->stream));
}

bool GetFileAccess(SystemFile* file, FileAccess* access) {
  return file && GetDescriptorAccess(fileno(file->stream), access);
}

// The card keeps what its mount gives every file: nothing is changed where
// all is alike.
bool GiveFileAccess(SystemFile* file, const FileAccess& access) {
  return file && GiveDescriptorAccess(fileno(file->stream), access);
}

SystemFile* OpenHeldFileForWriting(const char* name, SystemFile* held) {
  char path[kNoCaseResultSize];
  if (!name || !*name || !held || !FindNoCaseNameQuietly(name, path, sizeof path)) return nullptr;
  // The system's own judgement, on the file the name leads to now.
  FILE* stream = OpenWritableStream(path);
  if (!stream && errno == EACCES) stream = OpenWriteOnlyStream(path);
  if (stream && !DescriptorsShareFile(fileno(stream), fileno(held->stream))) {
    std::fclose(stream);
    stream = nullptr;
  }
  return Wrap(stream);
}

bool MayWriteFile(const char* name, SystemFile* file) {
  SystemFile* writable = OpenHeldFileForWriting(name, file);
  const bool may = writable != nullptr;
  CloseFile(writable);
  return may;
}

bool RenameKeepsFile(SystemFile* file) {
  return file && RenameKeepsDescriptorFile(fileno(file->stream));
}

bool HeldAlone(SystemFile* file) { return file && file->alone; }

bool FlushFile(SystemFile* file) {
  return file && std::fflush(file->stream) == 0 && std::ferror(file->stream) == 0;
}

bool ReserveFileRoom(SystemFile* file, int64_t length) {
  return file && ReserveDescriptorRoom(fileno(file->stream), length);
}

bool SetFileLength(SystemFile* file, int64_t length) {
  return FlushFile(file) && length >= 0 &&
         ftruncate(fileno(file->stream), static_cast<off_t>(length)) == 0;
}

bool NameLeadsToFile(const char* name, SystemFile* file) {
  char path[kNoCaseResultSize];
  struct stat named;
  struct stat held;
  return name && *name && file && FindNoCaseNameQuietly(name, path, sizeof path) &&
         ActiveDevice().StatPath(path, &named) == 0 && fstat(fileno(file->stream), &held) == 0 &&
         named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

bool ReadHasFailed(SystemFile* file) { return file && std::ferror(file->stream) != 0; }

bool NothingNamed(const char* name) {
  if (!name || !*name) return false;
  struct stat info;
  if (ActiveDevice().LinkStatPath(name, &info) == 0) return false;
  if (errno != ENOENT && errno != ENOTDIR) return false;
  // Nor a case twin, which the look-up would open.
  char twin[kNoCaseResultSize];
  return !FindNoCaseNameQuietly(name, twin, sizeof twin);
}

size_t LongestWholeName() { return ActiveDevice().LongestPath(); }

bool DeleteFileByName(const char* name) {
  // The name exactly as given: a case twin stays.
  if (!name || !*name) return false;
  HandheldDevice& device = ActiveDevice();
  struct stat named;
  if (device.LinkStatPath(name, &named) != 0) return false;
  if (!S_ISREG(named.st_mode)) return device.RemovePath(name) == 0;
  // A file another open holds cannot be deleted: held while it goes.
  FILE* stream = device.OpenStream(name, "rb");
  struct stat opened;
  int lockFd = -1;
  const bool deleted = stream && fstat(fileno(stream), &opened) == 0 &&
                       opened.st_ino == named.st_ino && opened.st_dev == named.st_dev &&
                       HoldForDeleting(fileno(stream), &lockFd) && device.RemovePath(name) == 0;
  if (lockFd >= 0) close(lockFd);
  if (stream) std::fclose(stream);
  return deleted;
}

bool ClearNameForNewFile(const char* name, std::optional<FileAccess>* kept) {
  if (!name || !*name) return false;
  struct stat info;
  if (ActiveDevice().LinkStatPath(name, &info) != 0) return errno == ENOENT || errno == ENOTDIR;
  if (S_ISLNK(info.st_mode)) return DeleteFileByName(name);
  if (!S_ISREG(info.st_mode)) return false;
  FILE* judged = OpenWritableStream(name);
  FileAccess access;
  const bool told = judged && GetDescriptorAccess(fileno(judged), &access);
  if (judged) std::fclose(judged);
  if (!told || !DeleteFileByName(name)) return false;
  if (kept) *kept = access;
  return true;
}

bool DeleteFileOrEmptyFolder(const char* name) { return DeleteFileByName(name); }

bool NameReachesFile(const char* name, SystemFile* file) {
  struct stat held;
  // The write rule removes the name itself, then opens the case twin left.
  return file && fstat(fileno(file->stream), &held) == 0 && NameOrTwinIs(name, held);
}

namespace {

bool NameIsStream(const char* name, SystemFile* file) {
  struct stat info;
  return ActiveDevice().LinkStatPath(name, &info) == 0 && InfoIsDescriptor(info, fileno(file->stream));
}

}  // namespace

// The device's system exchanges no names: the rename alone, judged on both
// sides (a swap in the instant between the look and the rename goes unseen
// before, and is told after).
Placing PutMadeFileInPlace(const char* target, const char* name, SystemFile* made) {
  if (!target || !*target || !name || !*name || !made) return Placing::kRefused;
  char path[kNoCaseResultSize];
  const char* to = FindNoCaseNameQuietly(target, path, sizeof path) ? path : target;
  if (!NameIsStream(name, made)) return Placing::kTaken;
  if (ActiveDevice().RenamePath(name, to) != 0) {
    return errno == ENOENT ? Placing::kTaken : Placing::kRefused;
  }
  return NameIsStream(to, made) ? Placing::kPut : Placing::kTaken;
}

bool RemoveMadeFile(const char* name, SystemFile* made) {
  return name && *name && made && NameIsStream(name, made) && ActiveDevice().RemovePath(name) == 0;
}

bool RemoveLeftFile(const char* name) {
  struct stat info;
  return name && *name && ActiveDevice().LinkStatPath(name, &info) == 0 &&
         S_ISREG(info.st_mode) && info.st_uid == geteuid() && DeleteFileByName(name);
}

bool GetFileIdentity(SystemFile* file, FileIdentity* identity) {
  return file && GetDescriptorIdentity(fileno(file->stream), identity);
}

// On the device its own path; on the model, this machine's.
std::string WholeSystemName(const char* name) {
  return name && *name ? ActiveDevice().HostPath(name) : std::string();
}

bool CopyUserAttributes(SystemFile* from, SystemFile* to) {
  return from && to && CopyDescriptorUserAttributes(fileno(from->stream), fileno(to->stream));
}

bool ReadUnforeseenBytes(uint8_t* bytes, size_t count) {
  HandheldDevice& device = ActiveDevice();
  const int fd = device.OpenNode("/dev/urandom", O_RDONLY);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < count) {
    const ssize_t n = device.ReadNode(fd, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  device.CloseNode(fd);
  return done == count;
}

void ReportWriteOpen(const char* name, bool existed, bool opened) {
  if (!existed || !opened) std::printf("ok, write mode - simply fopen now (%d)\n", opened ? 1 : 0);
  if (!opened) std::printf("can't write to file: %s\n", name ? name : "");
}

void FlushFileSystem() { ActiveDevice().RunShell("sync"); }

bool GetWorkingFolder(char* out, size_t outSize) {
  return out && outSize > 0 && ActiveDevice().WorkingFolder(out, outSize) != nullptr;
}

bool IsFolderSeparator(char c) { return c == '/'; }

bool ChangeWorkingFolder(const char* path) {
  const bool changed = path && ActiveDevice().ChangeFolder(path) == 0;
  std::printf("chdir(\"%s\") = %d\n", path ? path : "", changed ? 1 : 0);
  return changed;
}

bool ListFolder(const char* folder, FolderVisitor visit, void* context) {
  const std::string path = folder && *folder ? folder : ".";
  HandheldDevice& device = ActiveDevice();
  DIR* dir = device.OpenFolder(path.c_str());
  if (!dir) return false;
  while (const dirent* entry = readdir(dir)) {
    const std::string full = path == "." ? std::string(entry->d_name) : path + "/" + entry->d_name;
    visit(entry->d_name, IsDirectory(full.c_str()) != 0, context);
  }
  closedir(dir);
  return true;
}

std::string ProgramFilePath() {
  char path[PATH_MAX];
  const ssize_t n = ActiveDevice().ReadLink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

std::string PlatformFileName(const char* name) {
  if (!name) return std::string();
  char path[kNoCaseResultSize];
  const char* found = FindNoCaseNameQuietly(name, path, sizeof path) ? path : name;
  return ActiveDevice().HostPath(found);
}
