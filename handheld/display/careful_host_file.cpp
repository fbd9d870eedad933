#include "handheld/display/careful_host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

// Written as a device or pipe is written: nothing made or stored.
bool IsStream(mode_t mode) { return S_ISCHR(mode) || S_ISFIFO(mode) || S_ISSOCK(mode); }

// What a new file may take the place of: a regular file, a link (itself),
// or nothing.
bool MayBeReplaced(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return errno == ENOENT;
  return S_ISREG(info.st_mode) || S_ISLNK(info.st_mode);
}

mode_t UsualMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool CarefulHostFile::Begin(const std::string& path) {
  Abandon();
  if (path.empty() || !MayBeReplaced(path)) return false;
  const size_t slash = path.rfind('/');
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  const std::string pattern = path.substr(0, start) + "." + path.substr(start) + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // Made exclusively, mode 0600, under six characters nobody can foresee.
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return false;
  stream_ = fdopen(fd, "wb");
  if (!stream_) {
    close(fd);
    unlink(name.data());
    return false;
  }
  path_ = path;
  newName_ = name.data();
  return true;
}

bool CarefulHostFile::PutInPlace() {
  // Checked again: a folder or a node put under the name since stays.
  const bool placed = fchmod(fileno(stream_), UsualMode()) == 0 && MayBeReplaced(path_) &&
                      rename(newName_.c_str(), path_.c_str()) == 0;
  if (!placed) unlink(newName_.c_str());
  newName_.clear();
  return placed;
}

bool CarefulHostFile::Commit() {
  if (!stream_) return false;
  if (std::fflush(stream_) != 0 || std::ferror(stream_) != 0) {
    Abandon();
    return false;
  }
  const bool placed = PutInPlace();
  std::fclose(stream_);  // what it held was stored before
  stream_ = nullptr;
  return placed;
}

std::FILE* CarefulHostFile::CommitAndKeepOpen() {
  if (!stream_ || !PutInPlace()) {
    Abandon();
    return nullptr;
  }
  std::FILE* stream = stream_;
  stream_ = nullptr;
  return stream;
}

void CarefulHostFile::Abandon() {
  if (!stream_) return;
  std::fclose(stream_);
  stream_ = nullptr;
  if (!newName_.empty()) unlink(newName_.c_str());
  newName_.clear();
}

std::FILE* OpenOutputStream(const std::string& path) {
  struct stat named;
  if (lstat(path.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) {
    // Only what is no file is written through a link: a device, a pipe.
    const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    struct stat opened;
    if (fd >= 0 && fstat(fd, &opened) == 0 && IsStream(opened.st_mode) &&
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0) {
      if (std::FILE* stream = fdopen(fd, "w")) return stream;
    }
    if (fd >= 0) close(fd);
    return nullptr;
  }
  CarefulHostFile file;
  return file.Begin(path) ? file.CommitAndKeepOpen() : nullptr;
}
