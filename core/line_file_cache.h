#pragma once
// Line files: a small text file used as an array of up to 256 lines. One
// file at a time is held whole in LineFileCache; it is written back when
// another file is named and at program exit.

#include <cstdint>

#include "core/basic_string.h"
#include "core/text_file_origin.h"

struct SystemFile;

inline constexpr int32_t kLineFileLines = 256;
inline constexpr uint32_t kLineSlotSize = 1024;  // a line and its terminator

class LineFileCache {
 public:
  char name[kLineSlotSize] = {};
  char lines[kLineFileLines][kLineSlotSize] = {};
  int32_t last = 0;
  uint8_t dirty = 0;
  // How the file was read: the write-back goes to the folder current when
  // the name was taken, whatever folder is current then (the same name
  // from another folder names another file), and only in place of a file
  // read whole or of none.
  TextFileOrigin origin;

  // Makes the named file the cached one (0), or records error 3 and
  // answers 3 when it cannot be resolved, opened or read, or its whole path
  // is longer than the system takes. Null writes the cache back and empties it.
  int32_t Select(const char* fileName);
  // Line n := text, cut to what a slot holds.
  void SetLine(int32_t n, const char* text);

 private:
  // Whether fileName, from the current folder, names the cached file.
  bool Holds(const char* fileName) const;
  void WriteBack();
  void Empty();
  void ClearLines();
  // Reads the lines of the file at path; false when it cannot be opened or
  // a read failed.
  bool Load(const char* path);
};

// The module's cache (owned by the command module, engine_unit).
extern LineFileCache lineFileCache;

BasicString LINEFILEREAD(const BasicString& name, double line);
double LINEFILEREADNUMBER(const BasicString& name, double line);
void LINEFILEWRITE(const BasicString& name, double line, const BasicString& text);
void LINEFILEWRITE(const BasicString& name, double line, double value);
