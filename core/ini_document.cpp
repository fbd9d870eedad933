/*
 * Holds one INI file in memory as owned sections of key/value pairs, with each list indexed by
 * name. Load resolves the name through the media archive. Read parses lines into pending pairs,
 * and CommitSection turns them into a section at each header and at the end. Write edits sections
 * and pairs and sets dirty. Save rewrites the whole document through a replacing file, in array
 * order, only when it is dirty and named. The BASIC commands at the end act on the module's one
 * current document, currentIni.
 */
#include "core/ini_document.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "core/engine_settings.h"
#include "core/pakette_archive.h"
#include "core/replacing_file.h"
#include "core/system_files.h"
#include "core/text_line_reader.h"

namespace {

constexpr size_t kPathSize = 4096;
// Longest text read per line; the line buffer adds one byte for the terminator.
constexpr uint32_t kIniLineLength = 1023;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Names stop at a blank as well as at '=', so the header "[My Game]" yields the section "My".
bool EndsName(char c) { return c == '\0' || c == '=' || IsBlank(c); }

const char* SkipBlanks(const char* p) {
  while (IsBlank(*p)) ++p;
  return p;
}

BasicString Slice(const char* begin, const char* end) {
  BasicString text;
  const uint32_t n = static_cast<uint32_t>(end - begin);
  char* buffer = text.GetBuffer(n);
  std::memcpy(buffer, begin, n);
  buffer[n] = '\0';
  text.UpdateLength();
  return text;
}

// Position-to-name readers passed to the index with a type-erased container, so the index reads
// each name from the array by position.
const char* KeyAt(const void* pairs, int32_t i) {
  return (*static_cast<const GrowArray<IniPair>*>(pairs))[i].key.GetText();
}

const char* SectionNameAt(const void* sections, int32_t i) {
  return (*static_cast<const GrowArray<IniSection*>*>(sections))[i]->name.GetText();
}

IniNames KeysOf(const IniSection& section) { return {&section.pairs, KeyAt}; }

IniNames NamesOf(const GrowArray<IniSection*>& sections) { return {&sections, SectionNameAt}; }

IniPair* FindPair(IniSection& section, const char* key, int32_t* index, int64_t& visited) {
  *index = section.keys.Find(key, KeysOf(section), visited);
  return *index >= 0 ? &section.pairs[*index] : nullptr;
}

// Room for one more element; a full table doubles its room, so a table of
// many sections or entries is copied a few times as it grows, not once
// every step.
template <typename T>
bool RoomForOneMore(GrowArray<T>& array) {
  // Example with step 16: count 7 of capacity 8 asks Ensure(16), which grows to 32; afterwards
  // capacity exceeds count + 1, so the Push that follows never reallocates.
  if (array.count + 1 < array.capacity) return true;
  const int64_t doubled = std::clamp<int64_t>(2 * int64_t{array.capacity}, array.count + 1, INT32_MAX);
  return array.Ensure(static_cast<int32_t>(doubled));
}

// Appends a pair and indexes its key; false, with nothing appended, when
// memory cannot be had.
bool AddPair(IniSection& section, IniPair&& pair) {
  // The index gets its room first and learns of the pair only once it is stored, so a failure
  // leaves it no entry for an absent pair.
  if (!section.keys.Reserve(section.pairs.count + 1) || !RoomForOneMore(section.pairs) ||
      !section.pairs.Push(std::move(pair))) {
    return false;
  }
  section.keys.Added(KeysOf(section), section.pairs.count - 1);
  return true;
}

template <typename T>
void RemoveByMovingLast(GrowArray<T>& array, int32_t i) {
  // The last element fills the gap, so order changes and Save writes it in the removed one's
  // place; the vacated slot is reset to a fresh T.
  array[i] = std::move(array[array.count - 1]);
  array[array.count - 1] = T();
  --array.count;
}

void WriteText(ReplacingFile& file, const char* text) {
  file.Write(text, static_cast<uint32_t>(std::strlen(text)));
}

}  // namespace

void IniDocument::Clear() {
  // The document owns its sections, so each is deleted before the pointer array and the name index
  // are emptied.
  for (IniSection* section : sections) delete section;
  sections.Release();
  sectionNames.Clear();
}

IniSection* IniDocument::FindSection(const char* sectionName, int32_t* index) const {
  *index = sectionNames.Find(sectionName, NamesOf(sections), namesVisited);
  return *index >= 0 ? sections[*index] : nullptr;
}

const IniSection* IniDocument::Section(const char* sectionName) const {
  int32_t index = 0;
  return FindSection(sectionName, &index);
}

bool IniDocument::AddSection(IniSection* section) {
  if (!section || !sectionNames.Reserve(sections.count + 1) || !RoomForOneMore(sections) ||
      !sections.Push(section)) {
    return false;
  }
  sectionNames.Added(NamesOf(sections), sections.count - 1);
  return true;
}

void IniDocument::CommitSection(const BasicString& sectionName, GrowArray<IniPair>& pending) {
  // A header with no pairs makes no section, so "[Empty]" followed directly by "[Next]" loads only
  // Next.
  if (pending.count == 0) return;
  IniSection* section = new (std::nothrow) IniSection;
  if (section) section->name = sectionName;
  // Room for every pending pair is taken up front, so AddPair below needs no further growth; if
  // any allocation fails, the section is dropped with its pairs.
  if (section && section->pairs.Ensure(pending.count) && section->keys.Reserve(pending.count) &&
      AddSection(section)) {
    for (IniPair& pair : pending) AddPair(*section, std::move(pair));
  } else {
    delete section;
  }
  pending.Release();
}

void IniDocument::ParseLine(const char* line, BasicString& pendingName,
                            GrowArray<IniPair>& pending) {
  const char* p = SkipBlanks(line);
  if (*p == ';') return;
  if (*p == '[') {
    // Pairs gathered so far belong to the previous header and are committed before the new name is
    // read.
    CommitSection(pendingName, pending);
    const char* begin = SkipBlanks(p + 1);
    const char* end = begin;
    while (!EndsName(*end)) ++end;
    if (end > begin && end[-1] == ']') --end;
    // An empty name such as "[]" keeps the previous name for the pairs that follow.
    if (end > begin) pendingName = Slice(begin, end);
    return;
  }
  const char* keyEnd = p;
  while (!EndsName(*keyEnd)) ++keyEnd;
  // A key running to the line's end has no '=', and the line is ignored.
  if (*keyEnd == '\0') return;
  const char* equals = SkipBlanks(keyEnd);
  if (*equals != '=') return;
  const char* value = SkipBlanks(equals + 1);
  const char* valueEnd = value + std::strlen(value);
  // Control characters end a value; bytes from 0x80 up are text and stay.
  while (valueEnd > value && static_cast<uint8_t>(valueEnd[-1]) < 0x20) --valueEnd;
  // Example: "speed = 3 \r\n" gives key "speed" and value "3 ", since the line-end bytes go but
  // the space before them stays; an empty value drops the line.
  if (valueEnd == value) return;
  if (RoomForOneMore(pending)) pending.Push(IniPair{Slice(p, keyEnd), Slice(value, valueEnd)});
}

void IniDocument::Load(const char* fileName) {
  char path[kPathSize];
  // A name the media archive resolves loads from the resolved path; any other name loads as given.
  if (ResolvePaketteFile(engineSettings.mediaArchive, fileName, path, sizeof path)) {
    LoadFromPath(path);
  } else {
    LoadFromPath(fileName);
  }
}

void IniDocument::LoadFromPath(const char* path) {
  // The name stays set even when reading fails, so later writes create the file on Save.
  dirty = 0;
  name = path;  // first: path may be the name's own text
  origin.Start();
  Clear();
  sections.step = 16;
  sections.initial = 8;

  // A name whose whole path the system cannot take could not be put back;
  // it reads as a file that cannot be opened.
  const bool read = ReplacingFile::FitsWhole(name.GetText()) && Read(name.GetText());
  origin.Settle(name.GetText(), read);
  // Nothing of a file not read whole is served.
  if (!read) Clear();
}

bool IniDocument::Read(const char* path) {
  SystemFile* file = origin.Open(path);
  if (!file) return false;
  BasicString pendingName;
  // Pairs of the section being read gather here until the next header or the file's end commits
  // them.
  GrowArray<IniPair> pending(32, 32);
  char line[kIniLineLength + 1];
  uint32_t consumed = 0;
  // Lines longer than the buffer are cut; their rest is read as a line.
  while (ReadTextLine(file, line, kIniLineLength, &consumed)) {
    ParseLine(line, pendingName, pending);
  }
  CommitSection(pendingName, pending);
  // The file counts as read only when origin accepts its close.
  return origin.Close(file);
}

void IniDocument::Save() {
  // Nothing is saved when unchanged or unnamed; dirty stays set afterwards, and WriteBack or a new
  // load resets it.
  if (!dirty || name.Length() == 0) return;
  // The old file stays unless the new one is written completely.
  ReplacingFile file;
  if (!origin.BeginWriteBack(file, name.GetText())) return;
  // A section left with no pairs is written as a bare header and vanishes on the next load.
  for (const IniSection* section : sections) {
    WriteText(file, "[");
    WriteText(file, section->name.GetText());
    WriteText(file, "]\r\n");
    for (const IniPair& pair : section->pairs) {
      WriteText(file, pair.key.GetText());
      WriteText(file, "=");
      WriteText(file, pair.value.GetText());
      WriteText(file, "\r\n");
    }
  }
  origin.CommitWriteBack(file);
}

BasicString IniDocument::GetValue(const char* section, const char* key) const {
  int32_t index = 0;
  IniSection* found = FindSection(section, &index);
  IniPair* pair = found ? FindPair(*found, key, &index, namesVisited) : nullptr;
  return pair ? pair->value : BasicString("NO_DATA");
}

void IniDocument::Write(const char* section, const char* key, const char* value) {
  int32_t index = 0;
  IniSection* found = FindSection(section, &index);
  // An empty key deletes the whole section.
  if (*key == '\0') {
    if (!found) return;
    // The index reads the leaving name through the section, so it is told before the section is
    // deleted and the last one moves in.
    sectionNames.Removing(NamesOf(sections), index, sections.count - 1);
    delete found;
    RemoveByMovingLast(sections, index);
    dirty = 1;
    return;
  }
  // If creating the missing section fails, nothing changes and dirty keeps its value.
  if (!found) {
    found = new (std::nothrow) IniSection;
    if (found) found->name = section;
    if (!AddSection(found)) {
      delete found;
      return;
    }
  }
  dirty = 1;
  IniPair* pair = FindPair(*found, key, &index, namesVisited);
  if (!pair) {
    // A new key is stored even with an empty value; it saves as "key=", and that line is skipped
    // when read back.
    AddPair(*found, IniPair{BasicString(key), BasicString(value)});
  } else if (*value != '\0') {
    pair->value = value;
  } else {
    // An empty value removes an existing key, index first, while both names are still in place.
    found->keys.Removing(KeysOf(*found), index, found->pairs.count - 1);
    RemoveByMovingLast(found->pairs, index);
  }
}

void INISELECT(const BasicString& fileName) {
  // The changed document is written and flushed before another file is read.
  if (currentIni.dirty) {
    currentIni.Save();
    FlushFileSystem();
  }
  // A copy: the caller's string may be the document's own name.
  const BasicString name(fileName);
  currentIni.Load(name.GetText());
}

BasicString INIVALUE(const BasicString& section, const BasicString& key) {
  return currentIni.GetValue(section.GetText(), key.GetText());
}

void INIWRITE(const BasicString& section, const BasicString& key, const BasicString& value) {
  currentIni.Write(section.GetText(), key.GetText(), value.GetText());
}
