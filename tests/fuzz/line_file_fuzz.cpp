// Feeds arbitrary bytes to the line reader and to the line files as a file:
// every line read, one written back, and the file read again. The file is
// named from its folder, and the program may change folder between the
// write and the write-back: the file of that name in the other folder is
// its own, read as itself and never written. A file that starts with a
// UTF-16 byte order mark is one the line files do not read: it answers
// "NO_FILE" and is never written.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file_system_commands.h"
#include "core/line_file_cache.h"
#include "core/system_files.h"
#include "core/text_line_reader.h"
#include "tests/fuzz/fuzz_folder.h"

namespace {

constexpr const char* kName = "input.txt";
// The file of the same name in the folder "data" below the input's.
constexpr const char* kOtherFolderFile = "other folder's own\r\n";
std::string inputPath;
std::string otherFolderPath;
std::string otherPath;

// Reads the whole file in lines of at most maxLength bytes: the lines take
// every byte of the file, and one more when its last line has no LF.
void ReadAllLines(size_t size, uint32_t maxLength, bool endsInLf) {
  SystemFile* file = OpenFileForReading(inputPath.c_str());
  if (!file) std::abort();
  std::vector<char> line(maxLength + 1);
  uint64_t total = 0;
  uint32_t consumed = 0;
  while (ReadTextLine(file, line.data(), maxLength, &consumed)) {
    if (consumed == 0 || std::strlen(line.data()) > maxLength) std::abort();
    total += consumed;
  }
  CloseFile(file);
  const uint64_t expected = size + (size > 0 && !endsInLf ? 1 : 0);
  // A cut line ends exactly at the limit; the file's end then adds nothing.
  if (total != expected && total != size) std::abort();
}

// A folder change between the write and the write-back, by the input:
// none; into "data", reading that folder's file of the name, and back; or
// into "data" for the switch to another file, and back.
void ChangeFolderAndSwitch(uint8_t how) {
  const BasicString other(otherPath.c_str());
  switch (how % 3) {
    case 0:
      LINEFILEREAD(other, 0);
      break;
    case 1:
      if (CHANGEDIR("data") != 1) std::abort();
      if (std::strcmp(LINEFILEREAD(kName, 0).GetText(), "other folder's own") != 0) std::abort();
      if (CHANGEDIR("..") != 1) std::abort();
      break;
    default:
      if (CHANGEDIR("data") != 1) std::abort();
      LINEFILEREAD(other, 0);
      if (CHANGEDIR("..") != 1) std::abort();
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeFuzzFolder();
  const std::string data = FuzzFolder() + "/data";
  std::filesystem::create_directory(data);
  std::filesystem::current_path(FuzzFolder());
  inputPath = FuzzFolder() + "/" + kName;
  otherFolderPath = data + "/" + kName;
  otherPath = FuzzFolder() + "/other.txt";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteFuzzFile(inputPath, data, size);
  const uint32_t maxLength = size > 0 ? 1 + data[0] % 200 : 1;
  ReadAllLines(size, maxLength, size > 0 && data[size - 1] == '\n');

  const std::string otherFolderFile = kOtherFolderFile;
  WriteFuzzFile(otherFolderPath, reinterpret_cast<const uint8_t*>(otherFolderFile.data()),
                otherFolderFile.size());
  const BasicString name(kName);
  std::vector<std::string> lines;
  for (int n = -1; n <= kLineFileLines; ++n) {
    const BasicString text = LINEFILEREAD(name, n);
    if (text.Length() >= kLineSlotSize) std::abort();
    lines.push_back(text.GetText());
  }
  LINEFILEREADNUMBER(name, size % kLineFileLines);
  // A line written, the cache switched (writing it back), read again: the
  // other lines read as they did.
  const int changed = size > 1 ? data[1] : 0;
  LINEFILEWRITE(name, changed, BasicString("written"));
  ChangeFolderAndSwitch(size > 2 ? data[2] : 0);
  if (!FuzzFileHolds(otherFolderPath, kOtherFolderFile)) std::abort();
  const bool utf16 = size >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) ||
                                   (data[0] == 0xFE && data[1] == 0xFF));
  if (utf16) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    if (lines[1] != "NO_FILE" || !FuzzFileHolds(inputPath, input) ||
        std::strcmp(LINEFILEREAD(name, 0).GetText(), "NO_FILE") != 0) {
      std::abort();
    }
    lineFileCache.Select(nullptr);
    return 0;
  }
  for (int n = 0; n < kLineFileLines; ++n) {
    const BasicString text = LINEFILEREAD(name, n);
    if (n == changed) {
      if (std::strcmp(text.GetText(), "written") != 0) std::abort();
    } else if (n < changed && lines[static_cast<size_t>(n) + 1] != text.GetText()) {
      std::abort();
    }
  }
  lineFileCache.Select(nullptr);
  return 0;
}
