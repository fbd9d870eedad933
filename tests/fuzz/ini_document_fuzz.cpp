// Feeds arbitrary bytes to the INI reader as a file, then saves what it
// read and reads that again: a saved document must read back the same. The
// document is named from its folder, and the program may change folder
// between the read and the save: the save lands where the name was meant,
// and the file of that name in the other folder stays as it was.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/file_system_commands.h"
#include "core/ini_document.h"
#include "tests/fuzz/fuzz_folder.h"

namespace {

constexpr const char* kInputName = "input.ini";
constexpr const char* kSavedName = "saved.ini";
constexpr const char* kOtherFolderFile = "[other]\r\nfolder=own\r\n";
std::string inputPath;
std::string savedPath;
std::string otherFolderPath;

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
  if (below && CHANGEDIR("data") != 1) std::abort();
  read.Save();
  if (below && CHANGEDIR("..") != 1) std::abort();
  if (!FuzzFileHolds(otherFolderPath, kOtherFolderFile)) std::abort();
  IniDocument again;
  again.Load(savedPath.c_str());
  if (!SameDocument(read, again)) std::abort();

  // Changes on what was read: a value replaced, an entry added, a section
  // removed, as INIWRITE makes them.
  if (read.sections.count > 0) {
    const std::string first = read.sections[0]->name.GetText();
    read.Write(first.c_str(), "fuzz", "1");
    if (read.sections[0]->pairs.count > 0) {
      const std::string key = read.sections[0]->pairs[0].key.GetText();
      read.Write(first.c_str(), key.c_str(), "");
    }
    read.Write(first.c_str(), "", "");
  }
  return 0;
}
