#include "core/line_file_cache.h"

#include <cstring>

#include "core/basic_number.h"
#include "core/engine_settings.h"
#include "core/pakette_archive.h"
#include "core/replacing_file.h"
#include "core/runtime_error.h"
#include "core/system_files.h"
#include "core/text_line_reader.h"

namespace {

// Room for a resolved path: every whole name the systems open, and the
// temporary folder plus a member name.
constexpr size_t kPathSize = 4096;

bool LineNumberInRange(int32_t n) { return n >= 0 && n < kLineFileLines; }

}  // namespace

void LineFileCache::WriteBack() {
  if (name[0] == '\0' || !dirty) return;
  // A file that cannot be written leaves the old one as it was.
  ReplacingFile file;
  if (!origin.BeginWriteBack(file, name)) return;
  for (int32_t i = 0; i <= last; ++i) {
    file.Write(lines[i], static_cast<uint32_t>(std::strlen(lines[i])));
    file.Write("\r\n", 2);
  }
  origin.CommitWriteBack(file);
}

void LineFileCache::Empty() {
  ClearLines();
  dirty = 0;
  name[0] = '\0';
}

void LineFileCache::ClearLines() {
  std::memset(lines, 0, sizeof lines);
  last = 0;
}

namespace {

// A line cut where its slot is full whose line end comes next was not too
// long: the line end is its own (else it would read as an empty line, and a
// full line written back would come back as two).
void TakeLineEndOfFullLine(SystemFile* file, char* line) {
  char next[2];
  const uint32_t got = ReadFromFile(file, next, 2);
  uint32_t taken = 0;
  if (got >= 1 && next[0] == '\n') {
    taken = 1;
    if (line[kLineSlotSize - 2] == '\r') line[kLineSlotSize - 2] = '\0';
  } else if (got == 2 && next[0] == '\r' && next[1] == '\n') {
    taken = 2;
  }
  if (got > taken) SeekFile(file, -static_cast<int64_t>(got - taken), SeekFrom::kCurrent);
}

}  // namespace

bool LineFileCache::Load(const char* path) {
  SystemFile* file = origin.Open(path);
  if (!file) return false;
  for (int32_t i = 0; i < kLineFileLines; ++i) {
    uint32_t consumed = 0;
    // Lines longer than a slot are cut; their rest fills the next slot.
    if (!ReadTextLine(file, lines[i], kLineSlotSize - 1, &consumed)) break;
    if (std::strlen(lines[i]) == kLineSlotSize - 1) TakeLineEndOfFullLine(file, lines[i]);
    last = i;
  }
  return origin.Close(file);
}

bool LineFileCache::Holds(const char* fileName) const {
  if (name[0] == '\0') return fileName[0] == '\0';
  // The cached name as meant from its folder, from the folder current now.
  const std::string meant = ReplacingFile::NameFrom(origin.folder, name);
  return !meant.empty() && meant == fileName;
}

int32_t LineFileCache::Select(const char* fileName) {
  if (fileName && Holds(fileName)) return 0;
  WriteBack();
  Empty();
  if (!fileName) return 0;

  const size_t n = std::strlen(fileName);
  char path[kPathSize];
  // A name that does not fit the cache's field names no file it can keep.
  if (n >= sizeof name) {
    SetRuntimeError(kErrorFile);
    return 3;
  }
  std::memcpy(name, fileName, n + 1);
  origin.Start();
  // A name whose whole path the system cannot take could not be put back.
  const bool read = ReplacingFile::FitsWhole(name) &&
                    ResolvePaketteFile(engineSettings.mediaArchive, name, path, sizeof path) &&
                    Load(path);
  // An archive member read in place of the name's file replaces only none.
  origin.Settle(name, read && std::strcmp(path, name) == 0);
  if (read) return 0;
  // Not read whole: nothing of it is served.
  ClearLines();
  SetRuntimeError(kErrorFile);
  return 3;
}

void LineFileCache::SetLine(int32_t n, const char* text) {
  const size_t length = std::strlen(text);
  const size_t kept = length < kLineSlotSize - 1 ? length : kLineSlotSize - 1;
  std::memcpy(lines[n], text, kept);
  lines[n][kept] = '\0';
  if (n > last) last = n;
  dirty = 1;
}

BasicString LINEFILEREAD(const BasicString& name, double line) {
  const int32_t n = ToInt32(line);
  if (!LineNumberInRange(n)) {
    SetRuntimeError(kErrorOutOfRange);
    return BasicString("NO_DATA");
  }
  if (lineFileCache.Select(name.GetText()) != 0) return BasicString("NO_FILE");
  BasicString text(lineFileCache.lines[n]);
  text.TrimTrailingControl();
  if (text.Length() == 0) return BasicString("NO_DATA");
  return text;
}

double LINEFILEREADNUMBER(const BasicString& name, double line) {
  return LINEFILEREAD(name, line).ToNumber();
}

void LINEFILEWRITE(const BasicString& name, double line, const BasicString& text) {
  const int32_t n = ToInt32(line);
  if (!LineNumberInRange(n)) {
    SetRuntimeError(kErrorOutOfRange);
    return;
  }
  lineFileCache.Select(name.GetText());
  lineFileCache.SetLine(n, text.GetText());
}

void LINEFILEWRITE(const BasicString& name, double line, double value) {
  LINEFILEWRITE(name, line, BasicString(value));
}
