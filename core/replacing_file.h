#pragma once
// Writes a file anew without putting the old one at risk: the new contents
// go to a sibling file, made exclusively (never through a link) and open to
// no one else, which replaces the old file only once it has been written
// completely: given the old file's owner, group and mode and renamed over
// it, or, where a rename would not keep what the file was (an owner or
// group the running user cannot give, an access control list, another
// name, a folder that refuses the rename), copied into the old file itself
// (made whole in the user's private temporary folder where the old file's
// folder takes no new file).
// While it is written the old file is held with a write's share locks
// (core/share_locks.h): no other write takes it, and where nobody else
// holds it other opens find it absent. Beside a reader of it (a picture,
// music or a movie being read, a channel), it is replaced only by a rename,
// which leaves the reader the old bytes whole; a file that only a write in
// place would keep is not written then.

#include <cstdint>
#include <string>

struct SystemFile;

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ~ReplacingFile() { Abandon(); }

  // What a write may replace: the file of its name, if any, or only a name
  // that has nothing under it when the write begins.
  enum class Over { kAnyFile, kNothing };

  // Holds name (created empty when missing) and creates its sibling, with
  // the access of name's file; false, said as a write that cannot open
  // says it, when either cannot be had, the running user may not write
  // name's file (MayWriteFile), another replacing file holds the same
  // file, name lies in a current folder the system cannot tell, or name or
  // its sibling makes a whole name longer than the system takes, or (over
  // kNothing) something has the name now, as the opens find names (nothing
  // is touched then). A sibling left by a program that ended while writing
  // is removed first.
  bool Begin(const char* name, Over over = Over::kAnyFile);
  // Begin for a name meant from folder (a CurrentFolder answer), from
  // whatever folder is current now (NameFrom); refused as Begin refuses
  // when that cannot be told.
  bool BeginFrom(const std::string& folder, const char* name, Over over = Over::kAnyFile);
  // The file being written, null before Begin.
  SystemFile* File() const { return file_; }
  bool IsOpen() const { return file_ != nullptr; }
  // Writes all the bytes, or records that the new file is incomplete.
  bool Write(const void* bytes, uint32_t count);
  // Lets the sibling replace the old file, unless a write failed, the new
  // contents could not be stored, or the name no longer names a file the
  // running user may write (a second look: a file made read-only meanwhile
  // stays); then the old file stays, the sibling is deleted and the failure
  // is said as a write that cannot open says it. The files are those Begin
  // named, whatever folder is current now; only what this write made is
  // deleted.
  bool Commit();
  // Closes and deletes the sibling; the old file stays.
  void Abandon();

  // The sibling of name: hidden beside it, under a name of the engine's own
  // that no user file is expected to take, and never longer than a name
  // the file system takes.
  static std::string SiblingName(const char* name);
  // Whether a folder entry's name has the form of a sibling's.
  static bool IsSiblingName(const char* entryName);

  // The moments of a write at which another process may act on its files:
  // the old file held and judged, its sibling not yet made (kHeld); the
  // sibling made, nothing written (kMade); everything written, nothing put
  // in place (kWhole). A watcher, when one is set, is called at each: tests
  // pause a write there to let another user's process act.
  enum class Step { kHeld, kMade, kWhole };
  using StepWatcher = void (*)(Step step, const char* target, const char* sibling);
  static void WatchSteps(StepWatcher watcher) { watcher_ = watcher; }
  static void PassStep(Step step, const char* target, const char* sibling) {
    if (watcher_) watcher_(step, target, sibling);
  }

  // The current folder as Begin records it; empty when it cannot be told.
  static std::string CurrentFolder();
  // name as meant from folder (a CurrentFolder answer), from whatever folder
  // is current now: name itself while that folder is current or when name
  // is absolute; empty when a relative name's folder was not known. For
  // files read now and written anew later (INI documents, line files).
  static std::string NameFrom(const std::string& folder, const std::string& name);
  // Whether name and its sibling, meant from the current folder, make whole
  // names the system takes, so a write of name can be put in place from any
  // folder. True for a relative name while the folder cannot be told (Begin
  // refuses that write for its own reason).
  static bool FitsWhole(const char* name);

 private:
  void Release(bool deleteSibling);
  // Gives the new file the access of the old one and renames it over the
  // old one's name; false when either cannot be done.
  bool RenameOver(const std::string& target, const std::string& sibling);
  // Copies the new file into the old one itself, cut to its length.
  bool WriteInPlace(const std::string& target);
  // Makes the new file in the private temporary folder, for a write in
  // place where the old file's folder takes none.
  void BeginAside();
  // A name as Begin meant it, from whatever folder is current now.
  std::string Anchored(const std::string& name) const;
  // Whether another replacing file holds the file target_ holds.
  bool HeldByAnother() const;
  // Whether a reader holds the file beside this write (another open that
  // reads it, in this program or another): a write in place would change
  // the bytes under it, so only a rename may replace the file. The refusal
  // is recorded as a failed transfer (3).
  bool KeptFromWritingInPlace() const;
  void Unlink();

  SystemFile* file_ = nullptr;
  SystemFile* target_ = nullptr;  // the old file, held while writing
  std::string targetName_;
  std::string siblingName_;
  std::string folder_;  // current at Begin; empty for a whole name when it could not be told
  bool createdTarget_ = false;  // missing before Begin: an abandoned write removes it
  bool aside_ = false;  // the new file lies in the private temporary folder: written in place
  bool failed_ = false;
  // The replacing files that hold their targets, linked through next_: the
  // desktop's system refuses a second hold of a file, the handheld's does not.
  ReplacingFile* next_ = nullptr;
  static ReplacingFile* holding_;
  static inline StepWatcher watcher_ = nullptr;
};
