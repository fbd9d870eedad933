// Feeds arbitrary bytes to the INI reader as a file, then saves what it
// read and reads that again: a saved document must read back the same.

#include <cstdint>
#include <cstring>
#include <string>

#include "core/ini_document.h"
#include "tests/fuzz/fuzz_folder.h"

namespace {

std::string inputPath;
std::string savedPath;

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
  inputPath = FuzzFolder() + "/input.ini";
  savedPath = FuzzFolder() + "/saved.ini";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteFuzzFile(inputPath, data, size);
  IniDocument read;
  read.Load(inputPath.c_str());
  for (const IniSection* section : read.sections) {
    for (const IniPair& pair : section->pairs) {
      read.GetValue(section->name.GetText(), pair.key.GetText());
    }
  }
  read.name = savedPath.c_str();
  read.dirty = 1;
  read.Save();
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
