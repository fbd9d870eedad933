#pragma once
// The engine's share locks, taken alike by both programs, so that a desktop
// and a handheld program, or two of either, see each other's: locks of
// the open file (open file description locks, not the process's), asked
// for at once and refused when another open holds one that conflicts. A
// file has two ranges: its bytes (the first 2^62), which readers hold,
// shared or alone, and which a write holds alone where it can; and the
// writer's mark beyond them, which a write holds alone, so that two writes
// of one file keep out of each other while readers come and go. The system
// grants a write lock only on a descriptor that may write the file: a user
// who may only read a file never keeps its owner from reading it, nor from
// saving it by a rename. A system that knows no such locks (the device's
// own) grants every one: one program runs there at a time.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

enum class ShareRange { kBytes, kWriterMark, kWhole };

namespace share_locks_detail {

inline constexpr off_t kWriterMarkStart = off_t{1} << 62;

inline struct flock LockOf(short type, ShareRange range) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = range == ShareRange::kWriterMark ? kWriterMarkStart : 0;
  lock.l_len = range == ShareRange::kBytes ? kWriterMarkStart : 0;  // 0: to the end of all
  return lock;
}

// A second descriptor of the file open on fd that may write it (the system
// judges the running user); -1 where it may not.
inline int WritableTwin(int fd) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return open(self.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

}  // namespace share_locks_detail

// Takes a lock of type (F_RDLCK, F_WRLCK) on the range for the open file
// of fd; false when another open holds one that keeps it out.
inline bool LockShareRange(int fd, short type, ShareRange range) {
  struct flock lock = share_locks_detail::LockOf(type, range);
  return fcntl(fd, F_OFD_SETLK, &lock) == 0 || errno == EINVAL;
}

// The type of a lock another open holds that would keep a lock of type on
// the range out; F_UNLCK when none does.
inline short ShareLockHeldElsewhere(int fd, short type, ShareRange range) {
  struct flock lock = share_locks_detail::LockOf(type, range);
  if (fcntl(fd, F_OFD_GETLK, &lock) != 0) return errno == EINVAL ? F_UNLCK : F_WRLCK;
  return lock.l_type;
}

// A reader's hold of the file open on fd: its bytes alone ("no sharing"),
// through a second descriptor that may write the file, whose number goes
// to *lockFd (for the caller to close with fd), where the running user may
// write it and no other open holds it; else its bytes shared (*lockFd -1),
// which only an open holding them alone refuses. False when neither.
inline bool HoldForReading(int fd, int* lockFd) {
  *lockFd = -1;
  const int writable = share_locks_detail::WritableTwin(fd);
  if (writable >= 0 && LockShareRange(writable, F_WRLCK, ShareRange::kBytes)) {
    *lockFd = writable;
    return true;
  }
  if (writable >= 0) close(writable);
  return LockShareRange(fd, F_RDLCK, ShareRange::kBytes);
}

// How a write holds the file it replaces.
enum class WriteHold {
  kRefused,       // another write holds it
  kBesideReader,  // a reader holds its bytes: only a rename may replace it
  kAlone,         // nobody else holds it: it may be written in place
};

// A write's hold of the file open on fd (for reading, or for writing
// alone): the writer's mark alone and the bytes alone where it can have
// them, else the bytes shared beside shared readers, else none beside a
// reader that holds them alone. The locks are taken on a descriptor that
// may write the file, fd itself or a second one given in *lockFd (-1 when
// none). A writer's mark held shared is no write's (only another user who
// may read the file takes such a lock): the write goes on without it.
inline WriteHold HoldForWriting(int fd, int* lockFd) {
  *lockFd = -1;
  int writable = fd;
  if ((fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
    writable = share_locks_detail::WritableTwin(fd);
    // The user may not write it (the write is refused for that): held
    // as by a reader who may only read it.
    if (writable < 0) {
      return LockShareRange(fd, F_RDLCK, ShareRange::kBytes) ? WriteHold::kBesideReader
                                                             : WriteHold::kRefused;
    }
    *lockFd = writable;
  }
  if (!LockShareRange(writable, F_WRLCK, ShareRange::kWriterMark) &&
      ShareLockHeldElsewhere(writable, F_WRLCK, ShareRange::kWriterMark) == F_WRLCK) {
    return WriteHold::kRefused;
  }
  if (LockShareRange(writable, F_WRLCK, ShareRange::kBytes)) return WriteHold::kAlone;
  // Beside shared readers the bytes are held shared too, where the
  // descriptor may read (one open for writing alone takes no shared lock).
  if ((fcntl(writable, F_GETFL) & O_ACCMODE) == O_RDWR) {
    LockShareRange(writable, F_RDLCK, ShareRange::kBytes);
  }
  return WriteHold::kBesideReader;
}

// A deletion's hold of the file open on fd: all of it alone, through a
// second descriptor that may write it (in *lockFd), or, where the user may
// not write it, all of it shared while no other open holds any of it.
// False when another open holds the file: the deletion is refused.
inline bool HoldForDeleting(int fd, int* lockFd) {
  *lockFd = share_locks_detail::WritableTwin(fd);
  if (*lockFd >= 0 && LockShareRange(*lockFd, F_WRLCK, ShareRange::kWhole)) return true;
  if (*lockFd >= 0) close(*lockFd);
  *lockFd = -1;
  return LockShareRange(fd, F_RDLCK, ShareRange::kWhole) &&
         ShareLockHeldElsewhere(fd, F_WRLCK, ShareRange::kWhole) == F_UNLCK;
}
