// What starting music does to the mouse and the pointer.
#include "desktop/music_pointer.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/engine_settings.h"
#include "desktop/input_commands.h"
#include "desktop/input_devices.h"
#include "desktop/media/media_window.h"
#include "desktop/music_commands.h"
#include "tests/desktop/engine_fixture.h"
#include "tests/desktop/stub_media_window.h"

namespace {

// How the mouse and the pointer stood while the player was being opened.
struct AtOpening {
  // The defaults are what a test sees when the factory never ran; Start puts them back before each
  // test, so `opened` stays false unless PLAYMUSIC reached the factory.
  bool opened = false;
  int32_t level = 0;
  bool pointerVisible = true;
  uint8_t pointerShown = 1;
} atOpening;
// The factory is a plain function pointer and cannot capture, so Start leaves the fixture's
// platform here for OpenSilentPlayer to read.
OffscreenPlatform* openingPlatform = nullptr;

// Answers a length of 1000 and 1 from PutDestination; every other call is left to StubMediaWindow.
class SilentPlayer : public StubMediaWindow {
 public:
  int32_t GetLength() override { return 1000; }
  int32_t PutDestination(const MediaRect&) override { return 1; }
};

// Records the mouse and pointer state at the moment the player is being opened, which the tests
// compare with the state after PLAYMUSIC has returned.
MediaWindow* OpenSilentPlayer(PlatformWindow*, uint32_t, const char*) {
  atOpening.opened = true;
  atOpening.level = openingPlatform->mouse.level;
  atOpening.pointerVisible = openingPlatform->pointerVisible;
  atOpening.pointerShown = engineSettings.inputDevices->pointerShown;
  return new SilentPlayer;
}

class MusicPointerTest : public EngineFixture {
 protected:
  // The capture setting must be in engineSettings before the engine starts: with 0 the engine has
  // no mouse device. The factory goes in only after the start, and the music file is written so
  // that the path resolves.
  void Start(int32_t capture) {
    engineSettings.pointerCapture = capture;
    StartGameEngineQuietly();
    atOpening = AtOpening{};
    openingPlatform = platform;
    previous_ = SetMediaWindowFactory(OpenSilentPlayer);
    std::ofstream(Music()) << "music";
    input_ = engineSettings.inputDevices;
    // The tests expect the pointer move made by PLAYMUSIC at this position, (60, 70).
    input_->mouseX = 60;
    input_->mouseY = 70;
    // Cleared so that only moves made from here on are counted.
    platform->pointerMoves.clear();
  }
  // Music is halted while the silent factory is still installed, before the previous factory and
  // the file go.
  void TearDown() override {
    HALTMUSIC();
    SetMediaWindowFactory(previous_);
    std::remove(Music().c_str());
    EngineFixture::TearDown();
  }
  std::string Music() const { return folder + "/tune.ogg"; }

  MediaWindowFactory previous_ = nullptr;
  InputDevices* input_ = nullptr;
};

TEST_F(MusicPointerTest, ACapturedMouseStaysCapturedAndThePointerHidden) {
  Start(1);
  PLAYMUSIC(Music().c_str());
  ASSERT_TRUE(atOpening.opened);
  EXPECT_EQ(atOpening.level, kMouseExclusive);
  EXPECT_FALSE(atOpening.pointerVisible);
  EXPECT_EQ(platform->mouse.level, kMouseExclusive);
  EXPECT_TRUE(platform->mouse.acquired);
  EXPECT_FALSE(platform->pointerVisible);
  EXPECT_EQ(input_->pointerShown, 0);
  // Shown and hidden again: the system pointer waits at the mouse position.
  ASSERT_EQ(platform->pointerMoves.size(), 1u);
  EXPECT_EQ(platform->pointerMoves[0].x, 60);
  EXPECT_EQ(platform->pointerMoves[0].y, 70);
}

TEST_F(MusicPointerTest, AShownPointerIsHiddenWhileThePlayerOpensAndShownAgain) {
  Start(1);
  SHOWPOINTER(1);
  // Drops the moves SHOWPOINTER made, so the single move counted is the one PLAYMUSIC makes.
  platform->pointerMoves.clear();
  PLAYMUSIC(Music().c_str());
  EXPECT_EQ(atOpening.level, kMouseExclusive);
  EXPECT_FALSE(atOpening.pointerVisible);
  EXPECT_EQ(atOpening.pointerShown, 0);
  EXPECT_EQ(platform->mouse.level, kMouseShared);
  EXPECT_TRUE(platform->pointerVisible);
  EXPECT_EQ(input_->pointerShown, 1);
  ASSERT_EQ(platform->pointerMoves.size(), 1u);
  EXPECT_TRUE(platform->pointerMoves[0].inWindow);
  EXPECT_EQ(platform->pointerMoves[0].x, 60);
}

TEST_F(MusicPointerTest, WithoutAMouseDeviceOnlyThePointerIsTouched) {
  Start(0);
  ASSERT_EQ(input_->mouse, nullptr);
  PLAYMUSIC(Music().c_str());
  EXPECT_FALSE(atOpening.pointerVisible);
  EXPECT_TRUE(platform->pointerVisible);
  EXPECT_EQ(input_->pointerShown, 1);
  EXPECT_EQ(platform->mouse.acquireCount, 0);
}

TEST_F(MusicPointerTest, MusicThatDoesNotResolveLeavesThePointerAlone) {
  Start(1);
  SHOWPOINTER(1);
  // A snapshot, so the check below finds that PLAYMUSIC acquired the mouse no further time.
  const int32_t acquired = platform->mouse.acquireCount;
  // This file is never written; the factory must not be reached and the shown pointer must stay as
  // it was.
  PLAYMUSIC((folder + "/none.ogg").c_str());
  EXPECT_FALSE(atOpening.opened);
  EXPECT_EQ(platform->mouse.acquireCount, acquired);
  EXPECT_TRUE(platform->pointerVisible);
}

}  // namespace
