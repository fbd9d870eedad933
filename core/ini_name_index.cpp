#include "core/ini_name_index.h"

#include <chrono>
#include <cstddef>
#include <new>

#include "core/ascii_case.h"

namespace {

// Slots at most half used keep the walks from a name's home slot short.
constexpr uint32_t kFewestSlots = 16;
constexpr uint32_t kMostSlots = uint32_t{1} << 30;

uint64_t Mixed(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

}  // namespace

uint32_t IniNameIndex::HashOf(const char* name) const {
  uint64_t h = seed_ ^ 0xCBF29CE484222325ull;
  for (const char* p = name; *p != '\0'; ++p) {
    h ^= static_cast<uint8_t>(AsciiLower(*p));
    h *= 0x100000001B3ull;
  }
  return static_cast<uint32_t>(Mixed(h) >> 32);
}

uint32_t IniNameIndex::SlotFor(const char* name, uint32_t hash, const IniNames& names) const {
  uint32_t i = hash & mask_;
  while (slots_[i].first >= 0 &&
         (slots_[i].hash != hash || !EqualIgnoringAsciiCase(names[slots_[i].first], name))) {
    i = (i + 1) & mask_;
  }
  return i;
}

int32_t IniNameIndex::Find(const char* name, const IniNames& names, int64_t& visited) const {
  if (!slots_) return -1;
  const uint32_t hash = HashOf(name);
  for (uint32_t i = hash & mask_;; i = (i + 1) & mask_) {
    ++visited;
    const Slot& slot = slots_[i];
    if (slot.first < 0) return -1;
    if (slot.hash == hash && EqualIgnoringAsciiCase(names[slot.first], name)) return slot.first;
  }
}

bool IniNameIndex::Reserve(int32_t elements) {
  const uint64_t wanted = elements < 1 ? 1 : 2 * uint64_t(elements);
  const uint32_t have = slots_ ? mask_ + 1 : 0;
  if (have >= wanted) return true;
  if (wanted > kMostSlots) return false;
  uint32_t count = kFewestSlots;
  while (count < wanted) count *= 2;
  Slot* fresh = new (std::nothrow) Slot[count];
  if (!fresh) return false;
  for (uint32_t i = 0; i < count; ++i) fresh[i] = Slot{0, -1, 0};
  if (!slots_) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    seed_ = Mixed(static_cast<uint64_t>(now) ^ reinterpret_cast<uintptr_t>(this));
  }
  const uint32_t mask = count - 1;
  for (uint32_t i = 0; i < have; ++i) {
    if (slots_[i].first < 0) continue;
    uint32_t j = slots_[i].hash & mask;
    while (fresh[j].first >= 0) j = (j + 1) & mask;
    fresh[j] = slots_[i];
  }
  delete[] slots_;
  slots_ = fresh;
  mask_ = mask;
  return true;
}

void IniNameIndex::Added(const IniNames& names, int32_t place) {
  const char* name = names[place];
  const uint32_t hash = HashOf(name);
  Slot& slot = slots_[SlotFor(name, hash, names)];
  if (slot.first >= 0) {
    ++slot.count;  // a twin, after the first of its name
    return;
  }
  slot = Slot{hash, place, 1};
}

void IniNameIndex::Removing(const IniNames& names, int32_t place, int32_t last) {
  const char* name = names[place];
  const uint32_t at = SlotFor(name, HashOf(name), names);
  Slot& removed = slots_[at];
  const bool movedTwin = last != place && EqualIgnoringAsciiCase(names[last], name);
  if (--removed.count == 0) {
    Erase(at);
  } else if (removed.first == place) {
    // The next of the name: the twin moved into the place, which comes
    // before every other, or else the first one after the place. Only a
    // name written twice in its file is looked for this way.
    int32_t next = place + 1;
    while (!movedTwin && next < last && !EqualIgnoringAsciiCase(names[next], name)) ++next;
    removed.first = movedTwin ? place : next;
  }
  if (last == place || movedTwin) return;
  const char* movedName = names[last];
  Slot& moved = slots_[SlotFor(movedName, HashOf(movedName), names)];
  if (moved.first == last || place < moved.first) moved.first = place;
}

void IniNameIndex::Erase(uint32_t slot) {
  // Later slots of the same run move back into the hole unless that would
  // put them before their home slot, so every walk still reaches them.
  uint32_t hole = slot;
  for (uint32_t i = (slot + 1) & mask_; slots_[i].first >= 0; i = (i + 1) & mask_) {
    const uint32_t home = slots_[i].hash & mask_;
    if (((i - home) & mask_) >= ((i - hole) & mask_)) {
      slots_[hole] = slots_[i];
      hole = i;
    }
  }
  slots_[hole].first = -1;
}

void IniNameIndex::Clear() {
  delete[] slots_;
  slots_ = nullptr;
  mask_ = 0;
}
