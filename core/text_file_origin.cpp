#include "core/text_file_origin.h"

#include <cstdint>
#include <cstring>

#include "core/replacing_file.h"
#include "core/system_files.h"

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr uint32_t kByteOrderMarkSize = 3;

// Whether the file starts with the mark; if not, it is read from its start.
bool SkipByteOrderMark(SystemFile* file) {
  char start[kByteOrderMarkSize];
  const uint32_t got = ReadFromFile(file, start, kByteOrderMarkSize);
  if (got == kByteOrderMarkSize && std::memcmp(start, kByteOrderMark, kByteOrderMarkSize) == 0) {
    return true;
  }
  if (got > 0) SeekFile(file, 0, SeekFrom::kStart);
  return false;
}

}  // namespace

void TextFileOrigin::Start() {
  folder = ReplacingFile::CurrentFolder();
  mayReplace_ = true;
  byteOrderMark_ = false;
}

SystemFile* TextFileOrigin::Open(const char* path) {
  SystemFile* file = OpenFileForReading(path);
  if (file) byteOrderMark_ = SkipByteOrderMark(file);
  return file;
}

bool TextFileOrigin::Close(SystemFile* file) {
  const bool read = !ReadHasFailed(file);
  CloseFile(file);
  return read;
}

void TextFileOrigin::Settle(const char* name, bool readWhole) {
  mayReplace_ = readWhole || NothingNamed(name);
}

bool TextFileOrigin::BeginWriteBack(ReplacingFile& file, const char* name) const {
  if (!mayReplace_) {
    // Said of the name as a write of it from here would say it.
    const std::string meant = ReplacingFile::NameFrom(folder, name);
    ReportWriteOpen(meant.empty() ? name : meant.c_str(), true, false);
    return false;
  }
  if (!file.BeginFrom(folder, name)) return false;
  if (byteOrderMark_) file.Write(kByteOrderMark, kByteOrderMarkSize);
  return true;
}
