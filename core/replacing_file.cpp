#include "core/replacing_file.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <vector>

#include "core/runtime_error.h"
#include "core/system_files.h"
#include "core/temp_folder.h"

namespace {

constexpr std::string_view kSiblingSuffix = ".quorral-new";
// Before the name's own bytes a '.', after them a '.', the drawn characters
// and the suffix.
constexpr size_t kSiblingExtra = 2 + ReplacingFile::kDrawnCharacters + kSiblingSuffix.size();
// What a name of the form of a new file's takes besides the name's own
// bytes: a leading '.' and the suffix, as new files were named before
// their names were drawn too.
constexpr size_t kSiblingFormExtra = 1 + kSiblingSuffix.size();
constexpr std::string_view kDrawnAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// A name another user took is drawn again; so many are never all taken but
// by a system that refuses every new file.
constexpr int kDrawAttempts = 100;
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

// Where the last component of a name starts.
size_t LeafStart(const std::string& name) {
  size_t start = name.size();
  while (start > 0 && !IsFolderSeparator(name[start - 1])) --start;
  return start;
}

// A new file of name's, but for its drawn characters and the suffix.
std::string NewFileStem(const std::string& name) {
  const size_t start = LeafStart(name);
  return name.substr(0, start) + "." + ShortenedForSibling(name.substr(start)) + ".";
}

}  // namespace

ReplacingFile* ReplacingFile::holding_ = nullptr;

std::string ReplacingFile::NewFileName(const char* name, const std::string& drawn) {
  return NewFileStem(name ? name : "") + drawn + std::string(kSiblingSuffix);
}

bool ReplacingFile::IsNewFileOf(const char* entryName, const char* leaf) {
  const std::string_view entry = entryName ? entryName : "";
  const std::string stem = NewFileStem(leaf ? leaf : "");
  if (entry.size() != stem.size() + kDrawnCharacters + kSiblingSuffix.size() ||
      !entry.starts_with(stem) || !entry.ends_with(kSiblingSuffix)) {
    return false;
  }
  const std::string_view drawn = entry.substr(stem.size(), kDrawnCharacters);
  return drawn.find_first_not_of(kDrawnAlphabet) == std::string_view::npos;
}

bool ReplacingFile::IsSiblingName(const char* entryName) {
  const std::string_view name = entryName ? entryName : "";
  return name.size() > kSiblingFormExtra && name[0] == '.' && name.ends_with(kSiblingSuffix);
}

std::string ReplacingFile::UnforeseenCharacters() {
  std::string drawn;
  uint8_t bytes[16];
  while (drawn.size() < kDrawnCharacters) {
    if (!ReadUnforeseenBytes(bytes, sizeof bytes)) return std::string();
    for (const uint8_t byte : bytes) {
      // Only bytes below a whole multiple of the alphabet: each character
      // as likely as any other.
      const size_t kinds = kDrawnAlphabet.size();
      if (byte < 256 / kinds * kinds && drawn.size() < kDrawnCharacters) {
        drawn += kDrawnAlphabet[byte % kinds];
      }
    }
  }
  return drawn;
}

bool ReplacingFile::MakeNewFile(const std::string& beside) {
  for (int attempt = 0; attempt < kDrawAttempts; ++attempt) {
    const std::string drawn = draw_ ? draw_() : UnforeseenCharacters();
    if (drawn.size() != kDrawnCharacters) return false;
    const std::string name = NewFileName(beside.c_str(), drawn);
    // Made where nothing is and open to no one else until it is whole; only
    // then does it take the old file's access (Commit).
    file_ = CreatePrivateNewFile(name.c_str());
    if (file_) {
      siblingName_ = name;
      newFileRecord_.Record(name.c_str(), file_);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

void ReplacingFile::RemoveLeftNewFiles(const std::string& folder, const std::string& leaf) {
  struct Found {
    const std::string& leaf;
    std::vector<std::string> names;
  } found{leaf, {}};
  ListFolder(folder.empty() ? "." : folder.c_str(), [](const char* entry, bool isFolder, void* context) {
    Found& f = *static_cast<Found*>(context);
    if (!isFolder && IsNewFileOf(entry, f.leaf.c_str())) f.names.push_back(entry);
  }, &found);
  for (const std::string& name : found.names) RemoveLeftFile((folder + name).c_str());
}

bool ReplacingFile::Begin(const char* name, Over over) {
  Abandon();
  if (!name || !*name) return false;
  // A name of the current folder lands there after a change of folder only
  // when the folder is known and the file and its new file can be named
  // whole from anywhere; any other write is refused before anything is
  // touched.
  folder_ = CurrentFolder();
  if ((folder_.empty() && !IsAbsolute(name)) || !FitsWhole(name)) {
    ReportWriteOpen(name, true, false);
    return false;
  }
  targetName_ = name;
  siblingName_.clear();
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
  if (createdTarget_) targetRecord_.Record(name, target_);
  // Whoever else of the user's writes this file holds it first: a new file
  // of the user's own found beside it now was left by a write cut off.
  const std::string given = name;
  RemoveLeftNewFiles(given.substr(0, LeafStart(given)), given.substr(LeafStart(given)));
  PassStep(Step::kHeld, name, "");
  MakeNewFile(name);
  // A folder that takes no new file (one the user may not write) still lets
  // the file itself be written, as a shell's '>' writes it.
  if (!file_ && existed && (errno == EACCES || errno == EPERM)) BeginAside();
  if (file_) PassStep(Step::kMade, name, siblingName_.c_str());
  ReportWriteOpen(name, existed, file_ != nullptr);
  if (file_) return true;
  Release();
  return false;
}

void ReplacingFile::BeginAside() {
  if (KeptFromWritingInPlace()) return;
  // In the user's private temporary folder, under a name of this file's own.
  const std::string folder = PrivateTemporaryFolder();
  if (folder.empty()) return;
  const std::string leaf = Hexadecimal(Digest(Anchored(targetName_)));
  RemoveLeftNewFiles(folder, leaf);
  if (MakeNewFile(folder + leaf)) aside_ = true;
}

Placing ReplacingFile::RenameOver(const std::string& target, const std::string& newFile) {
  // The old file's access as it is now, a change since Begin included, and
  // the user's extended attributes it has.
  FileAccess access;
  if (!GetFileAccess(target_, &access) || !GiveFileAccess(file_, access) ||
      !CopyUserAttributes(target_, file_)) {
    return Placing::kRefused;
  }
  PassStep(Step::kPutting, targetName_.c_str(), siblingName_.c_str());
  return PutMadeFileInPlace(target.c_str(), newFile.c_str(), file_);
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
  bool begun = false;
  for (int64_t left = length; written && left > 0;) {
    const uint32_t n = left < kCopyBlock ? static_cast<uint32_t>(left) : kCopyBlock;
    written = ReadFromFile(file_, block, n) == n && WriteToFile(in, block, n) == n;
    left -= n;
    if (!begun) PassStep(Step::kPutting, targetName_.c_str(), siblingName_.c_str());
    begun = true;
  }
  if (written && !begun) PassStep(Step::kPutting, targetName_.c_str(), siblingName_.c_str());
  written = written && SetFileLength(in, length);
  return CloseFile(in) && written;
}

bool ReplacingFile::PutInPlace(const std::string& target, const std::string& newFile) {
  // A rename would give the file away from its owner or group, drop its
  // access control list or split it from its other names, and a folder may
  // refuse it: the file itself is written then, as editors do. A new file
  // taken away from under its name is put nowhere.
  const Placing placed = !aside_ && RenameKeepsFile(target_) ? RenameOver(target, newFile)
                                                             : Placing::kRefused;
  renamed_ = placed == Placing::kPut;
  return renamed_ || (placed == Placing::kRefused && WriteInPlace(target));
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
  // From here on an end at once waits for the write to be put in place.
  const PuttingInPlace putting;
  const std::string target = Anchored(targetName_);
  const std::string newFile = Anchored(siblingName_);
  renamed_ = false;
  // Nothing is put in place unless the new contents were all stored, and a
  // second look finds the name still naming the file held, which its owner
  // may still write (a file made read-only meanwhile stays).
  const bool replaced = !failed_ && FlushFile(file_) && MayWriteFile(target.c_str(), target_) &&
                        PutInPlace(target, newFile);
  if (replaced) PassStep(Step::kPut, targetName_.c_str(), siblingName_.c_str());
  if (!renamed_) RemoveMadeFile(newFile.c_str(), file_);
  newFileRecord_.Forget();
  // The new file was stored before: its close loses nothing.
  CloseFile(file_);
  file_ = nullptr;
  if (replaced) createdTarget_ = false;
  Release();
  if (!replaced) ReportWriteOpen(targetName_.c_str(), true, false);
  return replaced;
}

void ReplacingFile::Abandon() {
  if (!file_) return;
  RemoveMadeFile(Anchored(siblingName_).c_str(), file_);
  newFileRecord_.Forget();
  CloseFile(file_);
  file_ = nullptr;
  Release();
}

void ReplacingFile::Release() {
  // An empty file made only to be held goes again, while its name is still
  // that file (not a link the write went through, nor another's file).
  if (createdTarget_) RemoveMadeFile(Anchored(targetName_).c_str(), target_);
  targetRecord_.Forget();
  CloseFile(target_);
  target_ = nullptr;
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
  const size_t longer =
      std::max(given.size(), NewFileName(given.c_str(), std::string(kDrawnCharacters, 'X')).size());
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
