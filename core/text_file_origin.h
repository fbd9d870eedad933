#pragma once
// What a text file read now and written back later (a line file, an INI
// document) keeps of how it was read: the folder its name is meant from,
// whether the write-back may replace the file, and whether the file began
// with a UTF-8 byte order mark, as editors often save them. A write-back
// replaces only a file that was read whole or did not exist: one that
// exists but could not be read (a name its reader cannot take, a file
// another open holds, a failed read) stays as it was.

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
  // The file at path, opened for reading past a byte order mark at its
  // start (kept in mind); null when it cannot be opened.
  SystemFile* Open(const char* path);
  // Closes a file Open gave; false when one of its reads failed.
  bool Close(SystemFile* file);
  // How the read of name ended: its own file read whole, or not (not
  // opened, a read failed, or a file of the media archive read in its
  // place); then name may be written back only when nothing has that name.
  void Settle(const char* name, bool readWhole);
  // Begins writing name anew from folder, its mark first when it had one;
  // refused, as a write that cannot open, when its file may not be replaced.
  bool BeginWriteBack(ReplacingFile& file, const char* name) const;

 private:
  bool mayReplace_ = true;
  bool byteOrderMark_ = false;
};
