// The engine's input commands and waits on the SDL platform under the
// test's X server, the input given from outside as a user gives it: the
// pointer and its buttons through XTest (xdotool), joysticks as SDL's
// virtual sticks. What a hand does between two reads of a wait it does in
// the engine's sleep between two passes, so it falls there every time.

#include <gtest/gtest.h>
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/engine_clock.h"
#include "core/engine_lifetime.h"
#include "core/engine_settings.h"
#include "core/file_channel.h"
#include "core/ini_document.h"
#include "desktop/engine_startup.h"
#include "desktop/frame_commands.h"
#include "desktop/input_commands.h"
#include "desktop/movie_commands.h"
#include "desktop/platform/sdl_platform.h"
#include "desktop/renderer/zeza_ro_zaderozi.h"
#include "desktop/screen_commands.h"
#include "desktop/wait_commands.h"
#include "scene3d/zuvazede3z.h"
#include "tests/desktop/movie_builder.h"
#include "tests/desktop_window/program_run.h"
#include "tests/desktop_window/xdo_tool.h"
#include "tests/support/test_folder.h"

namespace {

// The platform's clock, with a hand that acts each time the engine sleeps.
class ClockWithHand : public EngineClock {
 public:
  explicit ClockWithHand(EngineClock& clock) : clock_(clock) {}

  uint64_t CounterFrequency() override { return clock_.CounterFrequency(); }
  uint64_t ReadCounter() override { return clock_.ReadCounter(); }
  uint32_t ReadMilliseconds() override { return clock_.ReadMilliseconds(); }
  void Spin(double remainingMs) override {
    sleeping = false;
    if (step) step();
    clock_.Spin(remainingMs);
  }
  void Sleep(uint32_t milliseconds) override {
    ++sleeps;
    if (hand) hand(sleeps);
    sleeping = true;
    if (step) step();
    clock_.Sleep(milliseconds);
  }

  // Counts from 1 at the first sleep after it was set.
  std::function<void(int sleep)> hand;
  int sleeps = 0;
  // Acts at every sleep and spin: wherever the engine waits, for input or
  // for a frame's time; sleeping tells which.
  std::function<void()> step;
  bool sleeping = false;

 private:
  EngineClock& clock_;
};

class SdlPlatformWithHand : public SdlPlatform {
 public:
  EngineClock& Clock() override { return clock; }
  ClockWithHand clock{SdlPlatform::Clock()};
};

// SDL's virtual sticks as a test holds them: stick k is the k-th attached,
// whatever SDL's device index is now. Sticks of one kind (a game pad, or an
// arcade stick) have one GUID and nothing else to tell them apart.
class VirtualSticks {
 public:
  enum Kind { kPad = SDL_JOYSTICK_TYPE_GAMECONTROLLER, kArcade = SDL_JOYSTICK_TYPE_ARCADE_STICK };

  ~VirtualSticks() {
    for (Stick& stick : sticks_) Detach(stick.joystick);
  }

  void Attach(int count, Kind kind = kPad) {
    for (int i = 0; i < count; ++i) sticks_.push_back({AttachOne(kind), kind});
  }
  // The stick pulled out (a pad gone to sleep), then put back in (woken).
  void Detach(int k) { Detach(At(k).joystick); }
  void AttachAgain(int k) { At(k).joystick = AttachOne(At(k).kind); }
  void SetAxis(int k, int axis, int16_t value) {
    SDL_JoystickSetVirtualAxis(At(k).joystick, axis, value);
  }
  void SetButton(int k, int button, bool down) {
    SDL_JoystickSetVirtualButton(At(k).joystick, button, down ? 1 : 0);
  }
  int Count() const { return static_cast<int>(sticks_.size()); }

 private:
  struct Stick {
    SDL_Joystick* joystick;
    Kind kind;
  };
  Stick& At(int k) { return sticks_[static_cast<size_t>(k)]; }
  static SDL_Joystick* AttachOne(Kind kind) {
    const int index = SDL_JoystickAttachVirtual(static_cast<SDL_JoystickType>(kind), 6, 32, 1);
    return index < 0 ? nullptr : SDL_JoystickOpen(index);
  }
  static void Detach(SDL_Joystick*& stick) {
    if (!stick) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(stick);
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
    SDL_JoystickClose(stick);
    stick = nullptr;
  }

  std::vector<Stick> sticks_;
};

// The engine's connection to the display, while the engine is up.
Display* engineDisplay = nullptr;

// A hand's action through xdotool, its events then in the engine's queue:
// the engine reads the pointer from them, and a user's events reach it
// within moments, where a test's could lag behind xdotool's return.
bool Hand(const std::string& arguments) {
  const bool done = XdoTool(arguments);
  if (engineDisplay) XSync(engineDisplay, False);
  return done;
}

struct MouseQuery {
  double x = 0;
  double y = 0;
  double left = 0;
  double right = 0;
};

MouseQuery QueryMouse() {
  MouseQuery q;
  QUERYMOUSE(&q.x, &q.y, &q.left, &q.right);
  return q;
}

// Another client of the display: a window of its own, to take the focus
// from the engine's, and the power to destroy the engine's window outright
// (not asking it to close, as a window manager does).
class OtherClient {
 public:
  OtherClient() : display_(XOpenDisplay(nullptr)) {}
  ~OtherClient() {
    if (display_) XCloseDisplay(display_);
  }
  std::string WindowId() {
    if (!display_) return "";
    if (window_ == 0) {
      window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 40, 40, 0, 0, 0);
      XMapWindow(display_, window_);
      XSync(display_, False);
    }
    return std::to_string(window_);
  }
  // Returns once the server has destroyed it.
  bool Destroy(const std::string& id) {
    if (!display_) return false;
    XDestroyWindow(display_, std::stoul(id));
    XSync(display_, False);
    return true;
  }

 private:
  Display* display_;
  Window window_ = 0;
};

struct DestroyedWindowCase {
  const char* what;
  std::function<void()> before;  // after start-up
  std::function<void()> during;  // runs when the window is destroyed, at its first wait
};

class EngineInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(XdoTool("version")) << "xdotool is not installed";
    ASSERT_TRUE(folder.Make("quorral-input", "QUORRAL_INPUT_FOLDER"));
    folder.UseAsTemporaryFolder();
    // One platform for the whole process, as in the program.
    static SdlPlatformWithHand* shared = new SdlPlatformWithHand;
    platform = shared;
    // The sticks a test attaches are there before the engine looks for them.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
  }
  void TearDown() override {
    Stop();
    if (platform) {
      platform->clock.hand = nullptr;
      SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    }
    XdoTool("mouseup 1");
    folder.Remove();
  }

  // The engine up, its window focused (joysticks read only then).
  void Start() {
    engineSettings = EngineSettings{};
    engineSettings.screenWidth = 320;
    engineSettings.screenHeight = 240;
    engineSettings.framesPerSecond = 60;
    testing::internal::CaptureStdout();
    StartEngine(platform, nullptr, "", 1, "Quorral");
    testing::internal::GetCapturedStdout();
    started = true;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(SDL_GL_GetCurrentWindow(), &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    window = std::to_string(info.info.x11.window);
    engineDisplay = info.info.x11.display;
    originX = originY = -1;
    ASSERT_TRUE(Hand("windowfocus --sync " + window));
    SHOWFRAME();
  }
  void Stop() {
    if (!started) return;
    started = false;
    engineDisplay = nullptr;
    ShutdownEngine();
    delete engineSettings.scene3d;  // the program itself never frees it
    engineSettings = EngineSettings{};
  }

  // Puts the pointer at (x, y) of the window's client area, which may lie
  // outside it.
  void MovePointer(int32_t x, int32_t y) {
    if (originX < 0) {
      const std::string geometry = RunCommand("xdotool getwindowgeometry --shell " + window);
      originX = ShellValue(geometry, "X");
      originY = ShellValue(geometry, "Y");
    }
    // A move that moves nothing would keep --sync waiting for the move.
    const std::string at = RunCommand("xdotool getmouselocation --shell");
    if (ShellValue(at, "X") == originX + x && ShellValue(at, "Y") == originY + y) return;
    ASSERT_TRUE(Hand("mousemove --sync " + ScreenPoint(x, y)));
  }
  // "x y" on the screen of (x, y) in the window, once the pointer was moved.
  std::string ScreenPoint(int32_t x, int32_t y) const {
    return std::to_string(originX + x) + " " + std::to_string(originY + y);
  }
  // The number after "name=" in what xdotool writes with --shell.
  static int32_t ShellValue(const std::string& shell, const std::string& name) {
    const size_t at = shell.find(name + "=");
    return at == std::string::npos ? -1 : std::atoi(shell.c_str() + at + name.size() + 1);
  }
  void ExpectTheEndOfADestroyedWindow(const DestroyedWindowCase& c, bool told);

  // How many sleeps the engine took in wait() until it returned, with the
  // hand acting at each of them.
  int SleepsUntilReturn(const std::function<void(int)>& hand, const std::function<void()>& wait) {
    platform->clock.sleeps = 0;
    platform->clock.hand = hand;
    wait();
    platform->clock.hand = nullptr;
    return platform->clock.sleeps;
  }

  TestFolder folder;
  SdlPlatformWithHand* platform = nullptr;
  bool started = false;
  std::string window;  // the engine window's X id
  int32_t originX = -1;
  int32_t originY = -1;
};

TEST_F(EngineInputTest, ThePointerMovedFromOutsideIsReadWhereItIs) {
  Start();
  MovePointer(10, 10);
  SHOWFRAME();
  MouseQuery q = QueryMouse();
  EXPECT_EQ(q.x, 10);
  EXPECT_EQ(q.y, 10);
  // Where the pointer is put in the window, and where QUERYMOUSE reads it:
  // kept on the screen. The movement is from the last kept position.
  const struct {
    int32_t x, y, readX, readY;
  } points[] = {{48, 36, 48, 36},    {200, 150, 200, 150}, {319, 239, 319, 239}, {0, 0, 0, 0},
                {-30, 100, 0, 100},  {400, 20, 319, 20},   {160, 120, 160, 120}};
  int32_t keptX = 10;
  int32_t keptY = 10;
  for (const auto& p : points) {
    SCOPED_TRACE(testing::Message() << "pointer at " << p.x << "," << p.y);
    MovePointer(p.x, p.y);
    SHOWFRAME();
    EXPECT_EQ(GETMOUSEVALUE(0), p.x - keptX);
    EXPECT_EQ(GETMOUSEVALUE(1), p.y - keptY);
    q = QueryMouse();
    EXPECT_EQ(q.x, p.readX);
    EXPECT_EQ(q.y, p.readY);
    keptX = p.readX;
    keptY = p.readY;
  }
}

TEST_F(EngineInputTest, AClickBetweenTwoReadsIsSeenOnceByTheReadOfItsButton) {
  Start();
  MovePointer(100, 100);
  SHOWFRAME();
  EXPECT_EQ(GETMOUSEVALUE(0), 100 - 160);  // from where start-up put it
  // The X button, and the GETMOUSEVALUE that reads it.
  const struct {
    int button;
    int value;
  } clicks[] = {{1, 3}, {3, 4}, {2, 5}};
  for (const auto& c : clicks) {
    SCOPED_TRACE(testing::Message() << "button " << c.button);
    SHOWFRAME();
    const std::string b = std::to_string(c.button);
    ASSERT_TRUE(Hand("mousedown " + b + " mouseup " + b));
    // Reads of the other values neither see it nor take it.
    for (int k = 0; k < 6; ++k) {
      if (k != c.value) {
        EXPECT_EQ(GETMOUSEVALUE(k), 0) << k;
      }
    }
    EXPECT_EQ(GETMOUSEVALUE(c.value), 1);
    EXPECT_EQ(GETMOUSEVALUE(c.value), 0);
  }
  SHOWFRAME();
  ASSERT_TRUE(Hand("mousedown 1 mouseup 1 mousedown 3 mouseup 3"));
  MouseQuery q = QueryMouse();
  EXPECT_EQ(q.left, 1);
  EXPECT_EQ(q.right, 1);
  q = QueryMouse();
  EXPECT_EQ(q.left, 0);
  EXPECT_EQ(q.right, 0);
}

// A button held across reads reads held at each, and its press counts once:
// not again at its release. QUERYMOUSE reports no middle button and leaves
// its click to the read of it.
TEST_F(EngineInputTest, AHeldButtonReadsHeldAndItsPressCountsOnce) {
  Start();
  MovePointer(100, 100);
  SHOWFRAME();
  ASSERT_TRUE(Hand("mousedown 1"));
  EXPECT_EQ(GETMOUSEVALUE(3), 1);
  EXPECT_EQ(GETMOUSEVALUE(3), 1);
  ASSERT_TRUE(Hand("mouseup 1"));
  EXPECT_EQ(GETMOUSEVALUE(3), 0);
  ASSERT_TRUE(Hand("mousedown 3"));
  EXPECT_EQ(QueryMouse().right, 1);
  EXPECT_EQ(QueryMouse().right, 1);
  ASSERT_TRUE(Hand("mouseup 3"));
  EXPECT_EQ(QueryMouse().right, 0);
  ASSERT_TRUE(Hand("mousedown 2 mouseup 2"));
  QueryMouse();
  EXPECT_EQ(GETMOUSEVALUE(5), 1);
  EXPECT_EQ(GETMOUSEVALUE(5), 0);
}

TEST_F(EngineInputTest, InputBetweenTwoPassesEndsTheIdleWaitAtTheNext) {
  Start();
  MovePointer(100, 100);
  // What the hand does at the first sleep; a wait without input takes 15.
  const struct {
    const char* what;
    std::string xdo;
    int value;  // the GETMOUSEVALUE that still finds the click afterwards
    int sleeps;
  } hands[] = {{"nothing", "", -1, 15},
               {"a move", "mousemove --sync " + ScreenPoint(150, 110), -1, 1},
               {"a click", "mousedown 1 mouseup 1", 3, 1},
               {"a right click", "mousedown 3 mouseup 3", 4, 1}};
  for (const auto& h : hands) {
    SCOPED_TRACE(h.what);
    SHOWFRAME();
    QueryMouse();  // the kept position is where the pointer is
    const int sleeps = SleepsUntilReturn(
        [&](int sleep) {
          if (sleep == 1 && !h.xdo.empty()) Hand(h.xdo);
        },
        WaitAnyInput);
    EXPECT_EQ(sleeps, h.sleeps);
    // Ending the wait did not take the click from the program's read.
    if (h.value >= 0) {
      EXPECT_EQ(GETMOUSEVALUE(h.value), 1);
    }
  }
}

// Outside the window no event tells where the pointer is, and the server
// is asked at most once a frame: where no frame is shown, as in a wait,
// once a frame's time.
TEST_F(EngineInputTest, APointerMovedOutsideTheWindowEndsTheIdleWait) {
  Start();
  MovePointer(400, 20);  // read as 319, 20
  SHOWFRAME();
  QueryMouse();
  const int sleeps = SleepsUntilReturn(
      [&](int sleep) {
        if (sleep == 1) Hand("mousemove --sync " + ScreenPoint(400, 60));
      },
      WaitAnyInput);
  EXPECT_LT(sleeps, 15) << "the wait never saw the pointer move";
  EXPECT_EQ(QueryMouse().y, 60);
}

TEST_F(EngineInputTest, AQuickClickEndsTheWaitForTheMouse) {
  Start();
  MovePointer(100, 100);
  SHOWFRAME();
  // Quick clicks at the first three sleeps; from the fourth the button is
  // held, which ends the wait whether the clicks were seen or not.
  const int sleeps = SleepsUntilReturn(
      [](int sleep) {
        if (sleep <= 3) Hand("mousedown 1 mouseup 1");
        if (sleep == 4) Hand("mousedown 1");
      },
      WAITFORMOUSE);
  EXPECT_EQ(sleeps, 1);
}

// A wait that ends on a key takes the clicks it looked at: a menu after a
// "press a key" screen does not see a click made long before. The key comes
// in the idle wait the click ended, or in a later one.
TEST_F(EngineInputTest, AClickDuringAWaitForAKeyIsGoneAfterIt) {
  Start();
  MovePointer(100, 100);
  for (int keyAt : {4, 20}) {
    SCOPED_TRACE(testing::Message() << "key at sleep " << keyAt);
    SHOWFRAME();
    QueryMouse();
    SleepsUntilReturn(
        [&](int sleep) {
          if (sleep == 1) Hand("mousedown 1 mouseup 1 mousedown 3 mouseup 3");
          if (sleep == keyAt) Hand("keydown a");
        },
        WAITFORKEY);
    Hand("keyup a");
    const MouseQuery q = QueryMouse();
    EXPECT_EQ(q.left, 0);
    EXPECT_EQ(q.right, 0);
  }
}

TEST_F(EngineInputTest, AJoystickDetachedAndAttachedAgainIsReadAgain) {
  // Sticks attached, and those that go to sleep and wake again; the engine
  // takes the first ten. Woken, the first lost is held right, the second
  // left, each with button 0 down. Sticks of one kind cannot be told apart:
  // two woken together may come back as each other, but never as one.
  const struct {
    int attached;
    std::vector<int> lost;
  } cases[] = {{1, {0}}, {10, {4}}, {11, {9}}, {10, {2, 7}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.attached << " sticks, stick " << c.lost[0] << " lost");
    VirtualSticks sticks;
    sticks.Attach(c.attached);
    Start();
    const int count = std::min(c.attached, 10);
    EXPECT_EQ(COUNTJOYSTICKS(), count);
    sticks.SetAxis(c.lost[0], 0, 32767);
    EXPECT_EQ(JOYAXISX(c.lost[0]), 1);

    for (int k : c.lost) sticks.Detach(k);
    EXPECT_EQ(JOYAXISX(c.lost[0]), 0);
    for (size_t i = 0; i < c.lost.size(); ++i) {
      sticks.AttachAgain(c.lost[i]);
      sticks.SetAxis(c.lost[i], 0, i == 0 ? 32767 : -32768);
      sticks.SetButton(c.lost[i], 0, true);
    }
    EXPECT_EQ(COUNTJOYSTICKS(), count);
    double sum = 0;
    for (int j = 0; j < count; ++j) {
      const bool lost = std::find(c.lost.begin(), c.lost.end(), j) != c.lost.end();
      EXPECT_EQ(std::abs(JOYAXISX(j)), lost ? 1 : 0) << j;
      EXPECT_EQ(JOYBUTTON(j, 0), lost ? 128 : 0) << j;
      sum += JOYAXISX(j);
    }
    EXPECT_EQ(sum, c.lost.size() == 1 ? 1 : 0);
    // A held button ends the idle wait in its first pass.
    EXPECT_EQ(SleepsUntilReturn(nullptr, WaitAnyInput), 0);
    Stop();
  }
}

// Sticks lost and put back, with others that came meanwhile (strangers the
// engine does not read: of the same kind or another, at a lost stick's SDL
// index or after it). Sticks of one kind cannot be told apart: the first
// number lost takes the first device of its kind back; a device of another
// kind is taken only where none of its own came back. Stick k holds its
// button k, so the stick a number reads is seen.
TEST_F(EngineInputTest, LostSticksComeBackUnderTheirNumbersByKindAndOrder) {
  using K = VirtualSticks::Kind;
  // A step: 'd' detaches stick k, 'a' attaches it again, 's' attaches a new
  // stick (the next k) of the kind given, 'r' reads every number.
  struct Step {
    char what;
    int k;
    K kind = K::kPad;
  };
  const struct {
    const char* what;
    std::vector<K> sticks;
    std::vector<Step> steps;
    std::vector<int> readOrder;  // the numbers, in the order first read
    std::vector<int> reads;      // the stick each number reads then
  } cases[] = {
      {"two pads back in the other order, 0 read first", {K::kPad, K::kPad},
       {{'d', 0}, {'d', 1}, {'a', 1}, {'a', 0}}, {0, 1}, {1, 0}},
      {"two pads back in the other order, 1 read first", {K::kPad, K::kPad},
       {{'d', 0}, {'d', 1}, {'a', 1}, {'a', 0}}, {1, 0}, {1, 0}},
      {"a pad back after a stick of another kind came", {K::kPad, K::kPad},
       {{'d', 0}, {'s', 2, K::kArcade}, {'a', 0}}, {0, 1}, {0, 1}},
      {"a pad back before a stick of another kind came", {K::kPad, K::kPad},
       {{'d', 0}, {'a', 0}, {'s', 2, K::kArcade}}, {0, 1}, {0, 1}},
      {"an arcade stick back after a pad came at its index", {K::kPad, K::kArcade},
       {{'d', 1}, {'s', 2, K::kPad}, {'a', 1}}, {1, 0}, {0, 1}},
      {"only a stick of another kind came, at the lost one's index", {K::kPad, K::kArcade},
       {{'d', 1}, {'s', 2, K::kPad}}, {1, 0}, {0, 2}},
      {"a pad put back three times, a new pad coming before each loss", {K::kPad, K::kPad},
       {{'s', 2}, {'d', 0}, {'a', 0}, {'r', 0}, {'s', 3}, {'d', 0}, {'a', 0}, {'r', 0},
        {'s', 4}, {'d', 0}, {'a', 0}},
       {0, 1}, {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    VirtualSticks sticks;
    for (K kind : c.sticks) sticks.Attach(1, kind);
    Start();
    ASSERT_EQ(COUNTJOYSTICKS(), static_cast<double>(c.sticks.size()));
    for (const Step& step : c.steps) {
      if (step.what == 'd') sticks.Detach(step.k);
      if (step.what == 'a') sticks.AttachAgain(step.k);
      if (step.what == 's') sticks.Attach(1, step.kind);
      for (int n = 0; step.what == 'r' && n < static_cast<int>(c.sticks.size()); ++n) {
        JOYBUTTON(n, 0);
      }
    }
    for (int k = 0; k < sticks.Count(); ++k) sticks.SetButton(k, k, true);
    for (size_t i = 0; i < c.readOrder.size(); ++i) {
      const int n = c.readOrder[i];
      const int expected = c.reads[static_cast<size_t>(n)];
      for (int k = 0; k < sticks.Count(); ++k) {
        EXPECT_EQ(JOYBUTTON(n, k), k == expected ? 128 : 0) << "number " << n << ", button " << k;
      }
    }
    Stop();
  }
}

// Runs c in a child process: the engine up, a channel's file open, c's
// before, then c's during, its window destroyed by another client where it
// first waits. The server tells the engine's connection at once; where
// told, the engine must end from there without waiting again (for input or
// a frame's time), exit code 0 and the channel's file written. Where not
// told, a request on the gone window must show it. A program that runs on
// without its window fails, not hangs.
void EngineInputTest::ExpectTheEndOfADestroyedWindow(const DestroyedWindowCase& c, bool told) {
  SCOPED_TRACE(c.what);
  const std::string kept = folder.Path() + "/kept.txt";
  EXPECT_EXIT(
      {
        signal(SIGALRM, [](int) {
          const char said[] = "the program still ran 60 s after its window was destroyed\n";
          (void)!write(2, said, sizeof said - 1);
          _exit(6);
        });
        alarm(60);
        Start();
        FILEOPEN(0, BasicString(kept.c_str()), 0);
        FILEWRITELINE(0, BasicString(c.what));
        if (!told) XSelectInput(engineDisplay, std::stoul(window), NoEventMask);
        c.before();
        // The frame whose wait the window was destroyed in; -1 before.
        double destroyedIn = -1;
        platform->clock.step = [&] {
          if (destroyedIn < 0) {
            destroyedIn = engineSettings.frameTimeNow;
            OtherClient().Destroy(window);
            XSync(engineDisplay, False);
            return;
          }
          // That wait may run out (the last stretch of a frame's wait reads
          // only the clock); a later one, or a sleep, is one too many.
          const bool later = platform->clock.sleeping || engineSettings.frameTimeNow != destroyedIn;
          if (told && later && !EndIsUnderway()) {
            std::fputs("the engine waited on after its window was destroyed\n", stderr);
            _exit(3);
          }
        };
        c.during();
        std::fputs("the wait returned\n", stderr);
        _exit(4);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(folder.ReadFile("kept.txt"), std::string(c.what) + "\r\n");
}

// Another client destroying the window ends the program as closing it
// does, through the end sequence, and at once: in every wait, paused in
// the background, in a frame, at full screen, during a change of the
// screen mode and during a movie. SDL would wait for ever to see a gone
// window mapped again: the end shows it nothing.
TEST_F(EngineInputTest, AWindowDestroyedFromOutsideEndsTheProgramAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string movie = folder.Path() + "/movie.mkv";
  ASSERT_TRUE(WriteMovie(movie, MovieShape{}));
  const auto frames = [] {
    for (;;) SHOWFRAME();
  };
  const auto fullScreen = [] {
    SCREENMODE(1024, 768, 1);
    if (ISFULLSCREEN() != 1) {
      std::fputs("no full screen\n", stderr);
      _exit(5);
    }
  };
  const DestroyedWindowCase cases[] = {
      {"a frame", [] {}, frames},
      {"WaitAnyInput", [] {},
       [] {
         for (;;) WaitAnyInput();
       }},
      {"WAITFORKEY", [] {}, [] { WAITFORKEY(); }},
      {"WAITFORMOUSE", [] {}, [] { WAITFORMOUSE(); }},
      {"TEXTINPUT", [] {},
       [] {
         BasicString text;
         TEXTINPUT(text, 10, 10);
       }},
      {"paused",
       [] {
         static OtherClient other;
         Hand("windowfocus --sync " + other.WindowId());
         while (engineSettings.paused == 0) engineSettings.renderer->PumpMessages();
       },
       frames},
      {"hidden", [] { engineSettings.renderer->HideScreenWindow(); }, frames},
      {"full screen", fullScreen, frames},
      {"SCREENMODE into full screen", [] {},
       [&] {
         fullScreen();
         frames();
       }},
      {"SCREENMODE out of full screen", fullScreen,
       [&] {
         SCREENMODE(320, 240, 0);
         frames();
       }},
      {"a movie", [] {},
       [&] {
         for (;;) PLAYMOVIE(BasicString(movie.c_str()));
       }},
  };
  setenv("QUORRAL_GONE_WINDOW_UNMAPPED", "1", 1);
  for (const DestroyedWindowCase& c : cases) {
    ExpectTheEndOfADestroyedWindow(c, true);
  }
  unsetenv("QUORRAL_GONE_WINDOW_UNMAPPED");
}

// Where no event tells of the window's end (its events not asked for), a
// request on it fails, and the window is asked after. SDL, which saw no
// unmapping, holds the window for shown and would wait for ever to see it
// unmapped: the end hides it from SDL without a request.
TEST_F(EngineInputTest, AWindowDestroyedUntoldIsFoundByTheRequestThatFails) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const DestroyedWindowCase untold = {"untold", [] {}, [] {
                                        for (;;) SHOWFRAME();
                                      }};
  ExpectTheEndOfADestroyedWindow(untold, false);
}

// SIGTERM ends the program as closing its window does, at its next pump; a
// program that takes no quit any more still ends by it: one stuck in its
// end sequence at the first, any other at the second.
TEST_F(EngineInputTest, SigtermEndsTheProgramAlsoWhereItCannotTakeTheQuit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        alarm(60);
        Start();
        raise(SIGTERM);
        for (;;) SHOWFRAME();
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        alarm(60);
        Start();
        raise(SIGTERM);
        raise(SIGTERM);
        for (;;) pause();
      },
      testing::KilledBySignal(SIGTERM), "");
  EXPECT_EXIT(
      {
        alarm(60);
        Start();
        engineSettings.leaveRoutine = [] {
          raise(SIGTERM);
          for (;;) pause();
        };
        EndProgram();
      },
      testing::KilledBySignal(SIGTERM), "");
}

// The program's files are written before its window and renderer go, at
// its end and where it hands over to another program: an end signal while
// they go (one during the end, or a second) ends the program at once, and
// finds the channel's file and the changed INI document written whole.
TEST_F(EngineInputTest, FilesAreWrittenBeforeTheWindowGoes) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string kept = folder.Path() + "/kept.txt";
  const std::string settings = folder.Path() + "/settings.ini";
  for (const bool handingOver : {false, true}) {
    EXPECT_EXIT(
        {
          alarm(60);
          Start();
          FILEOPEN(0, BasicString(kept.c_str()), 0);
          FILEWRITELINE(0, BasicString("kept"));
          INISELECT(BasicString(settings.c_str()));
          INIWRITE(BasicString("game"), BasicString("round"), BasicString("3"));
          engineSettings.shutdownRoutine = [] {
            raise(SIGTERM);
            raise(SIGTERM);
            ShutdownDesktopEngine();
          };
          if (handingOver) ENDANDRUN(BasicString("/nonexistent/program"));
          EndProgram();
        },
        testing::KilledBySignal(SIGTERM), "")
        << (handingOver ? "ENDANDRUN" : "EndProgram");
    EXPECT_EQ(folder.ReadFile("kept.txt"), "kept\r\n") << handingOver;
    EXPECT_EQ(folder.ReadFile("settings.ini"), "[game]\r\nround=3\r\n") << handingOver;
    std::remove(kept.c_str());
    std::remove(settings.c_str());
  }
}

}  // namespace
