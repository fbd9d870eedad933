#pragma once
// Files as the engine's core sees them, whatever the platform underneath:
// '/' separates folders (on the desktop '\' too), the last component of an
// existing name is found without regard to ASCII case, a folder never opens
// as a file, and an open file is held by the engine's share locks
// (core/share_locks.h: a file another program holds alone counts as
// absent). The desktop and the handheld programs each implement this.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

// An open file; null stands for none.
struct SystemFile;

enum class SeekFrom { kStart, kCurrent, kEnd };

// Existing regular files only, for reading. A file the running user may
// write is held alone, as the platform's "no sharing": no other open reads
// it or writes it in place meanwhile (a write may still replace it by a
// rename, which leaves this one the old bytes). One it may only read is
// held shared, as anyone who may only read a file can hold it: such a user
// never keeps the file's owner from reading it.
SystemFile* OpenFileForReading(const char* name);
// As OpenFileForReading, but shared with every other reader: for media
// (pictures, sounds, music, movies, the archive), which several programs
// may load at once. A file another open holds alone still counts as
// absent, and a shared reader keeps others from writing the file in place
// or deleting it.
SystemFile* OpenFileForSharedReading(const char* name);
// Existing regular files the running user may read, opened to be replaced
// by a write (the old file a replacing file holds), with a write's hold
// (core/share_locks.h): null when another write holds it. A reader of the
// file beside it keeps it from being held alone (HeldAlone).
SystemFile* OpenFileToReplace(const char* name);
// Whether no other open reads or writes the file while this one holds it,
// so that it may be written in place. False beside a reader of it.
bool HeldAlone(SystemFile* file);
// Gives up the record of a file held for shared reading and hands its open
// file, with its hold, to a C stream, for a library that reads the file
// itself while it plays (music) and closes it: the hold ends with the
// stream. Null, the record kept, for a file held otherwise.
std::FILE* HandOverStream(SystemFile* file);
// Created or truncated, for reading and writing; never a file the running
// user may not write (a read-only file included). A file made gets the
// usual mode (read and write for all, less the user's umask).
SystemFile* CreateFileAnew(const char* name);
// As CreateFileAnew, but never through a symbolic link: for files made in
// the private temporary folder.
SystemFile* CreatePrivateFile(const char* name);
// Opened when it exists and the running user may write it, created when
// not; nothing is truncated.
SystemFile* OpenOrCreateFile(const char* name);
// Created only when nothing of that name exists (no link is followed), for
// reading and writing; null otherwise.
SystemFile* CreateNewFile(const char* name);
// As CreateNewFile, but readable and writable by the running user alone
// from its first moment: the new file of a write, private until it is
// whole and given the access of the file it replaces. errno is EEXIST
// when something had the name.
SystemFile* CreatePrivateNewFile(const char* name);
// Fills bytes from the system's source of random bytes, which nobody can
// foresee; false when it gives none.
bool ReadUnforeseenBytes(uint8_t* bytes, size_t count);
// An existing regular file the running user may write but not read (mode
// 0200), opened for writing alone, with a write's hold as
// OpenFileToReplace takes it; nothing is made or emptied. Null for any
// other.
SystemFile* OpenWriteOnlyFile(const char* name);
// held, opened again by name for writing, nothing emptied: only when the
// running user may write it (as MayWriteFile judges) and name names it
// now; null otherwise. For a write made in the file itself.
SystemFile* OpenHeldFileForWriting(const char* name, SystemFile* held);
// Whether a new file put in place of file by a rename keeps what file is:
// its owner and group (which the running user must be able to give: root
// any, an ordinary user only its own file of one of its groups), no access
// control list, no other name (hard link). False when it cannot be told.
bool RenameKeepsFile(SystemFile* file);
// Hands what was written to the system, so a failure to store it shows
// now rather than at the close. False when it could not be.
bool FlushFile(SystemFile* file);
// Takes room for length bytes on the disk before they are written, where
// the system can; false only when the system says there is none.
bool ReserveFileRoom(SystemFile* file, int64_t length);
// Cuts or extends the file to length bytes.
bool SetFileLength(SystemFile* file, int64_t length);
// Whether name, following links as the opens do, leads to the open file.
bool NameLeadsToFile(const char* name, SystemFile* file);

// Bytes actually moved (0 on failure or at the end of the file).
uint32_t ReadFromFile(SystemFile* file, void* bytes, uint32_t count);
uint32_t WriteToFile(SystemFile* file, const void* bytes, uint32_t count);
bool SeekFile(SystemFile* file, int64_t offset, SeekFrom origin);
// The file's length in bytes, -1 when it cannot be told.
int64_t FileLength(SystemFile* file);
// Closes and frees the record; null is ignored. False when the close
// failed, and with it the storing of bytes written before (a full card
// refuses what its C library still held back).
bool CloseFile(SystemFile* file);
// Whether two open files are one file on disk; false when either cannot
// be told.
bool SameFile(SystemFile* a, SystemFile* b);

// Who may do what with a file: its permission bits, owner and group.
struct FileAccess {
  uint32_t mode = 0;  // the permission bits (rwx of owner, group and others)
  uint32_t owner = 0;
  uint32_t group = 0;
};
// The access of an open file; false when it cannot be told.
bool GetFileAccess(SystemFile* file, FileAccess* access);
// Gives a file this program made in place of another the access of the
// one it replaces: its owner and group, then its permission bits. False
// when any of them could not be given (an ordinary user gives no file
// away, nor a group not its own).
bool GiveFileAccess(SystemFile* file, const FileAccess& access);
// Whether the running user may write file, an open file that name names
// (as the opens find names), judged on that file now: not when its owner
// may not write it (a read-only file, which no user writes, root
// included), when the system keeps it from this user, or when name no
// longer names it. A write that may not replace a file leaves it as it is.
bool MayWriteFile(const char* name, SystemFile* file);
// Whether a read of the file failed, rather than met the file's end.
bool ReadHasFailed(SystemFile* file);
// Whether nothing has that name, as the opens find names (a case twin
// counts, a link counts itself): a file made under it replaces nothing.
// False when something is there or that cannot be told.
bool NothingNamed(const char* name);

// The longest whole name, in bytes, the system opens: its path limit less
// the end, and on the handheld's model less its root folder, which comes
// before every name there.
size_t LongestWholeName();

bool DeleteFileByName(const char* name);
// Makes room for a file made anew under name: deletes a regular file the
// running user may write (as MayWriteFile judges it) or a link named last
// (the link itself). True also when nothing has the name. Anything else (a
// folder, a named pipe, a socket, a device node, a file the user may not
// write) stays and the answer is false: a write anew replaces only a file
// it may write. kept, when given, gets the access of the file deleted
// (none when no file was), for the new file to take.
bool ClearNameForNewFile(const char* name, std::optional<FileAccess>* kept = nullptr);
// FILEDELETE's deletion: a file as DeleteFileByName deletes it, or else an
// empty folder, named with a '/' at its end or not (the handheld's remove()
// takes both). A link named as a folder ("lnk/") is neither. The desktop
// leaves a read-only file (no write permission for its owner), as its
// platform's deletion does; the handheld's remove() takes it.
bool DeleteFileOrEmptyFolder(const char* name);
// Whether deleting name (DeleteFileByName) and creating it anew
// (CreateFileAnew) would remove or empty the open file: by the name itself,
// its case twin, a hard link or a link to its folder. A link named last is
// deleted itself, so it reaches nothing. False when it cannot be told.
bool NameReachesFile(const char* name, SystemFile* file);
// How a new file was put in place of another: put there; refused by the
// system, nothing changed (a folder that refuses the rename); or not, as
// the new file's name no longer named it (another user took it away, or
// put something under the target's name meanwhile), and the target named
// what it named before wherever the system lets that be told.
enum class Placing { kPut, kRefused, kTaken };
// Moves name, the name of made (an open file this program made), over
// target in one step (target resolved like an open, so a name differing in
// case replaces the file that exists); kPut only when target then names
// made, and the file it named before is gone.
Placing PutMadeFileInPlace(const char* target, const char* name, SystemFile* made);
// Removes name while it names made (an open file this program made, which
// stays open); nothing else.
bool RemoveMadeFile(const char* name, SystemFile* made);
// Removes name where it is a regular file of the running user's own that
// no other open holds: a new file a write left when its program was cut
// off. Anything else stays.
bool RemoveLeftFile(const char* name);
// Where a file lies on its disk, as the system tells files apart.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
};
bool GetFileIdentity(SystemFile* file, FileIdentity* identity);
// The whole name by which the system's own calls reach name now, from the
// current folder (on the handheld's model, this machine's path); "" when
// it cannot be told. For what is removed where the engine's calls cannot
// run (a handler of a signal).
std::string WholeSystemName(const char* name);
// Gives to the file the extended attributes of the user's (user.*) that
// from has, as a shell's '>' keeps them on the file it writes; false when
// one could not be given.
bool CopyUserAttributes(SystemFile* from, SystemFile* to);

// Tells how a file to be written anew was opened, where the platform says
// so: existed is whether the name was found (its look-up says how), opened
// whether the new contents can be written (false also for new contents
// that could not be completed). The handheld prints the lines of its write
// rule; the desktop says nothing.
void ReportWriteOpen(const char* name, bool existed, bool opened);

// Makes what was written durable where the platform needs to be told (the
// handheld's SD card takes "sync"); run after a channel closes and after a
// changed INI document is written back.
void FlushFileSystem();

// The current folder as the platform writes it (no trailing separator
// added); false when it does not fit outSize bytes or cannot be told.
bool GetWorkingFolder(char* out, size_t outSize);
// Whether c ends a folder's part of a name: '/' on both programs, '\' on
// the desktop only (the handheld takes it as a character of a name).
bool IsFolderSeparator(char c);
bool ChangeWorkingFolder(const char* path);

// Calls visit for every entry of the folder in enumeration order, "." and
// ".." included. False when the folder cannot be listed.
using FolderVisitor = void (*)(const char* entryName, bool isFolder, void* context);
bool ListFolder(const char* folder, FolderVisitor visit, void* context);

// The full path of the running program file.
std::string ProgramFilePath();

// The name the platform's own libraries (music, movies) open for an engine
// file name: the existing file as the engine's files find it, else the name
// with the platform's separators.
std::string PlatformFileName(const char* name);
