#pragma once
// IniNameIndex: where each name of a table (an INI document's sections, a
// section's keys) is first found, names compared with ASCII letters folded
// to one case. A look-up looks at a few slots however long the table is.
// The table keeps its own order; the index is told of every append and of
// every removal (which moves the table's last element into the freed
// place), and so answers what a walk from the table's start would answer.

#include <cstdint>

// The names of a table: names[i] is the name of the table's element i.
struct IniNames {
  const void* table;
  const char* (*nameAt)(const void* table, int32_t i);
  const char* operator[](int32_t i) const { return nameAt(table, i); }
};

class IniNameIndex {
 public:
  IniNameIndex() = default;
  IniNameIndex(const IniNameIndex&) = delete;
  IniNameIndex& operator=(const IniNameIndex&) = delete;
  ~IniNameIndex() { Clear(); }

  // The place of the first element of the name, -1 when there is none;
  // every slot looked at is counted into visited.
  int32_t Find(const char* name, const IniNames& names, int64_t& visited) const;
  // Room for a table of `elements` elements, so that appends up to that
  // count cannot fail; false, with nothing changed, when memory cannot be
  // had.
  bool Reserve(int32_t elements);
  // The table's element `place`, its last, was appended (room reserved).
  void Added(const IniNames& names, int32_t place);
  // The element at `place` is about to be removed and the last element,
  // at `last`, moved into its place; the table is still as it was.
  void Removing(const IniNames& names, int32_t place, int32_t last);
  void Clear();

 private:
  struct Slot {
    uint32_t hash;
    int32_t first;  // the name's first place in the table; -1 for a free slot
    int32_t count;  // elements of the name: more than one for twins
  };

  uint32_t HashOf(const char* name) const;
  // The slot holding the name, or the free slot where it would go.
  uint32_t SlotFor(const char* name, uint32_t hash, const IniNames& names) const;
  void Erase(uint32_t slot);

  Slot* slots_ = nullptr;
  uint32_t mask_ = 0;  // slot count - 1, the count a power of two
  uint64_t seed_ = 0;  // chosen with the first slots, so no file can aim its names at one slot
};
