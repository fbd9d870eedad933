#pragma once
// An end at once (a second end signal, or one while the program ends) that
// cuts no write in half: a write being put in place finishes first, and a
// write not yet put in place leaves no file of its own behind. Both
// programs' handlers of end signals end through here.

#include <sys/types.h>

#include <string>

struct SystemFile;

// For a handler of end signals, and async-signal-safe: ends the process by
// signal's default action, once the write being put in place (if any) is
// done; the files unfinished writes made are removed first. Run on another
// thread, it hands the signal on to the main thread, which alone writes.
void EndAtOnce(int signal);

// Held while a write puts its new contents in place; an end at once that
// comes meanwhile ends the process as this goes.
class PuttingInPlace {
 public:
  PuttingInPlace();
  ~PuttingInPlace();
  PuttingInPlace(const PuttingInPlace&) = delete;
  PuttingInPlace& operator=(const PuttingInPlace&) = delete;
};

// A file an unfinished write made (its new file, or the empty file it holds
// where none was): an end at once removes it while its name still names
// it. Main thread only.
class MadeFileRecord {
 public:
  MadeFileRecord() = default;
  ~MadeFileRecord() { Forget(); }
  MadeFileRecord(const MadeFileRecord&) = delete;
  MadeFileRecord& operator=(const MadeFileRecord&) = delete;

  // Records file, open, under name (as the engine names it); nothing when
  // the system's whole name of it cannot be told.
  void Record(const char* name, SystemFile* file);
  // The write is done with the file: kept, or removed by the write itself.
  void Forget();
  // Removes every recorded file its name still names; async-signal-safe,
  // for an end at once.
  static void RemoveAll();

 private:
  std::string path_;  // the system's whole name, fixed while recorded
  dev_t device_ = 0;
  ino_t inode_ = 0;
  MadeFileRecord* volatile next_ = nullptr;
  bool recorded_ = false;
};
