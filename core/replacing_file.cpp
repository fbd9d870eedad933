#include "core/replacing_file.h"

#include "core/system_files.h"

bool ReplacingFile::Begin(const char* name) {
  Abandon();
  if (!name || !*name) return false;
  target_ = name;
  sibling_ = target_ + ".qnew";
  failed_ = false;
  file_ = CreateFileAnew(sibling_.c_str());
  return file_ != nullptr;
}

bool ReplacingFile::Write(const void* bytes, uint32_t count) {
  const bool written = file_ && WriteToFile(file_, bytes, count) == count;
  if (!written) failed_ = true;
  return written;
}

bool ReplacingFile::Commit() {
  if (!file_) return false;
  CloseFile(file_);
  file_ = nullptr;
  if (!failed_ && ReplaceFileWith(target_.c_str(), sibling_.c_str())) return true;
  DeleteFileByName(sibling_.c_str());
  return false;
}

void ReplacingFile::Abandon() {
  if (!file_) return;
  CloseFile(file_);
  file_ = nullptr;
  DeleteFileByName(sibling_.c_str());
}
