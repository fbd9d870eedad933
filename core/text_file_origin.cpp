/*
 * Keeps what a write-back of a text file needs from its read: the folder current at Start, whether
 * a UTF-8 mark began the file, and a claim on what may be replaced. The calls run in order: Start,
 * Open and Close around the read, Settle once the read has ended, then BeginWriteBack and
 * CommitWriteBack. Settle narrows the claim when the file was not read whole. A successful commit
 * widens it back to kFile.
 */
#include "core/text_file_origin.h"

#include <cstdint>
#include <cstring>

#include "core/replacing_file.h"
#include "core/system_files.h"

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr uint32_t kByteOrderMarkSize = 3;

enum class Mark { kNone, kUtf8, kUtf16 };

// Checking size first keeps a file shorter than the mark from being compared past the bytes
// actually read.
bool StartsWith(const char* bytes, uint32_t size, const char* mark, uint32_t markSize) {
  return size >= markSize && std::memcmp(bytes, mark, markSize) == 0;
}

// The mark the file starts with; a file without one is read from its start.
Mark ReadByteOrderMark(SystemFile* file) {
  char start[kByteOrderMarkSize];
  const uint32_t got = ReadFromFile(file, start, kByteOrderMarkSize);
  if (StartsWith(start, got, kByteOrderMark, kByteOrderMarkSize)) return Mark::kUtf8;
  // Either byte order.
  if (StartsWith(start, got, "\xFF\xFE", 2) || StartsWith(start, got, "\xFE\xFF", 2)) {
    return Mark::kUtf16;
  }
  // Rewinds so that unmarked text is read from byte 0. An empty file read nothing, so its position
  // has not moved.
  if (got > 0) SeekFile(file, 0, SeekFrom::kStart);
  return Mark::kNone;
}

}  // namespace

void TextFileOrigin::Start() {
  folder = ReplacingFile::CurrentFolder();
  claim_ = Claim::kFile;
  byteOrderMark_ = false;
}

SystemFile* TextFileOrigin::Open(const char* path) {
  SystemFile* file = OpenFileForReading(path);
  if (!file) return nullptr;
  const Mark mark = ReadByteOrderMark(file);
  if (mark == Mark::kUtf16) {
    CloseFile(file);
    return nullptr;
  }
  // Remembered so that BeginWriteBack writes the same mark back first.
  byteOrderMark_ = mark == Mark::kUtf8;
  return file;
}

bool TextFileOrigin::Close(SystemFile* file) {
  const bool read = !ReadHasFailed(file);
  CloseFile(file);
  return read;
}

void TextFileOrigin::Settle(const char* name, bool readWhole) {
  if (readWhole) {
    claim_ = Claim::kFile;
  } else {
    // A read that was not whole lets the write-back only create the name (kNoFile) or never write
    // it at all (kNothing).
    claim_ = NothingNamed(name) ? Claim::kNoFile : Claim::kNothing;
  }
}

bool TextFileOrigin::BeginWriteBack(ReplacingFile& file, const char* name) const {
  if (claim_ == Claim::kNothing) {
    // Said of the name as a write of it from here would say it.
    const std::string meant = ReplacingFile::NameFrom(folder, name);
    // Falls back to the bare name when NameFrom gives an empty string, for example when folder
    // could not be told.
    ReportWriteOpen(meant.empty() ? name : meant.c_str(), true, false);
    return false;
  }
  const ReplacingFile::Over over =
      claim_ == Claim::kNoFile ? ReplacingFile::Over::kNothing : ReplacingFile::Over::kAnyFile;
  if (!file.BeginFrom(folder, name, over)) return false;
  if (byteOrderMark_) file.Write(kByteOrderMark, kByteOrderMarkSize);
  return true;
}

bool TextFileOrigin::CommitWriteBack(ReplacingFile& file) {
  if (!file.Commit()) return false;
  // The committed file is now the write-back's own, so later write-backs may replace it.
  claim_ = Claim::kFile;
  return true;
}
