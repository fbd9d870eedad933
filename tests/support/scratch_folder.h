#pragma once
// A fixture that runs each test in a fresh folder of its own, with the
// temporary folder ($TMPDIR) inside it, and restores the module state after.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/engine_settings.h"
#include "core/engine_unit.h"
#include "core/system_services.h"
#include "tests/support/program_end_guard.h"
#include "tests/support/test_folder.h"

class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.Make("quorral-test"));
    root_ = folder_.Path();
    std::filesystem::create_directory(root_ + "/tmp");
    std::filesystem::create_directory(root_ + "/work");
    folder_.UseAsTemporaryFolder("/tmp");
    std::filesystem::current_path(root_ + "/work");
    EngineUnitInit::SetUp();
  }

  void TearDown() override {
    EngineUnitInit::SetUp();  // nothing written back from one test into another
    UseSystemServices(nullptr);
    engineSettings.mediaArchive = nullptr;
    engineSettings.musicArchive = nullptr;
    engineSettings.debugMode = 0;
    folder_.Remove();
  }

  // The test's temporary folder, with its trailing '/'.
  std::string TempFolder() const { return root_ + "/tmp/"; }
  std::string WorkFolder() const { return root_ + "/work/"; }

  static void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  static bool Exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
  }

  // The error log's contents (the end record of a debug-mode child).
  std::string ErrorLog() const { return ReadFile(TempFolder() + "ErrorLog.txt"); }

 private:
  TestFolder folder_;
  std::string root_;
};

// The error code line of the end record, "" when none was written.
inline std::string EndRecordCode(const std::string& log) {
  const std::string head = "-End On Line\r\n";
  const size_t at = log.find(head);
  if (at == std::string::npos) return "";
  const size_t start = at + head.size();
  return log.substr(start, log.find("\r\n", start) - start);
}

// Runs what must end the program in a child process, in debug mode, and
// answers the error code of the end record it left in the error log.
#define EXPECT_PROGRAM_ENDS_WITH(statement, code)                            \
  do {                                                                       \
    EXPECT_EXIT(                                                             \
        {                                                                    \
          AllowProgramEnd();                                                 \
          engineSettings.debugMode = 1;                                      \
          statement;                                                         \
          std::exit(77); /* the program should have ended already */        \
        },                                                                   \
        ::testing::ExitedWithCode(0), "");                                   \
    EXPECT_EQ(EndRecordCode(ErrorLog()), code);                              \
    std::filesystem::remove(TempFolder() + "ErrorLog.txt");                  \
  } while (0)
