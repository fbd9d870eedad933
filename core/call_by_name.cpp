/*
 * CALLBYNAME finds a name, with letter case counting, in the table SetCallByNameTable set last,
 * and calls the first match.
 */
#include "core/call_by_name.h"

#include <cstring>

#include "core/system_commands.h"

namespace {
CallByNameTable table;
}

void SetCallByNameTable(const CallByNameEntry* entries, int32_t count) {
  table.entries = entries;
  // Null entries or a count below 1 leave the table empty.
  table.count = entries && count > 0 ? count : 0;
}

double CALLBYNAME(const BasicString& name) {
  for (int32_t i = 0; i < table.count; ++i) {
    if (std::strcmp(table.entries[i].name, name.GetText()) == 0) {
      table.entries[i].function();
      return 1;
    }
  }
  BasicString text("CALLBYNAME \"");
  text.Append(name);
  text.Append("\" *** failed ***\n");
  DEBUGTEXT(text);
  return 0;
}
