/*
 * Tests the list in which the placements of other windows are saved and restored around
 * full-screen changes. The list is a shared global, so the fixture empties it after each test
 * before the base teardown runs. OpenShownWindow creates a screen window of the given size on the
 * offscreen platform and shows it, and returns null if creation fails.
 */
#include <gtest/gtest.h>

#include "desktop/platform/window_placements.h"
#include "desktop/screen_commands.h"
#include "tests/desktop/engine_fixture.h"

namespace {

class WindowPlacementsTest : public EngineFixture {
 protected:
  void TearDown() override {
    placementList.count = 0;
    EngineFixture::TearDown();
  }
  PlatformWindow* OpenShownWindow(int32_t width, int32_t height) {
    ScreenWindowRequest request;
    request.width = width;
    request.height = height;
    PlatformWindow* window = platform->CreateScreenWindow(request);
    if (window) window->Show();
    return window;
  }
};

TEST_F(WindowPlacementsTest, LeavingFullScreenWaitsHalfASecondBetweenTwoRestores) {
  StartGameEngineQuietly();
  SCREENMODE(320, 240, 1);
  // Going from full screen back to a window sleeps 500 ms between two restores, which the clock's
  // total shows.
  const double before = platform->clock.sleptMilliseconds;
  SCREENMODE(320, 240, 0);
  EXPECT_DOUBLE_EQ(platform->clock.sleptMilliseconds - before, 500);

  // A window that stays a window does not wait.
  SCREENMODE(640, 480, 0);
  // A change from one windowed mode to another adds no sleep at all.
  EXPECT_DOUBLE_EQ(platform->clock.sleptMilliseconds - before, 500);
}

TEST_F(WindowPlacementsTest, SavedWindowsGetTheirSizeBackWhileTheyExist) {
  PlatformWindow* window = OpenShownWindow(320, 240);
  ASSERT_NE(window, nullptr);
  SaveOtherWindowPlacements(*platform);
  ASSERT_EQ(placementList.count, 1);
  window->ShowWindowed(100, 80);
  RestoreOtherWindowPlacements(*platform);
  EXPECT_EQ(window->ClientWidth(), 320);
  EXPECT_EQ(window->ClientHeight(), 240);

  // A window gone since the snapshot is left alone (it is not touched).
  platform->DestroyScreenWindow(window);
  RestoreWindowPlacementsTwice(*platform);
  EXPECT_DOUBLE_EQ(platform->clock.sleptMilliseconds, 500);
}

TEST_F(WindowPlacementsTest, HiddenWindowsAreNotSavedAndTheListHoldsAtMost256) {
  PlatformWindow* window = OpenShownWindow(320, 240);
  ASSERT_NE(window, nullptr);
  // Remembering reports success every time, but the list stops growing once it holds
  // kPlacementLimit entries.
  for (int i = 0; i < 300; ++i) EXPECT_TRUE(RememberWindowPlacement(window));
  EXPECT_EQ(placementList.count, kPlacementLimit);

  // A fresh snapshot replaces the full list, and a hidden window is left out of it, so the count
  // drops to 0.
  window->Hide();
  SaveOtherWindowPlacements(*platform);
  EXPECT_EQ(placementList.count, 0);
  platform->DestroyScreenWindow(window);
}

}  // namespace
