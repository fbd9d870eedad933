// Feeds arbitrary bytes to the INI reader as a file, then saves what it
// read and reads that again: a saved document must read back the same.
// Then edits chosen by the bytes must leave every look-up and the lists'
// order as a walk from the start of plain lists gives them. The
// document is named from its folder, and the program may change folder
// between the read and the save: the save lands where the name was meant,
// and the file of that name in the other folder stays as it was. A file
// that starts with a UTF-16 byte order mark is not read: its document is
// empty and is never saved.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file_system_commands.h"
#include "core/ascii_case.h"
#include "core/ini_document.h"
#include "tests/core/ini_walk_model.h"
#include "tests/fuzz/fuzz_folder.h"

namespace {

constexpr const char* kInputName = "input.ini";
constexpr const char* kSavedName = "saved.ini";
constexpr const char* kOtherFolderFile = "[other]\r\nfolder=own\r\n";
std::string inputPath;
std::string savedPath;
std::string otherFolderPath;

std::string Upper(std::string text) {
  for (char& c : text) c = AsciiUpper(c);
  return text;
}

bool SameText(const BasicString& a, const BasicString& b) {
  return std::strcmp(a.GetText(), b.GetText()) == 0;
}

bool SameDocument(const IniDocument& a, const IniDocument& b) {
  if (a.sections.count != b.sections.count) return false;
  for (int32_t s = 0; s < a.sections.count; ++s) {
    const IniSection& x = *a.sections[s];
    const IniSection& y = *b.sections[s];
    if (!SameText(x.name, y.name) || x.pairs.count != y.pairs.count) return false;
    for (int32_t p = 0; p < x.pairs.count; ++p) {
      if (!SameText(x.pairs[p].key, y.pairs[p].key) || !SameText(x.pairs[p].value, y.pairs[p].value)) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeFuzzFolder();
  std::filesystem::create_directory(FuzzFolder() + "/data");
  std::filesystem::current_path(FuzzFolder());
  inputPath = FuzzFolder() + "/" + kInputName;
  savedPath = FuzzFolder() + "/" + kSavedName;
  otherFolderPath = FuzzFolder() + "/data/" + kSavedName;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteFuzzFile(inputPath, data, size);
  const std::string other = kOtherFolderFile;
  WriteFuzzFile(otherFolderPath, reinterpret_cast<const uint8_t*>(other.data()), other.size());
  IniDocument read;
  read.Load(kInputName);
  const bool utf16 = size >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) ||
                                   (data[0] == 0xFE && data[1] == 0xFF));
  if (utf16 && read.sections.count != 0) std::abort();
  for (const IniSection* section : read.sections) {
    for (const IniPair& pair : section->pairs) {
      read.GetValue(section->name.GetText(), pair.key.GetText());
    }
  }
  // Saved under another name of the folder it was read in, from there or
  // from the folder below, as the input says.
  read.name = kSavedName;
  read.dirty = 1;
  const bool below = size > 0 && (data[size - 1] & 1) != 0;
  std::filesystem::remove(savedPath);  // none left from the input before
  if (below && CHANGEDIR("data") != 1) std::abort();
  read.Save();
  if (below && CHANGEDIR("..") != 1) std::abort();
  if (!FuzzFileHolds(otherFolderPath, kOtherFolderFile)) std::abort();
  if (utf16 && std::filesystem::exists(savedPath)) std::abort();
  IniDocument again;
  again.Load(savedPath.c_str());
  if (!SameDocument(read, again)) std::abort();

  // Changes on what was read, as INIWRITE makes them, chosen by the input's
  // bytes among its own names (in either letter case) and a few others:
  // every look-up and the lists' order stay what a walk from the start of
  // the lists gives.
  IniWalkModel walk = IniWalkModel::Of(read);
  std::vector<std::string> names = {"", "fuzz", "FUZZ"};
  for (const IniWalkModel::Section& section : walk.sections) {
    names.push_back(section.name);
    for (const auto& pair : section.pairs) names.push_back(pair.first);
  }
  for (size_t i = 0; i + 3 <= size && i < 3 * 64; i += 3) {
    std::string section = names[data[i] % names.size()];
    std::string key = names[data[i + 1] % names.size()];
    if (data[i] & 0x80) section = Upper(section);
    if (data[i + 1] & 0x80) key = Upper(key);
    const char* value = (data[i + 2] & 1) != 0 ? "" : "v";
    read.Write(section.c_str(), key.c_str(), value);
    walk.Write(section, key, value);
    if (walk.Value(section, key) != read.GetValue(section.c_str(), key.c_str()).GetText()) std::abort();
  }
  if (!walk.FirstDifference(read, {"", "fuzz"}).empty() || !walk.Matches(read)) std::abort();
  return 0;
}
