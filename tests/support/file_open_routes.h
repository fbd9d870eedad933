#pragma once
// The ways the engine opens a file by name, each run to its end (a write
// written back), for the tests that put something other than a file under
// the name: what each answers, and what it answers when the name opens no
// file.

#include <functional>
#include <string>
#include <vector>

#include "core/file_channel.h"
#include "core/ini_document.h"
#include "core/line_file_cache.h"

struct FileOpenRoute {
  const char* what;
  std::function<std::string(const char* name)> run;
  const char* refused;  // its answer for a name that opens no file
};

// FILEOPEN's answer, the channel closed again.
inline std::string OpenedAndClosed(const char* name, double mode) {
  const double opened = FILEOPEN(0, name, mode);
  FILECLOSE(0);
  return std::to_string(opened);
}

inline std::vector<FileOpenRoute> FileOpenRoutes() {
  return {
      {"FILEOPEN for reading", [](const char* name) { return OpenedAndClosed(name, 1); }, "0.000000"},
      {"FILEOPEN for writing", [](const char* name) { return OpenedAndClosed(name, 0); }, "0.000000"},
      {"line file",
       [](const char* name) {
         const std::string line = LINEFILEREAD(name, 0).GetText();
         LINEFILEWRITE(name, 0, "changed");
         lineFileCache.Select(nullptr);
         return line;
       },
       "NO_FILE"},
      {"INI document",
       [](const char* name) {
         INISELECT(name);
         const std::string sections = std::to_string(currentIni.sections.count);
         INIWRITE("s", "k", "changed");
         INISELECT("");
         return sections;
       },
       "0"},
  };
}
