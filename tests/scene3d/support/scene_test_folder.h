#pragma once
// The 3D tests' fixture: a scratch folder of the test's own (the error log
// in its temporary folder) and the lines the error log received.

#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

class SceneTestFolder : public ScratchFolder {
 protected:
  // The error log's entries, CR LF removed.
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    const std::string log = ErrorLog();
    size_t start = 0;
    for (size_t end; (end = log.find("\r\n", start)) != std::string::npos; start = end + 2) {
      lines.push_back(log.substr(start, end - start));
    }
    return lines;
  }

  void ClearLog() const { std::remove((TempFolder() + "ErrorLog.txt").c_str()); }

  std::string Path(const std::string& name) const { return WorkFolder() + name; }
};
