#pragma once
// Writes a file anew without putting the old one at risk: the new contents
// go to a new file beside it, made exclusively under a name nobody can
// foresee (never through a link) and open to no one else, which replaces
// the old file only once it has been written completely: given the old
// file's owner, group, mode and extended attributes and renamed over it,
// or, where a rename would not keep what the file was (an owner or group
// the running user cannot give, an access control list, another name, a
// folder that refuses the rename), copied into the old file itself (made
// whole in the user's private temporary folder where the old file's folder
// takes no new file). A write is put in place whole even when an end at
// once comes meanwhile (end_at_once.h), and one ended before leaves no file
// of its own.
// While it is written the old file is held with a write's share locks
// (core/share_locks.h): no other write takes it, and where nobody else
// holds it other opens find it absent. Beside a reader of it (a picture,
// music or a movie being read, a channel), it is replaced only by a rename,
// which leaves the reader the old bytes whole; a file that only a write in
// place would keep is not written then.

#include <cstdint>
#include <string>

#include "core/end_at_once.h"
#include "core/system_files.h"

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ~ReplacingFile() { Abandon(); }

  // What a write may replace: the file of its name, if any, or only a name
  // that has nothing under it when the write begins.
  enum class Over { kAnyFile, kNothing };

  // Holds name (created empty when missing) and creates its new file;
  // false, said as a write that cannot open says it, when either cannot be
  // had, the running user may not write name's file (MayWriteFile),
  // another replacing file holds the same file, name lies in a current
  // folder the system cannot tell, or name or its new file makes a whole
  // name longer than the system takes, or (over kNothing) something has
  // the name now, as the opens find names (nothing is touched then). What
  // another user put beside the file stops nothing: the new file's name is
  // drawn again while one is taken. New files of the user's own that a
  // write of name left when its program was cut off are removed first.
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
  // Lets the new file replace the old one, unless a write failed, the new
  // contents could not be stored, the name no longer names a file the
  // running user may write (a second look: a file made read-only meanwhile
  // stays), or the new file's name no longer names the file this write
  // made (another user took it away): then the old file stays, the new file
  // is deleted and the failure is said as a write that cannot open says
  // it. The files are those Begin named, whatever folder is current now;
  // only what this write made is deleted.
  bool Commit();
  // Closes and deletes the new file; the old file stays.
  void Abandon();

  // The name of a new file of name's, hidden beside it: name's own (its
  // first bytes and a digest, where it is long), then the drawn
  // characters, under a suffix of the engine's own; never longer than a
  // name the file system takes.
  static std::string NewFileName(const char* name, const std::string& drawn);
  // Whether a folder entry's name is that of a new file of the file named
  // leaf (NewFileName, whatever characters were drawn).
  static bool IsNewFileOf(const char* entryName, const char* leaf);
  // Whether a folder entry's name has the form of a new file's.
  static bool IsSiblingName(const char* entryName);
  // How many characters a new file's name draws, and characters for one
  // drawn from the system's random bytes ("" when it gives none).
  static constexpr size_t kDrawnCharacters = 6;
  static std::string UnforeseenCharacters();
  // Tests draw names they foresee, to put something of another user's
  // there first; null goes back to UnforeseenCharacters.
  using NameDraw = std::string (*)();
  static void DrawNamesWith(NameDraw draw) { draw_ = draw; }

  // The moments of a write at which another process may act on its files:
  // the old file held and judged, its new file not yet made (kHeld); the
  // new file made, nothing written (kMade); everything written, nothing put
  // in place (kWhole); the new contents being put in place: the new file
  // about to be renamed over the old one, or its first block copied into
  // the file itself (kPutting); in place, the write's own files not yet
  // removed (kPut). A watcher, when one is set, is called at each: tests
  // pause a write there to let another user's process act, or end it.
  enum class Step { kHeld, kMade, kWhole, kPutting, kPut };
  using StepWatcher = void (*)(Step step, const char* target, const char* newFile);
  static void WatchSteps(StepWatcher watcher) { watcher_ = watcher; }
  static void PassStep(Step step, const char* target, const char* newFile) {
    if (watcher_) watcher_(step, target, newFile);
  }

  // The current folder as Begin records it; empty when it cannot be told.
  static std::string CurrentFolder();
  // name as meant from folder (a CurrentFolder answer), from whatever folder
  // is current now: name itself while that folder is current or when name
  // is absolute; empty when a relative name's folder was not known. For
  // files read now and written anew later (INI documents, line files).
  static std::string NameFrom(const std::string& folder, const std::string& name);
  // Whether name and its new file, meant from the current folder, make
  // whole names the system takes, so a write of name can be put in place
  // from any folder. True for a relative name while the folder cannot be
  // told (Begin refuses that write for its own reason).
  static bool FitsWhole(const char* name);

 private:
  // Makes the new file as beside + drawn characters + the suffix, drawn
  // again while that name is taken, as mkstemp makes its file.
  bool MakeNewFile(const std::string& beside);
  // Removes the new files of the user's own a write of the file named
  // folder + leaf left behind, where no open holds them.
  static void RemoveLeftNewFiles(const std::string& folder, const std::string& leaf);
  // Holds the new file in place of the old one, by a rename or written into
  // the old file itself; false when it was not put there.
  bool PutInPlace(const std::string& target, const std::string& newFile);
  void Release();
  // Gives the new file the access and extended attributes of the old one
  // and renames it over the old one's name.
  Placing RenameOver(const std::string& target, const std::string& newFile);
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
  std::string siblingName_;  // the new file's
  // What an end at once removes while the write is unfinished.
  MadeFileRecord newFileRecord_;
  MadeFileRecord targetRecord_;  // the empty file held, where none was
  std::string folder_;  // current at Begin; empty for a whole name when it could not be told
  bool createdTarget_ = false;  // missing before Begin: an abandoned write removes it
  bool aside_ = false;  // the new file lies in the private temporary folder: written in place
  bool renamed_ = false;  // the new file was renamed over the old one
  bool failed_ = false;
  // The replacing files that hold their targets, linked through next_: the
  // desktop's system refuses a second hold of a file, the handheld's does not.
  ReplacingFile* next_ = nullptr;
  static ReplacingFile* holding_;
  static inline StepWatcher watcher_ = nullptr;
  static inline NameDraw draw_ = nullptr;
};
