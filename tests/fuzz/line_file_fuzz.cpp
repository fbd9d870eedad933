// Feeds arbitrary bytes to the line reader and to the line files as a file:
// every line read, one written back, and the file read again.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/line_file_cache.h"
#include "core/system_files.h"
#include "core/text_line_reader.h"
#include "tests/fuzz/fuzz_folder.h"

namespace {

std::string inputPath;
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeFuzzFolder();
  inputPath = FuzzFolder() + "/input.txt";
  otherPath = FuzzFolder() + "/other.txt";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteFuzzFile(inputPath, data, size);
  const uint32_t maxLength = size > 0 ? 1 + data[0] % 200 : 1;
  ReadAllLines(size, maxLength, size > 0 && data[size - 1] == '\n');

  const BasicString name(inputPath.c_str());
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
  LINEFILEREAD(BasicString(otherPath.c_str()), 0);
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
