#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/frame_wait.h"
#include "desktop/platform/virtual_clock.h"
#include "tests/renderer/recording_renderer.h"

namespace {

constexpr double kSixtyHz = 1000.0 / 60.0;

TEST(NextFrameDue, FollowsTheGridAndSkipsMissedPeriodsWhole) {
  struct Case {
    double due, interval, now, expected;
  };
  const Case cases[] = {
      {100, 10, 105, 110},   // on time: one interval on
      {100, 10, 110, 110},   // exactly due
      {100, 10, 135, 140},   // late by 2.5 intervals: two due times skipped
      {100, 10, 150, 150},   // a grid point that equals now is the next due time
      {0, 2.0, 0.5, 2.0},    // frame rate 0 still steps by 2 ms
      {100, 10, 50, 110},    // a clock behind the due time never moves it back
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ZezaROZaderozi::NextFrameDue(c.due, c.interval, c.now), c.expected)
        << c.due << " " << c.interval << " " << c.now;
  }
}

TEST(NextFrameDue, EndsWhenTheIntervalIsBelowTheResolutionOfTheTimes) {
  // 4e12 ms is representable only in steps of about 5e-4 ms; stepping one
  // interval at a time could never pass now.
  const double due = 4.0e12;
  const double interval = 1000.0 / 2147483647.0;
  const double now = due + 1000.0;
  const double next = ZezaROZaderozi::NextFrameDue(due, interval, now);
  EXPECT_GE(next, now);
  EXPECT_LE(next - now, 0.01);
}

TEST(FrameWaitSleepMs, SleepsWholeMillisecondsEndingAboutTheSpinBeforeTheDueTime) {
  struct Case {
    double left;
    int32_t sleep;
  };
  const Case cases[] = {
      {kSixtyHz, 16},  // wakes 0.67 ms before the due time
      {15.4, 14},      // 1.4 ms before
      {1.6, 1},        // the shortest sleep
      {1.4, 0},        // the rest is spun
      {0.2, 0},
      {-3, 0},         // late
      {1e12, 1000},    // a long wait wakes every second to look again
  };
  for (const Case& c : cases) EXPECT_EQ(FrameWaitSleepMs(c.left), c.sleep) << c.left;
  EXPECT_EQ(FrameWaitSleepMs(std::nan("")), 0);
}

TEST(FrameInterval, NonPositiveRatesGiveTwoMilliseconds) {
  EXPECT_DOUBLE_EQ(ZezaROZaderozi::FrameIntervalOf(0), 2.0);
  EXPECT_DOUBLE_EQ(ZezaROZaderozi::FrameIntervalOf(-5), 2.0);
  EXPECT_DOUBLE_EQ(ZezaROZaderozi::FrameIntervalOf(60), kSixtyHz);
}

class PacingTest : public ::testing::Test {
 protected:
  VirtualClock clock;
  RecordingRenderer renderer{clock};
  void SetUp() override { renderer.frameInterval = kSixtyHz; }
};

TEST_F(PacingTest, ConstructionTakesTheCounterAndShowsTheFirstFrameAtOnce) {
  EXPECT_EQ(renderer.hasCounter, 1);
  EXPECT_DOUBLE_EQ(renderer.counterFrequency, 1e6);
  EXPECT_DOUBLE_EQ(renderer.nextFrameDue, 0.0);
  clock.hasCounter = false;
  RecordingRenderer withoutCounter(clock);
  EXPECT_EQ(withoutCounter.hasCounter, 0);
}

TEST_F(PacingTest, WaitsForTheDueTimeAndReturnsTheWaitPlusOne) {
  renderer.nextFrameDue = kSixtyHz;
  clock.AdvanceMilliseconds(5);  // the game's drawing took 5 ms
  const double waited = renderer.ShowFrame();
  EXPECT_NEAR(waited, kSixtyHz - 5 + 1, 0.002);
  EXPECT_NEAR(clock.NowMilliseconds(), kSixtyHz, 0.002);
  EXPECT_DOUBLE_EQ(renderer.nextFrameDue, 2 * kSixtyHz);
  // Asleep but for the last stretch.
  EXPECT_GE(clock.sleptMilliseconds, kSixtyHz - 5 - 1.5);
  EXPECT_LE(clock.spunMilliseconds, 1.5);
}

TEST_F(PacingTest, ALateFrameIsShownAtOnceAndTheNextDueIsTheFirstAfterNow) {
  renderer.nextFrameDue = 100;
  clock.AdvanceMilliseconds(100 + 2.5 * kSixtyHz);
  const double waited = renderer.ShowFrame();
  EXPECT_NEAR(waited, 1.0, 0.002);
  EXPECT_NEAR(renderer.nextFrameDue, 100 + 3 * kSixtyHz, 1e-9);
}

TEST_F(PacingTest, MessagesAreDispatchedWhileWaiting) {
  renderer.nextFrameDue = 10;
  renderer.pendingMessages = 3;
  renderer.ShowFrame();
  EXPECT_EQ(renderer.pendingMessages, 0);
}

TEST_F(PacingTest, MillisecondClockWhenThereIsNoCounter) {
  clock.hasCounter = false;
  clock.AdvanceMilliseconds(1234.9);
  renderer.InitPerformanceTimer();
  EXPECT_DOUBLE_EQ(renderer.NowMilliseconds(), 1234.0);
}

}  // namespace

#include "desktop/platform/multisample_format.h"

namespace {

TEST(MultisampleFormat, HalvesTheSampleCountUntilAFormatIsFound) {
  std::vector<int32_t> tried;
  auto upToTwo = [&](int32_t n) {
    tried.push_back(n);
    return n <= 2;
  };
  EXPECT_EQ(ChooseMultisamplePixelFormat(8, upToTwo), 2);
  EXPECT_EQ(tried, (std::vector<int32_t>{8, 4, 2}));
  tried.clear();
  EXPECT_EQ(ChooseMultisamplePixelFormat(5, [&](int32_t n) {
              tried.push_back(n);
              return false;
            }),
            0);
  EXPECT_EQ(tried, (std::vector<int32_t>{5, 2, 1}));
  EXPECT_EQ(ChooseMultisamplePixelFormat(0, upToTwo), 0);
}

}  // namespace
