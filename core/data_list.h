#pragma once
// Inline data lists: constant values the translated program carries, read
// one after the other from the list selected last.

#include <cstdint>

#include "core/basic_string.h"

struct DataEntry {
  double number;     // the value of a number entry
  const char* text;  // the value of a text entry; null for a number entry
};

struct DataList {
  const DataEntry* entries;
  int32_t entryCount;
  int32_t readIndex;
};

// Rewinds list and makes it the current one.
void DATARESET(DataList& list);

// The next entry as text (numbers as the string type writes them).
// Nothing left, or no list selected: run-time error 20.
void DATAREADTEXT(BasicString& value);

// The next entry as a number (texts read as BasicString::ToNumber does).
// Nothing left, or no list selected: run-time error 20.
void DATAREADNUMBER(double& value);
