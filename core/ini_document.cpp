#include "core/ini_document.h"

#include <cstring>
#include <new>

#include "core/ascii_case.h"
#include "core/engine_settings.h"
#include "core/pakette_archive.h"
#include "core/replacing_file.h"
#include "core/system_files.h"
#include "core/text_line_reader.h"

namespace {

constexpr size_t kPathSize = 4096;
constexpr uint32_t kIniLineLength = 1023;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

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

IniPair* FindPair(IniSection& section, const char* key, int32_t* index) {
  for (int32_t i = 0; i < section.pairs.count; ++i) {
    if (EqualIgnoringAsciiCase(section.pairs[i].key.GetText(), key)) {
      *index = i;
      return &section.pairs[i];
    }
  }
  return nullptr;
}

template <typename T>
void RemoveByMovingLast(GrowArray<T>& array, int32_t i) {
  array[i] = array[array.count - 1];
  array[array.count - 1] = T();
  --array.count;
}

void WriteText(ReplacingFile& file, const char* text) {
  file.Write(text, static_cast<uint32_t>(std::strlen(text)));
}

}  // namespace

void IniDocument::Clear() {
  for (IniSection* section : sections) delete section;
  sections.Release();
}

IniSection* IniDocument::FindSection(const char* sectionName, int32_t* index) const {
  for (int32_t i = 0; i < sections.count; ++i) {
    if (EqualIgnoringAsciiCase(sections[i]->name.GetText(), sectionName)) {
      *index = i;
      return sections[i];
    }
  }
  return nullptr;
}

void IniDocument::CommitSection(const BasicString& sectionName, GrowArray<IniPair>& pending) {
  if (pending.count == 0) return;
  IniSection* section = new (std::nothrow) IniSection;
  if (section && section->pairs.Ensure(pending.count) && sections.Push(section)) {
    section->name = sectionName;
    for (const IniPair& pair : pending) section->pairs.Push(pair);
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
    CommitSection(pendingName, pending);
    const char* begin = SkipBlanks(p + 1);
    const char* end = begin;
    while (!EndsName(*end)) ++end;
    if (end > begin && end[-1] == ']') --end;
    if (end > begin) pendingName = Slice(begin, end);
    return;
  }
  const char* keyEnd = p;
  while (!EndsName(*keyEnd)) ++keyEnd;
  if (*keyEnd == '\0') return;
  const char* equals = SkipBlanks(keyEnd);
  if (*equals != '=') return;
  const char* value = SkipBlanks(equals + 1);
  const char* valueEnd = value + std::strlen(value);
  // Control characters end a value; bytes from 0x80 up are text and stay.
  while (valueEnd > value && static_cast<uint8_t>(valueEnd[-1]) < 0x20) --valueEnd;
  if (valueEnd == value) return;
  pending.Push(IniPair{Slice(p, keyEnd), Slice(value, valueEnd)});
}

void IniDocument::Load(const char* fileName) {
  char path[kPathSize];
  if (ResolvePaketteFile(engineSettings.mediaArchive, fileName, path, sizeof path)) {
    LoadFromPath(path);
  } else {
    LoadFromPath(fileName);
  }
}

void IniDocument::LoadFromPath(const char* path) {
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
  GrowArray<IniPair> pending(32, 32);
  char line[kIniLineLength + 1];
  uint32_t consumed = 0;
  // Lines longer than the buffer are cut; their rest is read as a line.
  while (ReadTextLine(file, line, kIniLineLength, &consumed)) {
    ParseLine(line, pendingName, pending);
  }
  CommitSection(pendingName, pending);
  return origin.Close(file);
}

void IniDocument::Save() {
  if (!dirty || name.Length() == 0) return;
  // The old file stays unless the new one is written completely.
  ReplacingFile file;
  if (!origin.BeginWriteBack(file, name.GetText())) return;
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
  file.Commit();
}

BasicString IniDocument::GetValue(const char* section, const char* key) const {
  int32_t index = 0;
  IniSection* found = FindSection(section, &index);
  IniPair* pair = found ? FindPair(*found, key, &index) : nullptr;
  return pair ? pair->value : BasicString("NO_DATA");
}

void IniDocument::Write(const char* section, const char* key, const char* value) {
  int32_t index = 0;
  IniSection* found = FindSection(section, &index);
  if (*key == '\0') {
    if (!found) return;
    delete found;
    RemoveByMovingLast(sections, index);
    dirty = 1;
    return;
  }
  if (!found) {
    found = new (std::nothrow) IniSection;
    if (!found || !sections.Push(found)) {
      delete found;
      return;
    }
    found->name = section;
  }
  dirty = 1;
  IniPair* pair = FindPair(*found, key, &index);
  if (!pair) {
    found->pairs.Push(IniPair{BasicString(key), BasicString(value)});
  } else if (*value != '\0') {
    pair->value = value;
  } else {
    RemoveByMovingLast(found->pairs, index);
  }
}

void INISELECT(const BasicString& fileName) {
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
