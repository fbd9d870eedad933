#pragma once
// What a text file read now and written back later (a line file, an INI
// document) keeps of how it was read: the folder its name is meant from,
// what the write-back may replace, and whether the file began with a UTF-8
// byte order mark, as editors often save them. A write-back replaces only
// a file that was read whole or that it wrote itself, or puts a new one
// where no file of the name is when it is written: one that exists but
// could not be read (a name its reader cannot take, a file another open
// holds, a failed read, a UTF-16 file), or that came after a read that
// found none, stays as it was.

#include <string>

class ReplacingFile;
struct SystemFile;

class TextFileOrigin {
 public:
  // The folder current now, which the name about to be read is meant from;
  // empty when it cannot be told (such a file is never put back).
  std::string folder;

  // Starts over for a name read from the folder current now.
  void Start();
  // The file at path, opened for reading past a UTF-8 byte order mark at
  // its start (kept in mind); null when it cannot be opened or starts with
  // a UTF-16 mark (either byte order): the engine does not read UTF-16, so
  // such a file is one it could not read.
  SystemFile* Open(const char* path);
  // Closes a file Open gave; false when one of its reads failed.
  bool Close(SystemFile* file);
  // How the read of name ended: its own file read whole, or not (not
  // opened, a read failed, or a file of the media archive read in its
  // place); then name may be written back only when nothing has that name,
  // at the read and again when it is written.
  void Settle(const char* name, bool readWhole);
  // Begins writing name anew from folder, its mark first when it had one;
  // refused, as a write that cannot open, when its file may not be replaced.
  bool BeginWriteBack(ReplacingFile& file, const char* name) const;
  // Puts what BeginWriteBack began in place; from then on the file is the
  // write-back's own.
  bool CommitWriteBack(ReplacingFile& file);

 private:
  // What the write-back may replace.
  enum class Claim {
    kFile,     // the file of the name: read whole, or written by the write-back
    kNoFile,   // none was there at the read: only where none is when written
    kNothing,  // a file that could not be read: never
  };
  Claim claim_ = Claim::kFile;
  bool byteOrderMark_ = false;
};
