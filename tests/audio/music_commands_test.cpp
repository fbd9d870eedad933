// Music commands with a recording player and an injected clock.
#include "desktop/music_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/engine_settings.h"
#include "desktop/media/media_window.h"
#include "tests/audio/wave_builder.h"

namespace {

// Every open and player call appends one entry here, in order; tests compare the whole log with
// what they expect.
std::vector<std::string> messages;
// The clock handed to SetMusicClock, in milliseconds; tests move it by hand to reach or pass the
// end time.
double now = 0.0;
// Length in milliseconds that each newly opened player reports from GetLength.
int32_t nextLength = 2000;
// When set, OpenRecordingPlayer still logs the open but returns no player.
bool refuseWindows = false;
// Whether the next players repeat a piece themselves.
bool playersRepeat = false;

// Logs each call and returns 0, so every command succeeds, except GetSource and PutDestination,
// which return 1.
class RecordingPlayer : public MediaWindow {
 public:
  RecordingPlayer(int32_t length, bool repeats) : length_(length), repeats_(repeats) {}
  // Deleting the player logs "close", so a halt shows as "stop" then "close".
  ~RecordingPlayer() override { messages.push_back("close"); }

  int32_t Play() override { return Log("play"); }
  int32_t PlayRepeating() override {
    // Only a player built with repeats set logs "play repeating"; otherwise the call goes to
    // MediaWindow's own PlayRepeating.
    return repeats_ ? Log("play repeating") : MediaWindow::PlayRepeating();
  }
  int32_t SeekToStart() override { return Log("seek"); }
  int32_t Stop() override { return Log("stop"); }
  int32_t SetTimeFormat(const char* format) override { return Log(std::string("format ") + format); }
  int32_t GetLength() override {
    Log("length");
    return length_;
  }
  int32_t GetStart() override { return Log("start"); }
  int32_t GetPosition() override { return Log("position"); }
  int32_t SetVolume(int32_t level) override { return Log("volume " + std::to_string(level)); }
  int32_t GetSource(MediaRect*) override { return Log("source") + 1; }
  int32_t PutDestination(const MediaRect&) override { return Log("destination") + 1; }

 private:
  static int32_t Log(const std::string& message) {
    messages.push_back(message);
    return 0;
  }
  int32_t length_;
  bool repeats_;
};

// Logs the style as eight hex digits, " child " when a parent is given, then the name: style
// 0x8000400A with no parent gives "open 8000400A <path>". The open is logged even when refused.
MediaWindow* OpenRecordingPlayer(PlatformWindow* parent, uint32_t style, const char* fileName) {
  char style_text[16];
  std::snprintf(style_text, sizeof style_text, "%08X", style);
  messages.push_back(std::string("open ") + style_text + (parent ? " child " : " ") + fileName);
  if (refuseWindows) return nullptr;
  return new RecordingPlayer(nextLength, playersRepeat);
}

class MusicCommandsTest : public ::testing::Test {
 protected:
  // The globals outlive each test, so every one is reset here; now starts at 100, which is why a
  // 2000 ms piece ends at 2100.
  void SetUp() override {
    messages.clear();
    now = 100.0;
    nextLength = 2000;
    refuseWindows = false;
    playersRepeat = false;
    SetMusicClock([] { return now; });
    previous_ = SetMediaWindowFactory(OpenRecordingPlayer);
    // PLAYMUSIC needs an existing file: a missing path opens nothing, as
    // MusicThatCannotBeFoundLeavesNoMusic shows.
    music_.Write({1, 2, 3});
  }
  void TearDown() override {
    // Halting and freeing the name keeps music from one test out of the next; the old factory and
    // clock are put back afterwards.
    HALTMUSIC();
    FreeMusicFileName();
    SetMediaWindowFactory(previous_);
    SetMusicClock(nullptr);
  }

  // Plays the file and forgets what that sent.
  void StartMusic() {
    PLAYMUSIC(music_.CPath());
    messages.clear();
  }

  using Log = std::vector<std::string>;
  TempFile music_{"music"};
  MediaWindowFactory previous_ = nullptr;
};

TEST_F(MusicCommandsTest, PlayMusicOpensAHiddenPlayerAndStartsAtLevelOne) {
  // Set to 1 so the test can show that PLAYMUSIC clears it.
  engineSettings.paused = 1;
  PLAYMUSIC(music_.CPath());
  EXPECT_EQ(messages, (Log{"open 8000400A " + music_.Path(), "format ms", "length", "seek", "play",
                           "volume 1000"}));
  EXPECT_NE(engineSettings.musicWindow, nullptr);
  EXPECT_EQ(engineSettings.musicEndTime, 2100.0);
  EXPECT_EQ(engineSettings.paused, 0);
}

TEST_F(MusicCommandsTest, EndedMusicIsRestartedWhenTheFrameChecks) {
  StartMusic();
  now = 2099.0;
  RestartEndedMusic();
  EXPECT_TRUE(messages.empty());
  // The new end is counted from this frame, not the old end: 2500 + 2000 gives 4500.
  now = 2500.0;  // the restart waits for a frame to check
  RestartEndedMusic();
  EXPECT_EQ(messages, (Log{"format ms", "length", "play", "seek", "play"}));
  EXPECT_EQ(engineSettings.musicEndTime, 4500.0);
}

TEST_F(MusicCommandsTest, AShortOrUnknownLengthRestartsEvery500Ms) {
  // A length under 500 ms, or none at all (0 or -1), gives 500 ms.
  for (int32_t length : {120, 499, 0, -1}) {
    SCOPED_TRACE(length);
    nextLength = length;
    now = 0.0;
    StartMusic();
    EXPECT_EQ(engineSettings.musicEndTime, 500.0);
    std::vector<double> restarts;
    // Frames at 60 per second for three seconds.
    for (int frame = 0; frame <= 180; ++frame) {
      // Frame 30 falls at exactly 500 ms. Each restart comes at the first frame at or past the
      // end, so the gaps stay under 500 ms plus one frame.
      now = frame * 1000.0 / 60.0;
      const double before = engineSettings.musicEndTime;
      RestartEndedMusic();
      if (engineSettings.musicEndTime != before) restarts.push_back(now);
    }
    ASSERT_EQ(restarts.size(), 6u);  // at 500, 1000, ... 3000
    EXPECT_NEAR(restarts[0], 500.0, 1e-9);
    for (size_t i = 1; i < restarts.size(); ++i) {
      EXPECT_GE(restarts[i] - restarts[i - 1], 500.0);
      EXPECT_LT(restarts[i] - restarts[i - 1], 500.0 + 1000.0 / 60.0);
    }
    HALTMUSIC();
  }
  // 500 is the lowest length used as it stands: 500 gives 500 and 501 gives 501.
  nextLength = 500;
  now = 0.0;
  StartMusic();
  EXPECT_EQ(engineSettings.musicEndTime, 500.0);
  nextLength = 501;
  now = 0.0;
  StartMusic();
  EXPECT_EQ(engineSettings.musicEndTime, 501.0);
}

// Whatever length it tells, even none: a piece the player repeats itself
// is never started again by the frames.
TEST_F(MusicCommandsTest, APlayerThatRepeatsThePieceItselfIsLeftToIt) {
  playersRepeat = true;
  for (int32_t length : {0, 120, 2000}) {
    SCOPED_TRACE(length);
    nextLength = length;
    now = 0.0;
    messages.clear();
    PLAYMUSIC(music_.CPath());
    EXPECT_EQ(messages, (Log{"open 8000400A " + music_.Path(), "format ms", "length", "seek",
                             "play repeating", "volume 1000"}));
    // An end time of 0 means no restart is due.
    EXPECT_EQ(engineSettings.musicEndTime, 0.0);
    messages.clear();
    for (int frame = 0; frame <= 600; ++frame) {
      now = frame * 1000.0 / 60.0;
      RestartEndedMusic();
    }
    EXPECT_TRUE(messages.empty());
    HALTMUSIC();
  }
}

TEST_F(MusicCommandsTest, HaltMusicStopsAndClosesThePlayer) {
  StartMusic();
  HALTMUSIC();
  EXPECT_EQ(messages, (Log{"stop", "close"}));
  EXPECT_EQ(engineSettings.musicWindow, nullptr);
  EXPECT_EQ(engineSettings.musicEndTime, 0.0);
  messages.clear();
  // Even a far-off clock restarts nothing once halted, and a second halt sends nothing.
  now = 1e9;
  RestartEndedMusic();
  HALTMUSIC();  // nothing to stop
  EXPECT_TRUE(messages.empty());
}

TEST_F(MusicCommandsTest, NewMusicReplacesTheOld) {
  StartMusic();
  PLAYMUSIC(music_.CPath());
  ASSERT_GE(messages.size(), 3u);
  EXPECT_EQ(messages[0], "stop");
  EXPECT_EQ(messages[1], "close");
  EXPECT_EQ(messages.back(), "volume 1000");  // the level was forgotten with the old music
}

TEST_F(MusicCommandsTest, MusicThatCannotBeFoundLeavesNoMusic) {
  StartMusic();
  PLAYMUSIC("no/such/music.ogg");
  EXPECT_EQ(messages, (Log{"stop", "close"}));
  EXPECT_EQ(engineSettings.musicWindow, nullptr);
  EXPECT_EQ(engineSettings.musicEndTime, 0.0);
}

TEST_F(MusicCommandsTest, APlayerThatCannotOpenStillGetsItsRestartTimes) {
  refuseWindows = true;
  PLAYMUSIC(music_.CPath());
  EXPECT_EQ(engineSettings.musicWindow, nullptr);
  // No player means no length, so the 500 ms fallback applies: 100 + 500 gives 600, then 600 + 500
  // gives 1100.
  EXPECT_EQ(engineSettings.musicEndTime, 600.0);
  now = 600.0;
  RestartEndedMusic();
  EXPECT_EQ(engineSettings.musicEndTime, 1100.0);
  SETMUSICLEVEL(0.5);
  // Neither the restart nor the level reaches a player, and nothing is opened again.
  EXPECT_EQ(messages.size(), 1u);  // only the open
}

TEST_F(MusicCommandsTest, TheLevelLastSentIsNotSentAgain) {
  StartMusic();
  // Music starts at 1.0, so sending 1.0 again would repeat the last level and is skipped.
  SETMUSICLEVEL(1.0);
  EXPECT_TRUE(messages.empty());
  SETMUSICLEVEL(0.5);
  SETMUSICLEVEL(0.5);
  SETMUSICLEVEL(1.5);
  SETMUSICLEVEL(-0.25);
  SETMUSICLEVEL(0.0015);
  // The game's lowest level, 0.7 less eight steps of 0.1, lies just above -0.1.
  double gameLevel = 0.7;
  for (int step = 0; step < 8; ++step) gameLevel -= 0.1;
  // The sent volume drops its fraction: -99.99... gives -99, not -100.
  SETMUSICLEVEL(gameLevel);
  EXPECT_EQ(messages,
            (Log{"volume 500", "volume 1500", "volume -250", "volume 1", "volume -99"}));
}

TEST_F(MusicCommandsTest, ALevelSetWithoutMusicIsOnlyStored) {
  SETMUSICLEVEL(0.3);
  EXPECT_TRUE(messages.empty());
  PLAYMUSIC(music_.CPath());
  // The stored 0.3 is not applied; the level sent is 1.0.
  EXPECT_EQ(messages.back(), "volume 1000");  // music always starts at 1.0
  messages.clear();
  HALTMUSIC();
  SETMUSICLEVEL(1.0);  // the halt forgot the level: stored, nothing to send it to
  PLAYMUSIC(music_.CPath());
  EXPECT_NE(std::find(messages.begin(), messages.end(), "volume 1000"), messages.end());
}

}  // namespace
