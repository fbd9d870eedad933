#pragma once
// Text files that may start with a byte order mark, as editors save them,
// for the line-file and INI tests of both programs: what the first line or
// entry reads, and what one change written back leaves. A UTF-8 mark is
// passed over and kept; a UTF-16 one (either byte order) marks a file the
// engine does not read, which reads as one that cannot be opened and stays.

#include <string>

inline const std::string kByteOrderMark = "\xEF\xBB\xBF";

struct MarkedLineFile {
  const char* what;
  std::string file;
  const char* line0;
  std::string writtenBack;  // after line 1 := "NEW"
};

// Only a whole mark at the very start is one; elsewhere its bytes are text.
inline const MarkedLineFile kMarkedLineFiles[] = {
    {"marked", kByteOrderMark + "zero\r\none\r\n", "zero", kByteOrderMark + "zero\r\nNEW\r\n"},
    {"a mark alone", kByteOrderMark, "NO_DATA", kByteOrderMark + "\r\nNEW\r\n"},
    {"unmarked", "zero\r\none\r\n", "zero", "zero\r\nNEW\r\n"},
    {"part of a mark", "\xEF\xBBzero\r\n", "\xEF\xBBzero", "\xEF\xBBzero\r\nNEW\r\n"},
    {"a mark on the second line", "zero\r\n" + kByteOrderMark + "one\r\n", "zero",
     "zero\r\nNEW\r\n"},
    {"UTF-16, little-endian", std::string("\xFF\xFEz\0\r\0\n\0o\0\r\0\n\0", 14), "NO_FILE",
     std::string("\xFF\xFEz\0\r\0\n\0o\0\r\0\n\0", 14)},
    {"UTF-16, big-endian", std::string("\xFE\xFF\0z\0\r\0\n", 8), "NO_FILE",
     std::string("\xFE\xFF\0z\0\r\0\n", 8)},
    {"a UTF-16 mark alone", "\xFF\xFE", "NO_FILE", "\xFF\xFE"},
    {"half a UTF-16 mark", "\xFFz\r\n", "\xFFz", "\xFFz\r\nNEW\r\n"},
};

struct MarkedIniFile {
  const char* what;
  std::string file;
  const char* section;  // where Name is looked up
  const char* value;  // what Name reads
  std::string writtenBack;  // after INIWRITE(section, "Other", "1")
};

inline const std::string kUtf16Ini("\xFF\xFE[\0M\0]\0\r\0\n\0N\0a\0m\0e\0=\0x\0\r\0\n\0", 28);

inline const MarkedIniFile kMarkedIniFiles[] = {
    {"marked", kByteOrderMark + "[Main]\r\nName=x\r\n", "Main", "x",
     kByteOrderMark + "[Main]\r\nName=x\r\nOther=1\r\n"},
    {"marked, an entry first", kByteOrderMark + "Name=x\r\n", "", "x",
     kByteOrderMark + "[]\r\nName=x\r\nOther=1\r\n"},
    {"unmarked", "[Main]\r\nName=x\r\n", "Main", "x", "[Main]\r\nName=x\r\nOther=1\r\n"},
    {"UTF-16, little-endian", kUtf16Ini, "M", "NO_DATA", kUtf16Ini},
    {"UTF-16, big-endian", std::string("\xFE\xFF\0N\0=\0x", 8), "", "NO_DATA",
     std::string("\xFE\xFF\0N\0=\0x", 8)},
};
