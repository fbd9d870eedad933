/*
 * Tests the per-frame commands on a running engine whose clock is virtual, so waits and stamps are
 * exact: frame time, pacing against the due time, messages handled while waiting, state reset
 * after each frame, the escape, background and debug switches, restarting music and SLEEPMS.
 * ProgramEndTest then runs each way of ending inside a death test that must exit with code 0. The
 * parent process afterwards reads the error log and the files left in the test's folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <string>
#include <vector>

#include "core/engine_lifetime.h"
#include "core/engine_settings.h"
#include "core/file_channel.h"
#include "core/runtime_error.h"
#include "desktop/engine_startup.h"
#include "desktop/frame_commands.h"
#include "desktop/main_window_proc.h"
#include "desktop/media/media_window.h"
#include "desktop/music_commands.h"
#include "desktop/platform/window_message.h"
#include "desktop/renderer/zeza_ro_zaderozi.h"
#include "desktop/scan_codes.h"
#include "scene3d/scene3d_commands.h"
#include "tests/desktop/engine_fixture.h"
#include "tests/desktop/stub_media_window.h"

namespace {

// One frame period at 60 fps in milliseconds, about 16.667.
constexpr double kSixtyHz = 1000.0 / 60.0;

using FrameCommandTest = RunningEngineFixture;

TEST_F(FrameCommandTest, FrameTimeIsTheTimeBetweenTwoFrames) {
  platform->clock.AdvanceMilliseconds(5);
  SHOWFRAME();
  platform->clock.AdvanceMilliseconds(3);
  SHOWFRAME();
  // From the first stamp (5 ms into the period) the wait runs to the end of
  // the period, then 3 ms of drawing: one period less 2 ms.
  EXPECT_NEAR(FRAMETIME(), kSixtyHz - 2, 0.01);
  // Two calls in a row give the same value: the time is kept from the last frame.
  EXPECT_DOUBLE_EQ(FRAMETIME(), FRAMETIME());
}

TEST_F(FrameCommandTest, FrameRateSetsTheInterval) {
  const struct {
    double fps;
    double interval;
  } cases[] = {{0, 2.0}, {-5, 2.0}, {60, kSixtyHz}, {30.9, 1000.0 / 30}};
  for (const auto& c : cases) {
    FRAMERATE(c.fps);
    EXPECT_DOUBLE_EQ(engineSettings.renderer->frameInterval, c.interval) << c.fps;
  }
}

TEST_F(FrameCommandTest, PacingOnTimeAndAfterAnOverrun) {
  ZezaROZaderozi& r = *engineSettings.renderer;
  // The due time of the first frame, taken before any frame is shown.
  const double due = r.nextFrameDue;
  platform->clock.AdvanceMilliseconds(5);
  SHOWFRAME();
  EXPECT_NEAR(platform->clock.NowMilliseconds(), due, 0.002);  // waited for the due time
  // On time, the next due time is exactly one interval on.
  EXPECT_NEAR(r.nextFrameDue, due + kSixtyHz, 1e-6);

  const double before = platform->clock.NowMilliseconds();
  platform->clock.AdvanceMilliseconds(2.5 * kSixtyHz);  // overran by 2.5 intervals
  SHOWFRAME();
  EXPECT_NEAR(platform->clock.NowMilliseconds(), before + 2.5 * kSixtyHz, 0.002);  // no wait
  // The due times one and two intervals on are skipped: the next is the
  // first after now.
  EXPECT_NEAR(r.nextFrameDue, due + 3 * kSixtyHz, 1e-6);
}

// Globals, because the window procedure is a plain function with nowhere to hold the test's vector
// and clock.
std::vector<double>* messageTimes = nullptr;
OffscreenPlatform* timedPlatform = nullptr;

// Notes the virtual time at which each message reaches the window procedure.
int32_t NoteMessageTime(PlatformWindow*, WindowMessage, int32_t) {
  messageTimes->push_back(timedPlatform->clock.NowMilliseconds());
  return 0;
}

TEST_F(FrameCommandTest, TheWaitSleepsHandlingEachMessageAsItComesAndShowsTheFrameOnTime) {
  ZezaROZaderozi& r = *engineSettings.renderer;
  std::vector<double> times;
  messageTimes = &times;
  timedPlatform = platform;
  platform->SetWindowProcedure(NoteMessageTime);
  VirtualClock& clock = platform->clock;
  const double due = r.nextFrameDue;
  clock.AdvanceMilliseconds(2);
  const double start = clock.NowMilliseconds();
  platform->QueueMessage(WindowMessage::kOther, 0, start + 6.25);
  platform->QueueMessage(WindowMessage::kOther, 0, start + 9.5);
  // Stamped half a period after this frame's due time, so this frame's wait must not deliver it.
  platform->QueueMessage(WindowMessage::kOther, 0, due + kSixtyHz / 2);  // next frame's
  const double spunBefore = clock.spunMilliseconds;
  const double waitedBefore = clock.waitedMilliseconds;
  SHOWFRAME();
  ASSERT_EQ(times.size(), 2u);
  EXPECT_NEAR(times[0], start + 6.25, 0.002);
  EXPECT_NEAR(times[1], start + 9.5, 0.002);
  EXPECT_NEAR(clock.NowMilliseconds(), due, 0.002);
  // The wait is mostly slept, not spun: at most 1.5 ms spun, and the sleeps cover all but 1.5 ms
  // of the gap up to the due time.
  EXPECT_LE(clock.spunMilliseconds - spunBefore, 1.5);
  EXPECT_GE(clock.waitedMilliseconds - waitedBefore, due - start - 1.5);

  // The second frame's wait delivers the third message and ends one interval after the first due
  // time.
  SHOWFRAME();
  ASSERT_EQ(times.size(), 3u);
  EXPECT_NEAR(times[2], due + kSixtyHz / 2, 0.002);
  EXPECT_NEAR(clock.NowMilliseconds(), due + kSixtyHz, 0.002);
  // Put back before teardown, since the globals point into this test's stack.
  platform->SetWindowProcedure(MainWindowProc);
}

TEST_F(FrameCommandTest, ResetsTheDrawingStateForTheNextFrame) {
  ZezaROZaderozi& r = *engineSettings.renderer;
  // Blend alpha, viewport and second texture are changed first, so the checks below show SHOWFRAME
  // putting them back.
  r.SetBlendMode(0.5f);
  r.SetViewport(10, 10, 50, 50);
  USEBUMPTEXTURE(1);
  SHOWFRAME();
  EXPECT_FLOAT_EQ(r.currentAlpha, 1.0f);
  EXPECT_EQ(r.viewportWidth, 320);
  EXPECT_EQ(r.viewportHeight, 240);
  EXPECT_EQ(scene3dCommandState.secondTexture, 0);
  // 0 is black: the new frame starts cleared.
  EXPECT_EQ(platform->CurrentWindow()->PixelAt(0, 0), 0u);  // cleared after presenting
}

TEST_F(FrameCommandTest, EscapeIsIgnoredWhileSwitchedOff) {
  ESCAPEQUITS(0);
  platform->HoldKey(kScanEscape);
  const int32_t presented = platform->CurrentWindow()->presentCount;
  SHOWFRAME();
  SHOWFRAME();
  // Still running: both frames were shown and the engine is still there.
  EXPECT_EQ(platform->CurrentWindow()->presentCount, presented + 2);
  EXPECT_NE(engineSettings.renderer, nullptr);
  EXPECT_EQ(engineSettings.errorCode, 0);
}

TEST_F(FrameCommandTest, EscapeSwitchTakesAnyNonZeroValue) {
  ESCAPEQUITS(0);
  EXPECT_EQ(engineSettings.escapeQuits, 0);
  // 0.5 is not zero, so the switch is stored as 1.
  ESCAPEQUITS(0.5);
  EXPECT_EQ(engineSettings.escapeQuits, 1);
  PAUSEINBACKGROUND(0);
  EXPECT_EQ(engineSettings.pauseWhenInactive, 0);
}

TEST_F(FrameCommandTest, DebugModeRaisesTheWindowEveryFrame) {
  engineSettings.debugMode = 1;
  const int32_t before = platform->CurrentWindow()->raiseCount;
  SHOWFRAME();
  SHOWFRAME();
  EXPECT_EQ(platform->CurrentWindow()->raiseCount, before + 2);
}

// Records each call to the music player in the test's log and answers 0, with GetLength giving the
// length it was made with; the destructor logs "closed" so freeing the player shows too.
class FakeMusic : public StubMediaWindow {
 public:
  explicit FakeMusic(std::vector<std::string>& log, int32_t length) : log_(log), length_(length) {}
  int32_t Play() override { return Note("play"); }
  int32_t SeekToStart() override { return Note("seek"); }
  int32_t Stop() override { return Note("stop"); }
  int32_t SetTimeFormat(const char* format) override { return Note(std::string("format ") + format); }
  int32_t GetLength() override {
    Note("length");
    return length_;
  }
  ~FakeMusic() override { log_.push_back("closed"); }

 private:
  int32_t Note(const std::string& what) {
    log_.push_back(what);
    return 0;
  }
  std::vector<std::string>& log_;
  int32_t length_;
};

TEST_F(FrameCommandTest, EndedMusicIsRestartedAndShortPiecesCountAsHalfASecond) {
  std::vector<std::string> log;
  engineSettings.musicWindow = new FakeMusic(log, 0);
  // The piece counts as ended once the virtual clock reaches 100 ms.
  engineSettings.musicEndTime = 100;
  RestartEndedMusic();
  EXPECT_TRUE(log.empty());  // not yet ended
  platform->clock.AdvanceMilliseconds(100);
  RestartEndedMusic();
  const std::vector<std::string> restart = {"format ms", "length", "play", "seek", "play"};
  EXPECT_EQ(log, restart);
  // A length of 0 counts as half a second, so the new end time is 100 + 500 = 600.
  EXPECT_DOUBLE_EQ(engineSettings.musicEndTime, 600);
  HALTMUSIC();  // the player writes to this test's log
  EXPECT_EQ(log.back(), "closed");
}

TEST_F(FrameCommandTest, SleepGoesThroughTheEngineClock) {
  SLEEPMS(25.9);
  SLEEPMS(-3);
  SLEEPMS(0.0 / 0.0);
  // Only whole milliseconds are slept: 25.9 gives 25, and -3 and NaN add nothing.
  EXPECT_DOUBLE_EQ(platform->clock.sleptMilliseconds, 25);
}

// Each of these ends the program as a normal end with code 0.
class ProgramEndTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // With this style the child process runs the test again from its start, so the engine started
    // inside each EXPECT_EXIT runs in the child alone.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
  }
  // Called inside each death statement, not in SetUp, so the parent never starts the engine.
  void Start() { StartGameEngineQuietly(); }
};

TEST_F(ProgramEndTest, EscapeEndsTheProgram) {
  EXPECT_EXIT(
      {
        Start();
        platform->HoldKey(kScanEscape);
        SHOWFRAME();
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(ProgramEndTest, AltF4EndsTheProgramEvenWithEscapeSwitchedOff) {
  EXPECT_EXIT(
      {
        Start();
        ESCAPEQUITS(0);
        platform->HoldKey(kScanLeftAlt);
        platform->HoldKey(kScanF4);
        SHOWFRAME();
      },
      testing::ExitedWithCode(0), "");
}

// The error log's end record: a header, the code and the number the tests pass as 6 alongside
// SetSourcePosition(3, 7), then 7 and 3, each line ending in CR LF. The text is static so the
// returned pointer stays valid after the call.
const char* EndRecord(int code, int lineMinusOne) {
  static std::string text;
  text = "-End On Line\r\n" + std::to_string(code) + "\r\n" + std::to_string(lineMinusOne) +
         "\r\n7\r\n3\r\n";
  return text.c_str();
}

TEST_F(ProgramEndTest, ClosingTheWindowWritesTheEndRecordInDebugMode) {
  EXPECT_EXIT(
      {
        Start();
        engineSettings.debugMode = 1;
        SetSourcePosition(3, 7);
        SetRuntimeError(20);  // a close leaves the recorded code as it is
        platform->QueueMessage(WindowMessage::kClose);
        SHOWFRAME();
      },
      testing::ExitedWithCode(0), "");
  // Read in the parent after the child has ended; the log is in the test folder both share.
  EXPECT_EQ(ErrorLogText(), EndRecord(20, 6));
}

TEST_F(ProgramEndTest, AFatalErrorEndsWithItsCodeInTheRecord) {
  EXPECT_EXIT(
      {
        Start();
        engineSettings.debugMode = 1;
        SetSourcePosition(3, 7);
        FatalRuntimeError(kErrorBadIndex);
      },
      testing::ExitedWithCode(0), "");
  // The record carries kErrorBadIndex as code 9.
  EXPECT_EQ(ErrorLogText(), EndRecord(9, 6));
}

TEST_F(ProgramEndTest, TheEscapeKeyRecordsANormalEnd) {
  EXPECT_EXIT(
      {
        Start();
        engineSettings.debugMode = 1;
        SetSourcePosition(3, 7);
        SetRuntimeError(20);
        platform->HoldKey(kScanEscape);
        SHOWFRAME();
      },
      testing::ExitedWithCode(0), "");
  // A normal end records 0 even though error 20 was set just before.
  EXPECT_EQ(ErrorLogText(), EndRecord(0, 6));
}

// Every end, the window's closing too, writes an open channel's file back
// whole where it was opened, and leaves nothing beside it. The desktop's
// writes are not held back: one the disk refuses fails at the write itself
// (error 3, the old file kept), so nothing is left to fail at the end.
TEST_F(ProgramEndTest, EveryEndWritesAnOpenChannelBackWhole) {
  const std::string name = folder + "/keep.dat";
  struct End {
    const char* name;
    void (*run)(OffscreenPlatform*);
  } ends[] = {
      {"ENDPROGRAM", [](OffscreenPlatform*) { ENDPROGRAM(); }},
      {"fatal error", [](OffscreenPlatform*) { FatalRuntimeError(kErrorBadIndex); }},
      {"window closed",
       [](OffscreenPlatform* p) {
         p->QueueMessage(WindowMessage::kClose);
         SHOWFRAME();
       }},
  };
  for (const End& end : ends) {
    // Each round starts from the old contents, so a pass can only come from this round's child.
    std::ofstream(name, std::ios::binary | std::ios::trunc) << "old keep\r\n";
    EXPECT_EXIT(
        {
          Start();
          if (FILEOPEN(1, name.c_str(), 0) != 1) std::_Exit(76);
          FILEWRITELINE(1, "new line");
          end.run(platform);
        },
        testing::ExitedWithCode(0), "")
        << end.name;
    std::ifstream in(name, std::ios::binary);
    // Only the written line is left: the old contents are replaced, not added to.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "new line\r\n")
        << end.name;
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      entries.push_back(entry.path().filename().string());
    }
    // The folder holds nothing but keep.dat, so no working copy is left beside it.
    EXPECT_EQ(entries, std::vector<std::string>{"keep.dat"}) << end.name;
  }
}

TEST_F(ProgramEndTest, EndAndRunStartsTheOtherProgramWithoutAnEndRecord) {
  const std::string mark = folder + "/started";
  EXPECT_EXIT(
      {
        Start();
        engineSettings.debugMode = 1;
        // Started directly: the shell is a program like any other.
        ENDANDRUN(("sh -c \"echo started > '" + mark + "'\"").c_str());
      },
      testing::ExitedWithCode(0), "");
  std::string text;
  // Polls up to 200 times 10 ms, two seconds in all, for the mark the other program writes.
  for (int i = 0; i < 200 && text.empty(); ++i) {  // the other program runs on its own
    std::ifstream in(mark);
    std::getline(in, text);
    if (text.empty()) usleep(10000);
  }
  EXPECT_EQ(text, "started");
  // No end record is written even in debug mode.
  EXPECT_EQ(ErrorLogText(), "");
  std::remove(mark.c_str());
}

TEST_F(ProgramEndTest, EndAndRunEndsEvenWhenTheOtherProgramCannotStart) {
  EXPECT_EXIT(
      {
        Start();
        ENDANDRUN("/nonexistent/program");
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(ProgramEndTest, TheGamesEndWritesNoRecordOutsideDebugMode) {
  EXPECT_EXIT(
      {
        Start();
        ENDPROGRAM();
      },
      testing::ExitedWithCode(0), "");
  // Outside debug mode the log stays empty.
  EXPECT_EQ(ErrorLogText(), "");
}

}  // namespace
