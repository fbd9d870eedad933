#pragma once
// Test support: a scratch temporary folder (TMPDIR points at it while the
// test runs, so the error log lands there), and a fixture for run-time
// errors that end the program, checked in a child process through the end
// record they leave in the log.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

#include "core/engine_settings.h"
#include "core/runtime_error.h"
#include "tests/support/test_folder.h"

class ScratchTempFolder {
 public:
  ScratchTempFolder() {
    if (folder_.Make("quorral-test", "QUORRAL_TEST_SCRATCH")) folder_.UseAsTemporaryFolder();
  }

  const std::string& Path() const { return folder_.Path(); }

  // The file's bytes ("" when it does not exist); the file is removed, so
  // the next read sees only what was written after this one.
  std::string TakeFile(const char* name) const {
    std::string bytes = folder_.ReadFile(name);
    std::remove((folder_.Path() + "/" + name).c_str());
    return bytes;
  }

 private:
  TestFolder folder_;
};

// The five lines of the end record as the log holds them.
inline std::string EndRecordText(const char* code, const char* lineBefore, const char* line,
                                 const char* position) {
  std::string text = "-End On Line\r\n";
  for (const char* entry : {code, lineBefore, line, position}) text += std::string(entry) + "\r\n";
  return text;
}

class FatalErrorTest : public ::testing::Test {
 protected:
  void SetUp() override { engineSettings = EngineSettings(); }
  void TearDown() override { engineSettings = EngineSettings(); }

  std::string TakeErrorLog() const { return scratch_.TakeFile("ErrorLog.txt"); }

  ScratchTempFolder scratch_;
};

// Runs statement in a child in debug mode, at source position 7 of line
// 42, expects it to end the program (exit code 0) and the log to hold the
// end record of error `code`.
#define EXPECT_FATAL_ERROR(statement, code)                                         \
  do {                                                                              \
    EXPECT_EXIT(                                                                    \
        {                                                                           \
          engineSettings.debugMode = 1;                                             \
          SetSourcePosition(7, 42);                                                 \
          statement;                                                                \
        },                                                                          \
        ::testing::ExitedWithCode(0), "");                                          \
    EXPECT_EQ(TakeErrorLog(), EndRecordText(code, "41", "42", "7")) << #statement; \
  } while (0)
