#pragma once
// Text files that may start with a UTF-8 byte order mark, as editors save
// them, for the line-file and INI tests of both programs: what the first
// line or entry reads, and what one change written back leaves.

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
};

struct MarkedIniFile {
  const char* what;
  std::string file;
  const char* section;  // where Name=x is found
  std::string writtenBack;  // after INIWRITE(section, "Other", "1")
};

inline const MarkedIniFile kMarkedIniFiles[] = {
    {"marked", kByteOrderMark + "[Main]\r\nName=x\r\n", "Main",
     kByteOrderMark + "[Main]\r\nName=x\r\nOther=1\r\n"},
    {"marked, an entry first", kByteOrderMark + "Name=x\r\n", "",
     kByteOrderMark + "[]\r\nName=x\r\nOther=1\r\n"},
    {"unmarked", "[Main]\r\nName=x\r\n", "Main", "[Main]\r\nName=x\r\nOther=1\r\n"},
};
