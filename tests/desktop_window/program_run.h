#pragma once
// Running the program `quorral` from a test: shell commands read back, and
// a temporary folder that holds the error log of an earlier run, which the
// program must replace.

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/test_folder.h"

// Runs a shell command; answers what it wrote, its exit status in `status`.
inline std::string RunCommand(const std::string& command, int* status = nullptr) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  const int ended = pclose(pipe);
  if (status) *status = ended;
  return output;
}

inline void LeaveEarlierErrorLog(const TestFolder& folder) {
  std::ofstream(folder.Path() + "/ErrorLog.txt") << "old\r\n";
}

inline bool EarlierErrorLogIsGone(const TestFolder& folder) {
  return folder.ReadFile("ErrorLog.txt").find("old") == std::string::npos;
}
