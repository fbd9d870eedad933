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

  // The window's id once it is mapped, or 0 when the program ended without
  // one. Start-up is waited for as long as it runs: a loaded machine makes
  // it slow, not wrong, and the test's own time-out bounds it.
  unsigned long FindWindow() {
    while (Running()) {
      const std::string id = ShownWindow();
      if (!id.empty()) return std::stoul(id);
      std::this_thread::sleep_for(50ms);
    }
    return 0;
  }

  // The exit status once the program has ended, or -1 when its window is
  // still shown after the limit. A program whose window is gone is ending,
  // and is waited for however long its end takes.
  int WaitForExit(std::chrono::seconds limit) {
    const Clock::time_point end = Clock::now() + limit;
    while (Running()) {
      if (Clock::now() >= end && !ShownWindow().empty()) return -1;
      std::this_thread::sleep_for(20ms);
    }
    return status_;
  }

  // The exit status once the program has ended, or -1 when it still runs
  // after the limit, however its window stands.
  int WaitForEnd(std::chrono::seconds limit) {
    const Clock::time_point end = Clock::now() + limit;
    while (Running()) {
      if (Clock::now() >= end) return -1;
      std::this_thread::sleep_for(10ms);
    }
    return status_;
  }

  std::string Output() const {
    std::ifstream in(log_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  // False once the program has ended; its status is then kept.
  bool Running() {
    if (pid_ <= 0 || exited_) return false;
    exited_ = waitpid(pid_, &status_, WNOHANG) == pid_;
    return !exited_;
  }
  static std::string ShownWindow() {
    return RunCommand("xdotool search --onlyvisible --name '^Quorral$' 2>/dev/null");
  }

  std::string log_;
  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = -1;
};

void KeepScreenshot(const Screenshot& shot, const std::string& name) {
  SaveScreenshot(shot, std::string(QUORRAL_SCREENSHOT_DIR) + "/" + name);
}

// The engine's start-up frame: "Loading..." alone in the middle of a black
// screen.
bool IsStartUpLoadingText(const Screenshot& shot) {
  bool text = false;
  for (int32_t y = 0; y < shot.height; ++y) {
    for (int32_t x = 0; x < shot.width; ++x) {
      const uint8_t* pixel = &shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4];
      if (pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0) continue;
      if (y < 100 || y >= 140) return false;
      text = true;
    }
  }
  return text;
}

// What the program shows while it loads: the engine's start-up frame, then
// the game's splash.
bool IsLoadingScreen(const Screenshot& shot) {
  return IsStartUpLoadingText(shot) ||
         MatchPicture(shot, LoadMediaPicture("misc/splash.png"), 0, 0, 320, 240, 0, 0)
                 .differing == 0;
}

// Captures until the picture passes the check. The limit runs from the last
// capture that showed a loading screen: a program shown loading is
// progressing, however slowly a loaded machine lets it, and only the test's
// own time-out bounds that.
Screenshot WaitForScreen(const XWindowCapture& screen, unsigned long window,
                         const std::function<bool(const Screenshot&)>& check,
                         std::chrono::seconds limit) {
  Clock::time_point end = Clock::now() + limit;
  Screenshot shot;
  while (Clock::now() < end) {
    shot = screen.Capture(window);
    const bool whole = shot.width == 320 && shot.height == 240;
    if (whole && check(shot)) return shot;
    if (whole && IsLoadingScreen(shot)) end = Clock::now() + limit;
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

bool IsPauseScreen(const Screenshot& shot) {
  const PixelMatch overlay =
      MatchPicture(shot, LoadMediaPicture("misc/pause.png"), 0, 0, 320, 240, 0, 0);
  return overlay.compared > 1000 && overlay.differing == 0;
}

void Keys(const std::string& action, const std::string& keys) {
  RunCommand("xdotool " + action + " " + keys);
}

TEST(GameProgram, PlayedFromOutsideToTheFightAndQuit) {
  ASSERT_FALSE(RunCommand("command -v xdotool").empty()) << "xdotool is not installed";
  TestFolder folder;
  ASSERT_TRUE(folder.Make("quorral-game-program"));
  LeaveEarlierErrorLog(folder);
  const XWindowCapture screen;
  ASSERT_TRUE(screen.Connected());
  {
    ProgramUnderTest program(folder.Path());
    const unsigned long window = program.FindWindow();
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

// Another client destroying the window (xdotool windowclose, not a close
// asked of it) ends the game as closing it does, with code 0, on every
// screen. The key that leads to a screen is held until the screen shows
// and let go after the window is gone, so the game is there when it goes.
TEST(GameProgram, AWindowDestroyedFromOutsideEndsTheGameOnEveryScreen) {
  TestFolder folder;
  ASSERT_TRUE(folder.Make("quorral-game-destroyed"));
  const XWindowCapture screen;
  ASSERT_TRUE(screen.Connected());
  const struct {
    const char* what;
    const char* key;  // held to reach the screen from the selection
    bool (*shown)(const Screenshot&);
  } screens[] = {{"the selection", "", IsSelectionScreen},
                 {"a fight", "f", IsFightOnStage200},
                 // A fight started with Enter begins paused.
                 {"the pause", "Return", IsPauseScreen}};
  for (const auto& s : screens) {
    SCOPED_TRACE(s.what);
    ProgramUnderTest program(folder.Path());
    const unsigned long window = program.FindWindow();
    ASSERT_NE(window, 0u) << program.Output();
    const std::string id = std::to_string(window);
    RunCommand("xdotool windowfocus --sync " + id);
    ASSERT_TRUE(IsSelectionScreen(WaitForScreen(screen, window, IsSelectionScreen, 20s)));
    if (*s.key) Keys("keydown", s.key);
    const bool there = s.shown(WaitForScreen(screen, window, s.shown, 20s));
    const Clock::time_point destroyed = Clock::now();
    RunCommand("xdotool windowclose " + id);
    if (*s.key) Keys("keyup", s.key);
    ASSERT_TRUE(there) << "the screen never showed";
    const int status = program.WaitForEnd(60s);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - destroyed);
    ASSERT_NE(status, -1) << "still running 60 s after its window was destroyed";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "status " << status << " after " << took.count() << " ms\n"
        << program.Output();
  }
}

}  // namespace
