#pragma once
// A folder of a test's own under /tmp, where the engine's temporary folder
// ($TMPDIR, and with it the error log) can point. A death test's child that
// runs the test again from the start must use its parent's folder: the
// folder's path travels to it in an environment variable.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TestFolder {
 public:
  TestFolder() = default;
  ~TestFolder() { Remove(); }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  // Makes /tmp/<prefix>-XXXXXX, or takes the folder named by the
  // environment variable `shared` when a parent process set it. The
  // working folder of now is put back by Remove. False when either
  // cannot be had.
  bool Make(const char* prefix, const char* shared = nullptr) {
    char cwd[4096] = {};
    if (!getcwd(cwd, sizeof cwd)) return false;
    initialCwd_ = cwd;
    shared_ = shared ? shared : "";
    const char* inherited = shared ? std::getenv(shared) : nullptr;
    if (inherited && *inherited) {
      path_ = inherited;
      return true;
    }
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data())) return false;
    path_ = pattern;
    owner_ = true;
    if (shared) setenv(shared, path_.c_str(), 1);
    return true;
  }

  // Points $TMPDIR at the folder (or `sub` inside it) until Remove.
  void UseAsTemporaryFolder(const std::string& sub = "") {
    if (!tmpSaved_) {
      const char* old = std::getenv("TMPDIR");
      hadTmp_ = old != nullptr;
      savedTmp_ = old ? old : "";
      tmpSaved_ = true;
    }
    setenv("TMPDIR", (path_ + sub).c_str(), 1);
  }

  // Puts the working folder and $TMPDIR back and removes the folder with
  // what it holds, unless QUORRAL_KEEP_TEST_FOLDER is set; a child leaves
  // its parent's folder alone.
  void Remove() {
    if (!initialCwd_.empty() && chdir(initialCwd_.c_str()) != 0) {
      ADD_FAILURE() << "cannot return to " << initialCwd_;
    }
    initialCwd_.clear();
    if (tmpSaved_) {
      if (hadTmp_) {
        setenv("TMPDIR", savedTmp_.c_str(), 1);
      } else {
        unsetenv("TMPDIR");
      }
      tmpSaved_ = false;
    }
    if (!owner_) return;
    owner_ = false;
    if (!shared_.empty()) unsetenv(shared_.c_str());
    if (std::getenv("QUORRAL_KEEP_TEST_FOLDER")) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  const std::string& Path() const { return path_; }
  // The working folder when the folder was made.
  const std::string& InitialWorkingFolder() const { return initialCwd_; }

  // The bytes of a file in the folder, "" when it does not exist.
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(path_ + "/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

 private:
  std::string path_;
  std::string shared_;
  bool owner_ = false;
  std::string initialCwd_;
  bool tmpSaved_ = false;
  bool hadTmp_ = false;
  std::string savedTmp_;
};
