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

// Shell lines that wait, after "<program> > <output> & program=$!", until the
// program has said "Init OK" or ended. Start-up is waited for as long as it
// runs: a loaded machine makes it slow, not wrong, and the test's own
// time-out bounds it.
std::string WaitForStartUp(const std::string& output) {
  return "while kill -0 $program 2>/dev/null && ! grep -q 'Init OK' " + output +
         "; do sleep 0.05; done; ";
}

ProgramRun RunProgram(const std::string& temporaryFolder) {
  // Keys go out once start-up is over ("Init OK"), so that they end the
  // game and not the start-up.
  const std::string output = temporaryFolder + "/output.txt";
  const std::string command =
      "TMPDIR=" + temporaryFolder + " SDL_AUDIODRIVER=dummy " + std::string(QUORRAL_PROGRAM) +
      " > " + output + " 2>&1 & program=$!; " + WaitForStartUp(output) +
      "window=$(xdotool search --onlyvisible --name '^Quorral$' 2>/dev/null | head -n 1); "
      "xdotool windowfocus --sync \"$window\" keydown alt+F4 2>/dev/null; "
      "wait $program; status=$?; xdotool keyup alt+F4 2>/dev/null; "
      "cat " + output + "; rm -f " + output + "; exit $status";
  ProgramRun run;
  run.output = RunCommand(command, &run.status);
  return run;
}

TEST(Program, StartsAndEndsCleanlyOnAltF4) {
  ASSERT_EQ(std::system("command -v xdotool >/dev/null"), 0) << "xdotool is not installed";
  TestFolder folder;
  ASSERT_TRUE(folder.Make("quorral-program"));
  LeaveEarlierErrorLog(folder);

  const ProgramRun run = RunProgram(folder.Path());

  ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
  EXPECT_NE(run.output.find("Init OK\n"), std::string::npos) << run.output;
  EXPECT_TRUE(EarlierErrorLogIsGone(folder));
}

// Without a display, and with no video driver named, the screen cannot be
// opened: the program says so and ends rather than running unseen. A
// driver named by SDL_VIDEODRIVER is still taken, shown or not; SIGTERM
// then ends it as closing its window does.
TEST(Program, WithoutADisplaySaysSoAndEndsUnlessADriverIsNamed) {
  TestFolder folder;
  ASSERT_TRUE(folder.Make("quorral-no-display"));
  const std::string output = folder.Path() + "/output.txt";
  const std::string start = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER TMPDIR=" + folder.Path() +
                            " SDL_AUDIODRIVER=dummy ";
  int status = -1;
  RunCommand(start + "timeout 60 " + QUORRAL_PROGRAM + " > " + output + " 2>&1", &status);
  const std::string unseen = folder.ReadFile("output.txt");
  ASSERT_TRUE(WIFEXITED(status)) << unseen;
  EXPECT_EQ(WEXITSTATUS(status), 0) << "124: it ran on unseen\n" << unseen;
  EXPECT_NE(unseen.find("No display"), std::string::npos) << unseen;
  EXPECT_NE(unseen.find("The screen could not be opened"), std::string::npos) << unseen;
  EXPECT_EQ(unseen.find("Init OK"), std::string::npos) << unseen;

  // The time limit runs from the signal (124 when it is reached).
  const std::string named =
      start + "SDL_VIDEODRIVER=offscreen " + QUORRAL_PROGRAM + " > " + output + " 2>&1 & program=$!; " +
      WaitForStartUp(output) +
      "kill -TERM $program; timeout 60 tail --pid=$program -s 0.1 -f /dev/null || "
      "{ kill -KILL $program; wait $program; exit 124; }; wait $program";
  RunCommand(named, &status);
  const std::string offscreen = folder.ReadFile("output.txt");
  EXPECT_NE(offscreen.find("Init OK"), std::string::npos) << offscreen;
  // Ended by the signal, not by the time limit. (Its code is not asked: under
  // the leak checker, the offscreen driver's libraries leave leaks of their
  // own that set it.)
  ASSERT_TRUE(WIFEXITED(status)) << offscreen;
  EXPECT_NE(WEXITSTATUS(status), 124) << offscreen;
}

}  // namespace
