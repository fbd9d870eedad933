#include "core/replacing_file.h"

#include "core/system_files.h"

namespace {

constexpr const char* kSiblingSuffix = ".quorral-new";
constexpr size_t kFolderTextSize = 4096;

bool IsAbsolute(const std::string& name) { return name[0] == '/' || name[0] == '\\'; }

}  // namespace

ReplacingFile* ReplacingFile::holding_ = nullptr;

std::string ReplacingFile::SiblingName(const char* name) {
  const std::string target = name ? name : "";
  const size_t slash = target.find_last_of("/\\");
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  return target.substr(0, start) + "." + target.substr(start) + kSiblingSuffix;
}

bool ReplacingFile::Begin(const char* name) {
  Abandon();
  if (!name || !*name) return false;
  targetName_ = name;
  siblingName_ = SiblingName(name);
  char folder[kFolderTextSize];
  folder_ = GetWorkingFolder(folder, sizeof folder) ? folder : "";
  failed_ = false;
  createdTarget_ = false;
  target_ = OpenFileForReading(name);
  const bool existed = target_ != nullptr;
  if (!target_) {
    target_ = OpenOrCreateFile(name);
    if (target_) createdTarget_ = FileLength(target_) == 0;
  }
  if (target_ && HeldByAnother()) {
    // Only an empty file this call made would go; the other writer's stays.
    createdTarget_ = false;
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
  file_ = CreateNewFile(siblingName_.c_str());
  ReportWriteOpen(name, existed, file_ != nullptr);
  if (file_) return true;
  Release(false);
  return false;
}

bool ReplacingFile::Write(const void* bytes, uint32_t count) {
  const bool written = file_ && WriteToFile(file_, bytes, count) == count;
  if (!written) failed_ = true;
  return written;
}

bool ReplacingFile::Commit() {
  if (!file_) return false;
  // A close that cannot store what was written leaves the sibling short.
  if (!CloseFile(file_)) failed_ = true;
  file_ = nullptr;
  const bool replaced =
      !failed_ && ReplaceFileWith(Anchored(targetName_).c_str(), Anchored(siblingName_).c_str());
  if (replaced) createdTarget_ = false;
  Release(!replaced);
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
  CloseFile(target_);
  target_ = nullptr;
  // An empty file made only to be held goes again.
  if (createdTarget_) DeleteFileByName(Anchored(targetName_).c_str());
  createdTarget_ = false;
  Unlink();
}

std::string ReplacingFile::Anchored(const std::string& name) const {
  if (name.empty() || IsAbsolute(name) || folder_.empty()) return name;
  char now[kFolderTextSize];
  if (GetWorkingFolder(now, sizeof now) && folder_ == now) return name;
  return folder_ + (folder_.back() == '/' ? "" : "/") + name;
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
