// The window tests' own X server. A server that cannot start, or ends
// without giving its display, is told with the reason, and a window test
// program whose server cannot start fails with it: it never passes by
// skipping its tests.

#include "tests/support/xvfb_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/desktop_window/program_run.h"
#include "tests/support/test_folder.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// A folder that stands for PATH, with an Xvfb of the test's own in it, or
// none.
class FakeXvfbPath {
 public:
  explicit FakeXvfbPath(const char* script) {
    ready_ = folder_.Make("quorral-fake-xvfb");
    if (!ready_ || !*script) return;
    const std::string program = folder_.Path() + "/Xvfb";
    std::ofstream(program) << "#!/bin/sh\n" << script << "\n";
    ready_ = chmod(program.c_str(), 0700) == 0;
  }
  bool Ready() const { return ready_; }
  const std::string& Path() const { return folder_.Path(); }

 private:
  TestFolder folder_;
  bool ready_ = false;
};

// PATH is the fake's alone while it lives.
class PathOf {
 public:
  explicit PathOf(const std::string& path) : saved_(std::getenv("PATH")) {
    setenv("PATH", path.c_str(), 1);
  }
  ~PathOf() { setenv("PATH", saved_.c_str(), 1); }

 private:
  std::string saved_;
};

TEST(XvfbServer, AServerThatEndsWithoutItsDisplayIsToldWithTheReason) {
  // The script is Xvfb; it is called as "Xvfb -displayfd <fd> ...".
  const struct {
    const char* what;
    const char* script;  // "" for no Xvfb at all
    const char* said;
  } cases[] = {
      {"no Xvfb", "", "Xvfb could not be started (is it installed, and on PATH?)"},
      {"an Xvfb that exits at once", "exit 1",
       "Xvfb ended with code 1 before it gave its display"},
      {"an Xvfb that runs a while, then exits", "/bin/sleep 1; exit 3",
       "Xvfb ended with code 3 before it gave its display"},
      {"an Xvfb killed", "kill -KILL $$", "Xvfb was ended by Killed before it gave its display"},
      {"an Xvfb that writes half a display", "printf 12 >&$2; exit 0",
       "Xvfb ended with code 0 before it gave its display"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const FakeXvfbPath fake(c.script);
    ASSERT_TRUE(fake.Ready());
    const PathOf path(fake.Path());
    XvfbServer server;
    EXPECT_FALSE(server.Start());
    EXPECT_EQ(server.Why(), c.said);
    EXPECT_EQ(server.Display(), "");
  }
  // One that gives its display is taken at its word.
  const FakeXvfbPath fake("echo 42 >&$2; exec /bin/sleep 600");
  ASSERT_TRUE(fake.Ready());
  const PathOf path(fake.Path());
  XvfbServer server;
  EXPECT_TRUE(server.Start()) << server.Why();
  EXPECT_EQ(server.Display(), ":42");
}

TEST(XvfbServer, AWindowTestWhoseServerCannotStartFailsAndSaysWhy) {
  char self[PATH_MAX] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  const FakeXvfbPath fake("exit 1");
  ASSERT_TRUE(fake.Ready());
  int status = -1;
  const std::string output = RunCommand(
      "env -u QUORRAL_XVFB_DISPLAY -u DISPLAY PATH=" + fake.Path() + " " + self +
          " --gtest_filter=Program.StartsAndEndsCleanlyOnAltF4 2>&1",
      &status);
  ASSERT_TRUE(WIFEXITED(status)) << output;
  EXPECT_NE(WEXITSTATUS(status), 0) << output;
  EXPECT_THAT(output, HasSubstr("the tests' own X server: Xvfb ended with code 1 before it gave "
                                "its display"));
  EXPECT_THAT(output, Not(HasSubstr("SKIPPED")));
  EXPECT_THAT(output, Not(HasSubstr("[  PASSED  ]")));
}

}  // namespace
