/*
 * Reads DATA values. DATARESET rewinds a list and makes it current, and each read takes the next
 * entry of that list through TakeEntry, which advances readIndex.
 */
#include "core/data_list.h"

#include "core/number_text.h"
#include "core/runtime_error.h"

namespace {

DataList* currentList = nullptr;

// The entry to read next; run-time error 20 when there is none.
const DataEntry& TakeEntry() {
  DataList* list = currentList;
  if (!list || !(list->readIndex < list->entryCount)) FatalRuntimeError(kErrorDataExhausted);
  return list->entries[list->readIndex++];
}

}  // namespace

void DATARESET(DataList& list) {
  list.readIndex = 0;
  currentList = &list;
}

void DATAREADTEXT(BasicString& value) {
  const DataEntry& entry = TakeEntry();
  if (entry.text) {
    value.Assign(entry.text);
  } else {
    value.Assign(entry.number);
  }
}

void DATAREADNUMBER(double& value) {
  const DataEntry& entry = TakeEntry();
  // A text entry is converted to a number, and a number entry is used as it is.
  value = entry.text ? ReadNumberText(entry.text) : entry.number;
}
