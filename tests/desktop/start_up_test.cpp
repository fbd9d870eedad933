/*
 * Starts the whole engine on the offscreen platform and checks what start-up leaves behind: the
 * objects in engineSettings, a 320 x 240 window titled Quorral, the loading text in the built-in
 * font, the clock's zero point, the random seed, the working folder and the window options taken
 * from settings. ClockSeed and ProgramFolderOf are tested on their own with worked values. Death
 * tests run start-up in a child process, where it must either end the program or meet a fresh
 * generator.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <fstream>
#include <string>

#include "core/engine_settings.h"
#include "core/isaac_random.h"
#include "core/pakette_archive.h"
#include "desktop/engine_startup.h"
#include "desktop/frame_commands.h"
#include "desktop/input_devices.h"
#include "desktop/opengl/gl_renderer.h"
#include "desktop/renderer/zeza_ro_zaderozi.h"
#include "desktop/sound_device.h"
#include "scene3d/zuvazede3z.h"
#include "tests/desktop/engine_fixture.h"

namespace {

class StartUpTest : public EngineFixture {};

struct Box {
  // Left and top start far above any window side and right and bottom at -1, so the first drawn
  // pixel sets all four, and a black screen leaves right below left.
  int32_t left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

// The bounding box of every pixel that is not black.
Box DrawnArea(const OffscreenWindow& window) {
  const std::vector<uint8_t> pixels = window.ReadPixels();
  Box box;
  for (int32_t y = 0; y < window.ClientHeight(); ++y) {
    for (int32_t x = 0; x < window.ClientWidth(); ++x) {
      // Four bytes per pixel in rows of ClientWidth. Only red, green and blue are tested, so alpha
      // alone never counts as drawn.
      const uint8_t* p = &pixels[(static_cast<size_t>(y) * window.ClientWidth() + x) * 4];
      if (p[0] == 0 && p[1] == 0 && p[2] == 0) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

TEST_F(StartUpTest, OpensTheWindowCreatesEveryObjectAndSaysInitOk) {
  {
    // A log from an earlier run, used to see that start-up deletes it.
    std::ofstream old(folder + "/ErrorLog.txt");
    old << "a line of the previous run\r\n";
  }
  // Start-up must print exactly one line, Init OK.
  testing::internal::CaptureStdout();
  StartGameEngine();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Init OK\n");

  const EngineSettings& s = engineSettings;
  ASSERT_NE(s.renderer, nullptr);
  EXPECT_NE(s.inputDevices, nullptr);
  EXPECT_NE(s.soundDevice, nullptr);
  EXPECT_NE(s.soundSlots, nullptr);
  EXPECT_NE(s.netSession, nullptr);
  ASSERT_NE(s.scene3d, nullptr);
  EXPECT_EQ(s.scene3d->renderer, s.renderer);
  ASSERT_NE(s.musicArchive, nullptr);
  ASSERT_NE(s.mediaArchive, nullptr);
  EXPECT_EQ(s.musicArchive->enabled, 1);

  OffscreenWindow* window = platform->CurrentWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(s.mainWindow, window);
  EXPECT_STREQ(window->Title(), "Quorral");
  EXPECT_STREQ(s.windowTitle.GetText(), "Quorral");
  EXPECT_EQ(window->ClientWidth(), 320);
  EXPECT_EQ(window->ClientHeight(), 240);
  EXPECT_TRUE(window->IsShown());
  EXPECT_FALSE(window->IsFullscreen());
  EXPECT_TRUE(platform->screenSaverHeldOff);
  EXPECT_EQ(s.pauseWhenInactive, 1);
  EXPECT_EQ(s.paused, 0);

  // The old log went at start-up, even though this run wrote nothing.
  EXPECT_NE(access((folder + "/ErrorLog.txt").c_str(), F_OK), 0);
}

TEST_F(StartUpTest, ShowsLoadingCentredWithTheBuiltInFont) {
  Box loading;
  int frames = 0;
  platform->presentHook = [&](OffscreenWindow& window) {
    if (++frames == 2) loading = DrawnArea(window);  // the first frame is the cleared screen
  };
  StartGameEngineQuietly();
  EXPECT_EQ(frames, 2);
  // Ten 8 x 8 cells from (120, 116); glyph and outline stay inside them.
  // The stem of 'L' is in its glyph's second column, so the outline begins
  // one pixel into the first cell.
  EXPECT_EQ(loading.left, 121);
  EXPECT_EQ(loading.top, 116);
  // Centring ten 8 x 8 cells gives (320 - 80) / 2 = 120 and (240 - 8) / 2 = 116, so the cells end
  // at 120 + 80 - 1 = 199 and 116 + 8 - 1 = 123.
  EXPECT_LE(loading.right, 199);
  EXPECT_GE(loading.right, 190);
  EXPECT_LE(loading.bottom, 123);
  int32_t gw = 0;
  int32_t gh = 0;
  engineSettings.renderer->GetFontGlyphSize(0, &gw, &gh);
  EXPECT_EQ(gw, 8);
  EXPECT_EQ(gh, 8);
  EXPECT_EQ(engineSettings.currentFont, 0);
}

TEST_F(StartUpTest, ElapsedTimeCountsFromTheEndOfStartUp) {
  // Time that passed before start-up must not show in ELAPSEDMS.
  platform->clock.AdvanceMilliseconds(50000);
  StartGameEngineQuietly();
  EXPECT_DOUBLE_EQ(ELAPSEDMS(), 0.0);
  EXPECT_DOUBLE_EQ(FRAMETIME(), 1.0);  // both stamps equal
  platform->clock.AdvanceMilliseconds(12.5);
  EXPECT_DOUBLE_EQ(ELAPSEDMS(), 12.5);
}

// The seed is the clock's low 32 bits: past 2^31 ms of uptime the runs
// must not all seed the same value.
TEST(ClockSeed, TheLow32BitsOfTheReading) {
  // 1234.9 truncates to 1234. 2147483653.5 is 2^31 + 5.5, which keeps the top bit as 0x80000005.
  // 4294967373 is 2^32 + 77, giving 77. 3 * 2^32 drops to 0, and negative and NaN readings give 0.
  const struct {
    double ms;
    uint32_t seed;
  } cases[] = {{1234.9, 1234},          {2147483653.5, 0x80000005u}, {4294967373.0, 77},
               {3 * 4294967296.0, 0}, {-5, 0},                      {std::nan(""), 0}};
  for (const auto& c : cases) EXPECT_EQ(ClockSeed(c.ms), c.seed) << c.ms;
}

// Start-up seeds with it. Seeding folds in what the generator held before,
// so the start runs in a fresh process, whose first draw after
// IsaacSeed(77) is known.
TEST_F(StartUpTest, StartUpSeedsWithTheClock) {
  // The threadsafe style runs the child by executing the test binary afresh, so nothing has seeded
  // the generator before this start-up.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Read as 1000 ticks to the millisecond, the clock stands at 2^32 + 77.5 ms, whose low 32 bits
  // give seed 77. The child exits 0 only if the first draw matches, and std::_Exit skips teardown
  // in the child.
  EXPECT_EXIT(
      {
        platform->clock.ticks = ((uint64_t{1} << 32) + 77) * 1000 + 500;
        StartGameEngineQuietly();
        std::_Exit(IsaacNext() == 0x653A1025u ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(StartUpTest, WorkingFolderIsTheProgramsFolder) {
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  // The test leaves the program's folder first, so finding it there afterwards shows that start-up
  // moved there.
  ASSERT_EQ(chdir("/"), 0);
  StartGameEngineQuietly();
  char cwd[4096] = {};
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(std::string(cwd), ProgramFolderOf(self));
  // Both archives are pointed at that same folder.
  EXPECT_STREQ(engineSettings.mediaArchive->archivePath, cwd);
  EXPECT_STREQ(engineSettings.musicArchive->archivePath, cwd);
}

TEST(ProgramFolder, CutsAtTheLastSeparatorFromPositionOne) {
  EXPECT_EQ(ProgramFolderOf("/opt/quorral/bin/quorral"), "/opt/quorral/bin");
  // A backslash counts as a separator as well as a slash.
  EXPECT_EQ(ProgramFolderOf("C:\\games\\quorral.exe"), "C:\\games");
  EXPECT_EQ(ProgramFolderOf("/quorral"), "/quorral");  // position 0 is not looked at
  // With no separator, the whole text is returned.
  EXPECT_EQ(ProgramFolderOf("quorral"), "quorral");
}

TEST_F(StartUpTest, HiddenShowCommandKeepsTheWindowHidden) {
  // Show command 0 asks for a hidden window.
  StartGameEngineQuietly(0);
  EXPECT_FALSE(platform->CurrentWindow()->IsShown());
}

TEST_F(StartUpTest, PointerCaptureHidesThePointer) {
  // Set before start-up, which reads it.
  engineSettings.pointerCapture = 1;
  StartGameEngineQuietly();
  EXPECT_FALSE(platform->pointerVisible);
  EXPECT_EQ(engineSettings.inputDevices->pointerShown, 0);
}

TEST_F(StartUpTest, WithoutPointerCaptureThePointerIsShown) {
  StartGameEngineQuietly();
  EXPECT_TRUE(platform->pointerVisible);
  EXPECT_EQ(engineSettings.inputDevices->pointerShown, 1);
}

TEST_F(StartUpTest, FullScreenSettingStartsInFullScreen) {
  engineSettings.fullScreen = 1;
  StartGameEngineQuietly();
  EXPECT_TRUE(platform->CurrentWindow()->IsFullscreen());
  EXPECT_DOUBLE_EQ(ISFULLSCREEN(), 1.0);
}

TEST_F(StartUpTest, WithoutAScreenTheProgramSaysSoAndEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // No window can be made, so start-up fails when it opens the screen.
  platform->windowsAvailable = false;
  // The child must exit with code 0 and write the message to stderr, which EXPECT_EXIT matches.
  EXPECT_EXIT(StartGameEngine(), testing::ExitedWithCode(0), "The screen could not be opened");
  // The parent reads back the log the child left in the test folder, ending in CRLF.
  EXPECT_EQ(ErrorLogText(), "The screen could not be opened\r\n");
}

}  // namespace
