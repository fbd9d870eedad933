#include "core/replacing_file.h"

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "core/runtime_error.h"
#include "core/system_files.h"
#include "core/temp_folder.h"

namespace {

constexpr std::string_view kSiblingSuffix = ".quorral-new";
constexpr size_t kSiblingExtra = 1 + kSiblingSuffix.size();  // the leading '.' and the suffix
// The longest name of one folder entry, on the card and on the desktop's disks.
constexpr size_t kNameLimit = 255;
constexpr size_t kDigestDigits = 16;
constexpr size_t kFolderTextSize = 4096;
constexpr uint32_t kCopyBlock = 4096;

uint64_t Digest(const std::string& text) {
  uint64_t sum = 0xCBF29CE484222325ull;  // 64-bit FNV-1a
  for (const char c : text) sum = (sum ^ static_cast<uint8_t>(c)) * 0x100000001B3ull;
  return sum;
}

std::string Hexadecimal(uint64_t value) {
  std::string text(kDigestDigits, '0');
  for (size_t i = kDigestDigits; i-- > 0; value >>= 4) text[i] = "0123456789abcdef"[value & 15];
  return text;
}

// A name too long to take the sibling's additions keeps its first bytes and
// a digest of the whole, so long names alike in their first bytes still
// get siblings of their own.
std::string ShortenedForSibling(const std::string& base) {
  if (base.size() + kSiblingExtra <= kNameLimit) return base;
  size_t keep = kNameLimit - kSiblingExtra - 1 - kDigestDigits;
  // Not inside a UTF-8 character: some file systems refuse such a name.
  while (keep > 0 && (static_cast<uint8_t>(base[keep]) & 0xC0) == 0x80) --keep;
  return base.substr(0, keep) + "~" + Hexadecimal(Digest(base));
}

// A whole name, by the program's own rule: on the handheld only '/' starts one.
bool IsAbsolute(const std::string& name) { return !name.empty() && IsFolderSeparator(name[0]); }

}  // namespace

ReplacingFile* ReplacingFile::holding_ = nullptr;

std::string ReplacingFile::SiblingName(const char* name) {
  const std::string target = name ? name : "";
  size_t start = target.size();
  while (start > 0 && !IsFolderSeparator(target[start - 1])) --start;
  return target.substr(0, start) + "." + ShortenedForSibling(target.substr(start)) +
         std::string(kSiblingSuffix);
}

bool ReplacingFile::IsSiblingName(const char* entryName) {
  const std::string_view name = entryName ? entryName : "";
  return name.size() > kSiblingExtra && name[0] == '.' && name.ends_with(kSiblingSuffix);
}

bool ReplacingFile::Begin(const char* name, Over over) {
  Abandon();
  if (!name || !*name) return false;
  // A name of the current folder lands there after a change of folder only
  // when the folder is known and the file and its sibling can be named
  // whole from anywhere; any other write is refused before anything is
  // touched.
  folder_ = CurrentFolder();
  if ((folder_.empty() && !IsAbsolute(name)) || !FitsWhole(name)) {
    ReportWriteOpen(name, true, false);
    return false;
  }
  targetName_ = name;
  siblingName_ = SiblingName(name);
  aside_ = false;
  failed_ = false;
  createdTarget_ = false;
  target_ = OpenFileToReplace(name);
  // A file the user may write but not read is written as any other.
  if (!target_) target_ = OpenWriteOnlyFile(name);
  const bool existed = target_ != nullptr;
  if (over == Over::kNothing) {
    // Made only where nothing is: a file that came since is not this write's.
    CloseFile(target_);
    target_ = !existed && NothingNamed(name) ? CreateNewFile(name) : nullptr;
    createdTarget_ = target_ != nullptr;
  } else if (!target_) {
    // Made where nothing is, never through a link put there since the look.
    target_ = CreateNewFile(name);
    createdTarget_ = target_ != nullptr;
  }
  if (target_ && HeldByAnother()) {
    // Only an empty file this call made would go; the other writer's stays.
    createdTarget_ = false;
    CloseFile(target_);
    target_ = nullptr;
  }
  // A file the running user may not write (a read-only one, for every
  // user) is not replaced either, though the folder would let it go.
  if (target_ && existed && !MayWriteFile(name, target_)) {
    CloseFile(target_);
    target_ = nullptr;
  }
  if (target_ && existed && !RenameKeepsFile(target_) && KeptFromWritingInPlace()) {
    CloseFile(target_);
    target_ = nullptr;
  }
  if (!target_) {
    ReportWriteOpen(name, existed, false);
    return false;
  }
  next_ = holding_;
  holding_ = this;
  // Whoever else writes this file holds it first, so a sibling found now
  // was left behind.
  DeleteFileByName(siblingName_.c_str());
  PassStep(Step::kHeld, name, siblingName_.c_str());
  // Made where nothing is and open to no one else until it is whole; only
  // then does it take the old file's access (Commit).
  file_ = CreatePrivateNewFile(siblingName_.c_str());
  // A folder that takes no new file (one the user may not write) still lets
  // the file itself be written, as a shell's '>' writes it.
  if (!file_ && existed && (errno == EACCES || errno == EPERM)) BeginAside();
  if (file_) PassStep(Step::kMade, name, siblingName_.c_str());
  ReportWriteOpen(name, existed, file_ != nullptr);
  if (file_) return true;
  Release(false);
  return false;
}

void ReplacingFile::BeginAside() {
  if (KeptFromWritingInPlace()) return;
  // In the user's private temporary folder, under a name of this file's own.
  const std::string folder = PrivateTemporaryFolder();
  if (folder.empty()) return;
  const std::string aside =
      folder + "." + Hexadecimal(Digest(Anchored(targetName_))) + std::string(kSiblingSuffix);
  DeleteFileByName(aside.c_str());
  file_ = CreatePrivateNewFile(aside.c_str());
  if (!file_) return;
  siblingName_ = aside;
  aside_ = true;
}

bool ReplacingFile::RenameOver(const std::string& target, const std::string& sibling) {
  // The old file's access as it is now, a change since Begin included.
  FileAccess access;
  return GetFileAccess(target_, &access) && GiveFileAccess(file_, access) &&
         ReplaceFileWith(target.c_str(), sibling.c_str());
}

bool ReplacingFile::WriteInPlace(const std::string& target) {
  // The file itself takes the new contents, which are whole beside it
  // first; room for them is taken before the first old byte is covered.
  if (KeptFromWritingInPlace()) return false;
  SystemFile* in = OpenHeldFileForWriting(target.c_str(), target_);
  if (!in) return false;
  const int64_t length = FileLength(file_);
  bool written = length >= 0 && ReserveFileRoom(in, length) && SeekFile(file_, 0, SeekFrom::kStart);
  char block[kCopyBlock];
  for (int64_t left = length; written && left > 0;) {
    const uint32_t n = left < kCopyBlock ? static_cast<uint32_t>(left) : kCopyBlock;
    written = ReadFromFile(file_, block, n) == n && WriteToFile(in, block, n) == n;
    left -= n;
  }
  written = written && SetFileLength(in, length);
  return CloseFile(in) && written;
}

bool ReplacingFile::BeginFrom(const std::string& folder, const char* name, Over over) {
  const std::string meant = NameFrom(folder, name ? name : "");
  if (meant.empty() && name && *name) {
    Abandon();
    ReportWriteOpen(name, true, false);
    return false;
  }
  return Begin(meant.c_str(), over);
}

bool ReplacingFile::Write(const void* bytes, uint32_t count) {
  const bool written = file_ && WriteToFile(file_, bytes, count) == count;
  if (!written) failed_ = true;
  return written;
}

bool ReplacingFile::Commit() {
  if (!file_) return false;
  PassStep(Step::kWhole, targetName_.c_str(), siblingName_.c_str());
  const std::string target = Anchored(targetName_);
  const std::string sibling = Anchored(siblingName_);
  bool renamed = false;
  bool replaced = false;
  // Nothing is put in place unless the new contents were all stored, and a
  // second look finds the name still naming the file held, which its owner
  // may still write (a file made read-only meanwhile stays).
  if (!failed_ && FlushFile(file_) && MayWriteFile(target.c_str(), target_)) {
    // A rename would give the file away from its owner or group, drop its
    // access control list or split it from its other names, and a folder
    // may refuse it: the file itself is written then, as editors do.
    renamed = !aside_ && RenameKeepsFile(target_) && RenameOver(target, sibling);
    replaced = renamed || WriteInPlace(target);
  }
  // The new file was stored before: its close loses nothing.
  CloseFile(file_);
  file_ = nullptr;
  if (replaced) createdTarget_ = false;
  Release(!renamed);
  if (!replaced) ReportWriteOpen(targetName_.c_str(), true, false);
  return replaced;
}

void ReplacingFile::Abandon() {
  if (!file_) return;
  CloseFile(file_);
  file_ = nullptr;
  Release(true);
}

void ReplacingFile::Release(bool deleteSibling) {
  if (deleteSibling) DeleteFileByName(Anchored(siblingName_).c_str());
  // An empty file made only to be held goes again, while its name is still
  // that file (not a link the write went through, nor another's file).
  const std::string target = Anchored(targetName_);
  const bool made = createdTarget_ && NameReachesFile(target.c_str(), target_);
  CloseFile(target_);
  target_ = nullptr;
  if (made) DeleteFileByName(target.c_str());
  createdTarget_ = false;
  Unlink();
}

bool ReplacingFile::KeptFromWritingInPlace() const {
  if (HeldAlone(target_)) return false;
  SetRuntimeError(kErrorFile);
  return true;
}

std::string ReplacingFile::Anchored(const std::string& name) const {
  return NameFrom(folder_, name);
}

std::string ReplacingFile::CurrentFolder() {
  char folder[kFolderTextSize];
  return GetWorkingFolder(folder, sizeof folder) ? folder : "";
}

std::string ReplacingFile::NameFrom(const std::string& folder, const std::string& name) {
  if (name.empty() || IsAbsolute(name)) return name;
  // A name of a folder that could not be told names no file from here.
  if (folder.empty()) return std::string();
  if (folder == CurrentFolder()) return name;
  return folder + (folder.back() == '/' ? "" : "/") + name;
}

bool ReplacingFile::FitsWhole(const char* name) {
  const std::string given = name ? name : "";
  // A long name's sibling may be the shorter of the two.
  const size_t longer = std::max(given.size(), SiblingName(given.c_str()).size());
  const size_t limit = LongestWholeName();
  if (IsAbsolute(given)) return longer <= limit;
  const std::string folder = CurrentFolder();
  if (folder.empty()) return true;
  const size_t separator = folder.back() == '/' ? 0 : 1;
  return folder.size() + separator + longer <= limit;
}

bool ReplacingFile::HeldByAnother() const {
  for (const ReplacingFile* other = holding_; other; other = other->next_) {
    if (other != this && SameFile(other->target_, target_)) return true;
  }
  return false;
}

void ReplacingFile::Unlink() {
  for (ReplacingFile** link = &holding_; *link; link = &(*link)->next_) {
    if (*link == this) {
      *link = next_;
      break;
    }
  }
  next_ = nullptr;
}
