#pragma once
// Writes a file anew without putting the old one at risk: the new contents
// go to a sibling file, which replaces the old file in one step only once
// it has been written completely.

#include <string>

struct SystemFile;

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ~ReplacingFile() { Abandon(); }

  // Creates the sibling file for name; false when it cannot be created.
  bool Begin(const char* name);
  // The file being written, null before Begin.
  SystemFile* File() const { return file_; }
  bool IsOpen() const { return file_ != nullptr; }
  // Writes all the bytes, or records that the new file is incomplete.
  bool Write(const void* bytes, uint32_t count);
  // Closes the sibling and lets it replace the old file, unless a write
  // failed; then the old file stays and the sibling is deleted.
  bool Commit();
  // Closes and deletes the sibling; the old file stays.
  void Abandon();

 private:
  SystemFile* file_ = nullptr;
  std::string target_;
  std::string sibling_;
  bool failed_ = false;
};
