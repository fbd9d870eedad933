#pragma once
// CALLBYNAME: calls one of the program's own functions named by text.

#include <cstdint>

#include "core/basic_string.h"

struct CallByNameEntry {
  void (*function)();
  const char* name;
};

// The compiled game module's table; a game with no such functions hands
// over none (the table starts empty).
struct CallByNameTable {
  const CallByNameEntry* entries = nullptr;
  int32_t count = 0;
};

void SetCallByNameTable(const CallByNameEntry* entries, int32_t count);

// 1 when a function of that name (letter case counts) was called, else 0
// with a debug line.
double CALLBYNAME(const BasicString& name);
