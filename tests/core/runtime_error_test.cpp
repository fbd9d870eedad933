/*
 * Tests the runtime error record, the error log and the temporary folder. SetRuntimeError keeps
 * the code and the line current at that moment. AppendErrorLog writes CRLF-ended entries and
 * retries while another process holds the log. WriteEndRecord converts each value to 32 bits, and
 * fatal errors end the process. The log goes into a private subfolder when TMPDIR is shared.
 * LogLockHolder supplies the competing process: a forked child that holds an open-file-description
 * lock until released or timed out.
 */
#include "core/runtime_error.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "core/engine_lifetime.h"
#include "core/engine_settings.h"
#include "core/system_services.h"
#include "core/temp_folder.h"
#include "desktop/system/testing/scripted_system_services.h"
#include "tests/core/scratch_temp_folder.h"

namespace {

using RuntimeError = FatalErrorTest;

TEST_F(RuntimeError, SetRuntimeErrorRecordsCodeAndLine) {
  SetSourcePosition(3, 42);
  EXPECT_EQ(engineSettings.sourcePosition, 3.0);
  // SetRuntimeError returns the code it stored, as a double.
  EXPECT_EQ(SetRuntimeError(7), 7.0);
  EXPECT_EQ(engineSettings.errorCode, 7.0);
  EXPECT_EQ(engineSettings.errorLine, 42.0);
  SetSourcePosition(4, 50);
  // Later position changes move sourcePosition but leave errorLine at the line current when the
  // error was set.
  EXPECT_EQ(engineSettings.errorLine, 42.0);  // the line of the error stays
}

TEST_F(RuntimeError, LogEntriesAreLinesEndedByCrLf) {
  EXPECT_EQ(ErrorLogPath(), scratch_.Path() + "/ErrorLog.txt");
  AppendErrorLog("first");
  AppendErrorLog(nullptr);
  AppendErrorLog("");
  AppendErrorLog("l\xE9st");
  // A null entry is written as "NULL", an empty one as a bare CRLF, and bytes above 0x7F are
  // passed through unchanged.
  EXPECT_EQ(TakeErrorLog(), "first\r\nNULL\r\n\r\nl\xE9st\r\n");
}

// Another process holding the log exclusively, until released or for a
// given time.
class LogLockHolder {
 public:
  // The constructor forks a child that takes a write lock on the whole log and waits in
  // F_OFD_SETLKW until it gets it. The child reports 'y' or 'n' through a pipe. Because the parent
  // blocks on that answer, the lock is held before the constructor returns. If a pipe cannot be
  // made, nothing is forked and Held() stays false.
  explicit LogLockHolder(int holdMilliseconds) {
    int locked[2];
    if (pipe(locked) != 0 || pipe(release_) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      close(release_[1]);  // so that the parent's close ends the hold
      const int fd = open(ErrorLogPath().c_str(), O_WRONLY | O_CREAT, 0644);
      struct flock lock = {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      const bool held = fd >= 0 && fcntl(fd, F_OFD_SETLKW, &lock) == 0;
      const char answer = held ? 'y' : 'n';
      if (write(locked[1], &answer, 1) != 1) _exit(1);
      // A negative hold time keeps the lock until read sees end of file, which happens once the
      // parent closes release_[1].
      if (holdMilliseconds >= 0) {
        usleep(static_cast<useconds_t>(holdMilliseconds) * 1000);
      } else {
        char ignored;
        while (read(release_[0], &ignored, 1) > 0) {
        }
      }
      _exit(0);
    }
    // The parent closes its copies of the ends it does not use, so the pipe reads end as expected.
    close(locked[1]);
    close(release_[0]);
    char answer = 'n';
    held_ = read(locked[0], &answer, 1) == 1 && answer == 'y';
    close(locked[0]);
  }
  ~LogLockHolder() { Release(); }
  // Ends the hold; the lock is gone once this returns.
  void Release() {
    // Closing the write end lets a waiting child exit. waitpid then ensures the child is gone, and
    // its lock with it, before returning. Setting both fields to -1 makes a second call, such as
    // from the destructor, do nothing.
    if (release_[1] >= 0) close(release_[1]);
    release_[1] = -1;
    if (child_ > 0) waitpid(child_, nullptr, 0);
    child_ = -1;
  }
  bool Held() const { return held_; }

 private:
  pid_t child_ = -1;
  int release_[2] = {-1, -1};
  bool held_ = false;
};

TEST_F(RuntimeError, AnEntryIsDroppedAfterFiveAttemptsOnALockedLog) {
  {
    // The lock is held for the whole scope, so every attempt fails. The entry is dropped, and the
    // log holds only what is appended after the holder is released.
    LogLockHolder holder(-1);
    ASSERT_TRUE(holder.Held());
    const auto start = std::chrono::steady_clock::now();
    AppendErrorLog("lost");
    const auto waited = std::chrono::steady_clock::now() - start;
    // Five attempts with 100 ms after each.
    EXPECT_GE(waited, std::chrono::milliseconds(500));
  }
  AppendErrorLog("after");
  EXPECT_EQ(TakeErrorLog(), "after\r\n");
}

// Services whose first sleep ends another process's hold on the log: the
// hold lasts one attempt, however slowly the machine runs.
class ReleasingAtFirstSleep : public ScriptedSystemServices {
 public:
  explicit ReleasingAtFirstSleep(LogLockHolder& holder) : holder_(holder) {}
  // The base class records the sleep first. The release then happens before the second attempt,
  // however slowly the machine runs.
  void Sleep(uint32_t milliseconds) override {
    ScriptedSystemServices::Sleep(milliseconds);
    holder_.Release();
  }

 private:
  LogLockHolder& holder_;
};

TEST_F(RuntimeError, AnEntryWaitsForABriefLockToEnd) {
  LogLockHolder holder(-1);
  ASSERT_TRUE(holder.Held());
  ReleasingAtFirstSleep services(holder);
  UseSystemServices(&services);
  AppendErrorLog("kept");
  UseSystemServices(nullptr);
  // Exactly one 100 ms sleep shows the entry went in on the second attempt.
  EXPECT_EQ(services.sleeps, std::vector<uint32_t>{100});
  EXPECT_EQ(TakeErrorLog(), "kept\r\n");
}

// The error line is written one less than stored, so 42 becomes 41 and 0 becomes -1. Fractions are
// cut toward zero, so 7.9 gives 7 and -3.5 gives -3. Values outside the int32 range, and NaN, come
// out as -2147483648. The error line then wraps to 2147483647 after the subtraction.
TEST_F(RuntimeError, EndRecordTruncatesEachValueTo32Bits) {
  struct {
    double code, errorLine, currentLine, position;
    const char* lines[4];
  } cases[] = {
      {9, 42, 43, 7, {"9", "41", "43", "7"}},
      {0, 0, 0, 0, {"0", "-1", "0", "0"}},
      {7.9, 10.9, -3.5, 1e3, {"7", "9", "-3", "1000"}},
      {2147483648.0, -2147483648.0, 2147483647.0, std::nan(""),
       {"-2147483648", "2147483647", "2147483647", "-2147483648"}},
      {4294967296.0, 1e10, -1e10, -2147483648.0,
       {"-2147483648", "2147483647", "-2147483648", "-2147483648"}},
      {3, std::nan(""), 1, 1, {"3", "2147483647", "1", "1"}},
  };
  for (const auto& c : cases) {
    engineSettings.errorCode = c.code;
    engineSettings.errorLine = c.errorLine;
    engineSettings.currentLine = c.currentLine;
    engineSettings.sourcePosition = c.position;
    WriteEndRecord();
    EXPECT_EQ(TakeErrorLog(), EndRecordText(c.lines[0], c.lines[1], c.lines[2], c.lines[3]))
        << c.code << " " << c.errorLine;
  }
}

TEST_F(RuntimeError, FatalErrorsEndTheProgramWithTheEndRecordInDebugMode) {
  // In debug mode the fatal error exits with code 0 after writing the end record.
  EXPECT_EXIT(
      {
        engineSettings.debugMode = 1;
        FatalRuntimeError(kErrorBadIndex);
      },
      ::testing::ExitedWithCode(0), "");
  // Before any line tracking the error line is 0, written as 0 - 1.
  EXPECT_EQ(TakeErrorLog(), EndRecordText("9", "-1", "0", "0"));

  EXPECT_FATAL_ERROR(FatalRuntimeError(kErrorDataExhausted), "20");
  EXPECT_FATAL_ERROR(ENDPROGRAM(), "0");

  EXPECT_EXIT(FatalRuntimeError(kErrorFile), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(TakeErrorLog(), "");  // no record outside debug mode
}

// TMPDIR is saved and restored at the end, because the other tests in this file read it.
TEST(TemporaryFolder, ComesFromTmpdirWithATrailingSlash) {
  const char* saved = std::getenv("TMPDIR");
  const std::string restore = saved ? saved : "";
  setenv("TMPDIR", "/some/where", 1);
  // A missing trailing slash is added, an existing one is not doubled, and an empty or unset
  // TMPDIR falls back to /tmp/.
  EXPECT_EQ(TemporaryFolder(), "/some/where/");
  setenv("TMPDIR", "/some/where/", 1);
  EXPECT_EQ(TemporaryFolder(), "/some/where/");
  setenv("TMPDIR", "", 1);
  EXPECT_EQ(TemporaryFolder(), "/tmp/");
  unsetenv("TMPDIR");
  EXPECT_EQ(TemporaryFolder(), "/tmp/");
  if (saved) setenv("TMPDIR", restore.c_str(), 1);
}

// A log in a folder others may write to could be made or held by another
// user, and every entry would wait out its retries and be lost.
TEST_F(RuntimeError, TheLogGoesToAFolderOfTheUsersOwn) {
  const std::string own = scratch_.Path() + "/";
  const std::string shared = scratch_.Path() + "/shared";
  ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);  // as /tmp is
  const std::string privateLog = shared + "/quorral-" + std::to_string(getuid()) + "/ErrorLog.txt";
  const struct {
    std::string tmpdir;
    std::string log;
  } cases[] = {{own, own + "ErrorLog.txt"}, {shared, privateLog}, {shared + "/", privateLog}};
  for (const auto& c : cases) {
    setenv("TMPDIR", c.tmpdir.c_str(), 1);
    EXPECT_EQ(ErrorLogPath(), c.log) << c.tmpdir;
  }
  AppendErrorLog("entry");
  struct stat info;
  ASSERT_EQ(stat(privateLog.substr(0, privateLog.rfind('/')).c_str(), &info), 0);
  // The private subfolder is created on first use with owner-only permissions.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(scratch_.TakeFile(("shared/quorral-" + std::to_string(getuid()) + "/ErrorLog.txt").c_str()),
            "entry\r\n");
  // Points TMPDIR back at the scratch folder, where the first case showed the log is written
  // directly.
  setenv("TMPDIR", own.c_str(), 1);
}

}  // namespace
