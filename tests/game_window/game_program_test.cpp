// The program `quorral` played from outside: started under the test's own
// X server, keys sent to its window with xdotool, its window read back and
// checked for the selection screen and the fight; the quit combination ends
// it. The screenshots are kept beside the test.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "tests/desktop_window/program_run.h"
#include "tests/game/support/media_pictures.h"
#include "tests/game_window/x_window_capture.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class ProgramUnderTest {
 public:
  explicit ProgramUnderTest(const std::string& folder) : log_(folder + "/output.txt") {
    pid_ = fork();
    if (pid_ == 0) {
      setenv("TMPDIR", folder.c_str(), 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      if (!std::freopen(log_.c_str(), "w", stdout)) _exit(126);
      dup2(fileno(stdout), fileno(stderr));
      execl(QUORRAL_PROGRAM, QUORRAL_PROGRAM, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~ProgramUnderTest() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::remove(log_.c_str());
  }

  // The window's id once it is mapped, or 0.
  unsigned long FindWindow(std::chrono::seconds limit) {
    const Clock::time_point end = Clock::now() + limit;
    while (Clock::now() < end) {
      const std::string id = RunCommand("xdotool search --onlyvisible --name '^Quorral$' 2>/dev/null");
      if (!id.empty()) return std::stoul(id);
      std::this_thread::sleep_for(50ms);
    }
    return 0;
  }

  // The exit status once the program has ended, or -1 after the limit.
  int WaitForExit(std::chrono::seconds limit) {
    const Clock::time_point end = Clock::now() + limit;
    int status = 0;
    while (Clock::now() < end) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return status;
      }
      std::this_thread::sleep_for(20ms);
    }
    return -1;
  }

  std::string Output() const {
    std::ifstream in(log_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::string log_;
  pid_t pid_ = -1;
  bool exited_ = false;
};

void KeepScreenshot(const Screenshot& shot, const std::string& name) {
  SaveScreenshot(shot, std::string(QUORRAL_SCREENSHOT_DIR) + "/" + name);
}

// Captures until the picture passes the check or the limit is reached.
Screenshot WaitForScreen(const XWindowCapture& screen, unsigned long window,
                         const std::function<bool(const Screenshot&)>& check,
                         std::chrono::seconds limit) {
  const Clock::time_point end = Clock::now() + limit;
  Screenshot shot;
  while (Clock::now() < end) {
    shot = screen.Capture(window);
    if (shot.width == 320 && shot.height == 240 && check(shot)) return shot;
    std::this_thread::sleep_for(30ms);
  }
  return shot;
}

bool IsSelectionScreen(const Screenshot& shot) {
  const PixelMatch title = MatchPicture(shot, LoadMediaPicture("misc/selection.png"), 0, 0, 320,
                                        150, 0, 0);
  return title.compared > 1000 && title.differing == 0 &&
         MatchFrame(shot, "chars/2.png", 82, 30, 160).differing == 0;
}

bool IsFightOnStage200(const Screenshot& shot) {
  return MatchPicture(shot, LoadMediaPicture("stages/bg1.png"), 0, 0, 320, 60, 0, 0).differing ==
         0;
}

void Keys(const std::string& action, const std::string& keys) {
  RunCommand("xdotool " + action + " " + keys);
}

TEST(GameProgram, PlayedFromOutsideToTheFightAndQuit) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
  if (RunCommand("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
  TestFolder folder;
  ASSERT_TRUE(folder.Make("quorral-game-program"));
  LeaveEarlierErrorLog(folder);
  const XWindowCapture screen;
  ASSERT_TRUE(screen.Connected());
  {
    ProgramUnderTest program(folder.Path());
    const unsigned long window = program.FindWindow(20s);
    ASSERT_NE(window, 0u) << program.Output();
    RunCommand("xdotool windowfocus --sync " + std::to_string(window));

    const Screenshot selection = WaitForScreen(screen, window, IsSelectionScreen, 20s);
    KeepScreenshot(selection, "selection.png");
    ASSERT_TRUE(IsSelectionScreen(selection)) << "no selection screen; see selection.png";

    // F starts the fight on stage 200; the fight ignores it. Held until the
    // fight shows, so a loaded machine's slow frames cannot miss the press.
    Keys("keydown", "f");
    const Screenshot started = WaitForScreen(screen, window, IsFightOnStage200, 20s);
    Keys("keyup", "f");
    ASSERT_TRUE(IsFightOnStage200(started)) << "F started no fight";
    // Fighter 2 walks in from the right; a few seconds of fight.
    Keys("keydown", "Right");
    std::this_thread::sleep_for(1500ms);
    Keys("keyup", "Right");
    const Screenshot fight = WaitForScreen(screen, window, IsFightOnStage200, 10s);
    KeepScreenshot(fight, "fight.png");
    ASSERT_TRUE(IsFightOnStage200(fight)) << "no fight on stage 200; see fight.png";
    EXPECT_FALSE(IsSelectionScreen(fight));

    Keys("keydown", "Shift_L Shift_R Return");
    const int status = program.WaitForExit(10s);
    Keys("keyup", "Return Shift_R Shift_L");
    ASSERT_NE(status, -1) << "the quit combination did not end the program";
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(program.Output().find("Init OK\n"), std::string::npos) << program.Output();
  }
  EXPECT_TRUE(EarlierErrorLogIsGone(folder));
}

}  // namespace
