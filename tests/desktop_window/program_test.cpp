// The desktop program itself, started as a child process under the test's
// own X server. The program runs the game until it is ended; Alt+F4, sent
// from outside once its window is up, ends it through the engine.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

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
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) run.output += buffer;
  run.status = pclose(pipe);
  return run;
}

TEST(Program, StartsAndEndsCleanlyOnAltF4) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  if (std::system("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "no xdotool";
  char pattern[] = "/tmp/quorral-program-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  { std::ofstream(folder + "/ErrorLog.txt") << "old\r\n"; }

  const ProgramRun run = RunProgram(folder);

  ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
  EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
  EXPECT_NE(run.output.find("Init OK\n"), std::string::npos) << run.output;
  std::ifstream log(folder + "/ErrorLog.txt");
  std::stringstream text;
  text << log.rdbuf();
  EXPECT_EQ(text.str().find("old"), std::string::npos);  // the previous run's log is gone
  std::remove((folder + "/ErrorLog.txt").c_str());
  rmdir(folder.c_str());
}

}  // namespace
