// The desktop program itself, started as a child process under the test's
// own X server. The program runs the game until it is ended; Alt+F4, sent
// from outside once its window is up, ends it through the engine.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/desktop_window/program_run.h"

namespace {

struct ProgramRun {
  int status = -1;
  std::string output;
};

ProgramRun RunProgram(const std::string& temporaryFolder) {
  // Keys go out once start-up is over ("Init OK"), so that they end the
  // game and not the start-up.
  const std::string output = temporaryFolder + "/output.txt";
  const std::string command =
      "TMPDIR=" + temporaryFolder + " SDL_AUDIODRIVER=dummy " + std::string(QUORRAL_PROGRAM) +
      " > " + output + " 2>&1 & program=$!; "
      "for i in $(seq 400); do grep -q 'Init OK' " + output + " && break; sleep 0.05; done; "
      "window=$(xdotool search --onlyvisible --name '^Quorral$' 2>/dev/null | head -n 1); "
      "xdotool windowfocus --sync \"$window\" keydown alt+F4 2>/dev/null; "
      "wait $program; status=$?; xdotool keyup alt+F4 2>/dev/null; "
      "cat " + output + "; rm -f " + output + "; exit $status";
  ProgramRun run;
  run.output = RunCommand(command, &run.status);
  return run;
}

TEST(Program, StartsAndEndsCleanlyOnAltF4) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  if (std::system("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "no xdotool";
  TestFolder folder;
  ASSERT_TRUE(folder.Make("quorral-program"));
  LeaveEarlierErrorLog(folder);

  const ProgramRun run = RunProgram(folder.Path());

  ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
  EXPECT_NE(run.output.find("Init OK\n"), std::string::npos) << run.output;
  EXPECT_TRUE(EarlierErrorLogIsGone(folder));
}

}  // namespace
