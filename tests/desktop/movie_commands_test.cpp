// The movie commands' own steps, with a recording player: fitting, the
// loop, and what ends it.
#include "desktop/movie_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/engine_settings.h"
#include "desktop/input_devices.h"
#include "desktop/scan_codes.h"
#include "tests/desktop/engine_fixture.h"
#include "tests/desktop/stub_media_window.h"

namespace {

// The log that the factory and every RecordingMovie append to, in call order; SetUp clears it, as
// it outlives each test.
std::vector<std::string> messages;
// Set in SetUp to the fixture's platform, so GetPosition can press a key or a button in the middle
// of playback.
OffscreenPlatform* moviePlatform = nullptr;
int32_t movieLength = 1000;
// Each GetPosition call advances the position by this much, so with a length of 1000 the tenth
// query reaches the end.
int32_t positionStep = 100;
// After this many position queries a key is pressed; 0 = never.
int32_t keyAfterQueries = 0;
// Like keyAfterQueries, but it holds the left pointer button instead.
int32_t buttonAfterQueries = 0;
int32_t positionQueries = 0;
int32_t playResult = 0;

// A media window that logs its calls and whose position moves only when queried, so the test sets
// how many passes the playback loop makes.
class RecordingMovie : public StubMediaWindow {
 public:
  ~RecordingMovie() override { messages.push_back("close"); }
  int32_t Play() override {
    messages.push_back("play");
    return playResult;
  }
  int32_t SeekToStart() override {
    messages.push_back("seek");
    position_ = 0;
    return 0;
  }
  int32_t Stop() override {
    messages.push_back("stop");
    return 0;
  }
  int32_t GetLength() override { return movieLength; }
  int32_t GetPosition() override {
    ++positionQueries;
    // queries_ is per movie and positionQueries is across all movies; after the pre-increment
    // queries_ is at least 1, so a setting of 0 never matches here or on the next line.
    if (++queries_ == keyAfterQueries) moviePlatform->HoldKey(kScanSpace);
    if (queries_ == buttonAfterQueries) moviePlatform->pointerButtons = kPointerLeft;
    position_ += positionStep;
    return position_;
  }
  // The source is always 80x40, which fits 320x240 as 0 40 320 200 (four times larger, 40 rows
  // left above and below).
  int32_t GetSource(MediaRect* rect) override {
    *rect = MediaRect{0, 0, 80, 40};
    return 0;
  }
  int32_t PutDestination(const MediaRect& rect) override {
    messages.push_back("destination " + std::to_string(rect.left) + " " + std::to_string(rect.top) +
                       " " + std::to_string(rect.right) + " " + std::to_string(rect.bottom));
    return 0;
  }

 private:
  int32_t position_ = 0;
  int32_t queries_ = 0;
};

bool refuseMovies = false;

// Logs the style in eight hex digits, plus " main" when the parent is the engine's main window;
// returns null when refuseMovies is set, after logging the open.
MediaWindow* OpenRecordingMovie(PlatformWindow* parent, uint32_t style, const char*) {
  char text[32];
  std::snprintf(text, sizeof text, "open %08X", style);
  messages.push_back(std::string(text) + (parent == engineSettings.mainWindow ? " main" : ""));
  if (refuseMovies) return nullptr;
  return new RecordingMovie;
}

class MovieCommandsTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    if (HasFatalFailure()) return;
    StartGameEngineQuietly();
    messages.clear();
    moviePlatform = platform;
    movieLength = 1000;
    positionStep = 100;
    keyAfterQueries = 0;
    buttonAfterQueries = 0;
    positionQueries = 0;
    playResult = 0;
    refuseMovies = false;
    // The previous factory is kept so TearDown can restore it.
    previous_ = SetMediaWindowFactory(OpenRecordingMovie);
    // The file must exist, because a missing file stops PLAYMOVIE before the factory is called
    // (see the missing.avi test).
    std::ofstream(Movie()) << "movie";
    engineSettings.inputDevices->ReadTypedChar();
  }
  void TearDown() override {
    SetMediaWindowFactory(previous_);
    std::remove(Movie().c_str());
    EngineFixture::TearDown();
  }
  std::string Movie() const { return folder + "/intro.avi"; }
  int32_t Count(const std::string& message) const {
    return static_cast<int32_t>(std::count(messages.begin(), messages.end(), message));
  }

  MediaWindowFactory previous_ = nullptr;
};

// Example: 3x2 into 10x10 scales by 10/3, giving a width of 10 and 6.67 rows cut to 6, so top =
// (10 - 6) / 2 = 2.
TEST(FitMovieRectangle, TheLargestFittingRectangleCentred) {
  const struct {
    MediaRect source;
    int32_t width, height;
    MediaRect fitted;
  } cases[] = {
      {{0, 0, 80, 40}, 320, 240, {0, 40, 320, 200}},
      {{0, 0, 640, 480}, 1280, 720, {160, 0, 1120, 720}},
      {{0, 0, 100, 100}, 320, 240, {40, 0, 280, 240}},
      {{0, 0, 3, 2}, 10, 10, {0, 2, 10, 8}},      // 6.67 rows become 6
      {{0, 0, 640, 480}, 320, 240, {0, 0, 320, 240}},  // shrunk as well
      {{0, 0, 0, 0}, 320, 240, {0, 0, 0, 0}},     // nothing to show
      {{0, 0, 80, 40}, 0, 0, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const MediaRect r = FitMovieRectangle(c.source, c.width, c.height);
    EXPECT_EQ(r.left, c.fitted.left) << c.source.right << "x" << c.source.bottom;
    EXPECT_EQ(r.top, c.fitted.top);
    EXPECT_EQ(r.right, c.fitted.right);
    EXPECT_EQ(r.bottom, c.fitted.bottom);
  }
}

TEST_F(MovieCommandsTest, PlayMovieOpensAChildOfTheMainWindowFittedAndPlaysToTheEnd) {
  PLAYMOVIE(Movie().c_str());
  ASSERT_GE(messages.size(), 5u);
  EXPECT_EQ(messages[0], "open 5000400F main");
  EXPECT_EQ(messages[1], "destination 0 40 320 200");
  EXPECT_EQ(messages[2], "play");
  EXPECT_EQ(Count("seek"), 0);
  EXPECT_EQ(messages[messages.size() - 2], "stop");
  EXPECT_EQ(messages.back(), "close");
  // One pass per position: nine below the end, each giving the machine a
  // millisecond, and the tenth at the end, where the loop stops.
  EXPECT_EQ(positionQueries, 10);
  // One millisecond for each of the nine passes below the end.
  EXPECT_DOUBLE_EQ(platform->clock.sleptMilliseconds, 9);
}

TEST_F(MovieCommandsTest, LoopMovieStartsAgainUntilAKeyIsTyped) {
  keyAfterQueries = 35;
  LOOPMOVIE(Movie().c_str());
  // SeekToStart resets the position to 0, so each ten queries reach 1000 again; the key pressed at
  // the 35th query ends the fourth play.
  EXPECT_EQ(Count("seek"), 3);  // at 1000 after 10, 20 and 30 queries
  EXPECT_EQ(Count("play"), 4);
  EXPECT_EQ(messages.back(), "close");
}

TEST_F(MovieCommandsTest, AMouseButtonEndsTheMovieAsWell) {
  buttonAfterQueries = 4;
  LOOPMOVIE(Movie().c_str());
  // The loop stops at the same query that set the button.
  EXPECT_EQ(positionQueries, 4);
  EXPECT_EQ(messages.back(), "close");
  // The button is released so that it does not stay held for later tests.
  platform->pointerButtons = 0;
}

TEST_F(MovieCommandsTest, AKeyHeldFromBeforeDoesNotEndTheMovie) {
  // Held before the movie starts, so the loop still runs all ten queries.
  platform->HoldKey(kScanSpace);
  PLAYMOVIE(Movie().c_str());
  EXPECT_EQ(positionQueries, 10);
}

TEST_F(MovieCommandsTest, NothingIsPlayedForAFileThatCannotBeFoundOrOpened) {
  PLAYMOVIE((folder + "/missing.avi").c_str());
  EXPECT_TRUE(messages.empty());
  refuseMovies = true;
  PLAYMOVIE(Movie().c_str());
  // A refused open is logged, but nothing is played.
  EXPECT_EQ(messages, std::vector<std::string>{"open 5000400F main"});
}

TEST_F(MovieCommandsTest, AMovieOfNoLengthOrThatWillNotPlayIsClosedAtOnce) {
  movieLength = 0;
  PLAYMOVIE(Movie().c_str());
  EXPECT_EQ(messages, (std::vector<std::string>{"open 5000400F main", "destination 0 40 320 200",
                                                 "play", "stop", "close"}));
  messages.clear();
  movieLength = 1000;
  playResult = 1;
  LOOPMOVIE(Movie().c_str());
  // A nonzero Play result still produces the same five steps: open, destination, play, stop,
  // close.
  EXPECT_EQ(messages.size(), 5u);
}

}  // namespace
