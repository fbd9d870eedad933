#pragma once
// Test support: a scratch temporary folder (TMPDIR points at it while the
// test runs, so the error log lands there), and a fixture for run-time
// errors that end the program, checked in a child process through the end
// record they leave in the log.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/engine_settings.h"
#include "core/runtime_error.h"

class ScratchTempFolder {
 public:
  ScratchTempFolder() {
    if (const char* old = std::getenv("TMPDIR")) {
      saved_ = old;
      hadSaved_ = true;
    }
    // A death test child that starts the program afresh runs the test
    // again: it must write to the folder its parent reads.
    if (const char* inherited = std::getenv(kInheritedVariable)) {
      path_ = inherited;
    } else {
      std::string pattern =
          (std::filesystem::temp_directory_path() / "quorral-test-XXXXXX").string();
      if (mkdtemp(pattern.data())) path_ = pattern;
      owner_ = true;
      setenv(kInheritedVariable, path_.c_str(), 1);
    }
    setenv("TMPDIR", path_.c_str(), 1);
  }
  ~ScratchTempFolder() {
    if (hadSaved_) {
      setenv("TMPDIR", saved_.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    if (!owner_) return;
    unsetenv(kInheritedVariable);
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScratchTempFolder(const ScratchTempFolder&) = delete;
  ScratchTempFolder& operator=(const ScratchTempFolder&) = delete;

  const std::string& Path() const { return path_; }

  // The file's bytes ("" when it does not exist); the file is removed, so
  // the next read sees only what was written after this one.
  std::string TakeFile(const char* name) const {
    const std::string file = path_ + "/" + name;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::remove(file.c_str());
    return bytes.str();
  }

 private:
  static constexpr const char* kInheritedVariable = "QUORRAL_TEST_SCRATCH";

  std::string path_;
  bool owner_ = false;
  std::string saved_;
  bool hadSaved_ = false;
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
