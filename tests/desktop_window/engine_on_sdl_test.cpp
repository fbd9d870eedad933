#include <gtest/gtest.h>
#include <SDL2/SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/engine_lifetime.h"
#include "core/engine_settings.h"
#include "desktop/engine_startup.h"
#include "desktop/frame_commands.h"
#include "desktop/platform/platform_window.h"
#include "desktop/platform/sdl_platform.h"
#include "scene3d/zuvazede3z.h"

namespace {

class EngineOnSdlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    char pattern[] = "/tmp/quorral-sdl-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    setenv("TMPDIR", folder.c_str(), 1);
    char cwd[4096] = {};
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    initialCwd = cwd;
    engineSettings = EngineSettings{};
    engineSettings.screenWidth = 320;
    engineSettings.screenHeight = 240;
    engineSettings.framesPerSecond = 60;
    // One platform for the whole process, as in the program: SDL and the GL
    // driver are brought up once and stay.
    static SdlPlatform* shared = new SdlPlatform;
    platform = shared;
    testing::internal::CaptureStdout();
    StartEngine(platform, nullptr, "", 1, "Quorral");
    testing::internal::GetCapturedStdout();
  }
  void TearDown() override {
    ShutdownEngine();
    delete engineSettings.scene3d;  // the program itself never frees it
    engineSettings = EngineSettings{};
    if (!initialCwd.empty() && chdir(initialCwd.c_str()) != 0) ADD_FAILURE();
    std::remove((folder + "/ErrorLog.txt").c_str());
    rmdir(folder.c_str());
  }
  void Push(Uint8 kind) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    SDL_PushEvent(&event);
  }

  SdlPlatform* platform = nullptr;
  std::string folder;
  std::string initialCwd;
};

TEST_F(EngineOnSdlTest, OpensTheQuorralWindowAndPausesWhileInactive) {
  PlatformWindow* window = engineSettings.mainWindow;
  ASSERT_NE(window, nullptr);
  EXPECT_STREQ(window->Title(), "Quorral");
  EXPECT_EQ(window->ClientWidth(), 320);
  EXPECT_EQ(window->ClientHeight(), 240);
  EXPECT_TRUE(window->IsShown());
  SHOWFRAME();  // whatever the window manager said at start-up is pumped away

  Push(SDL_WINDOWEVENT_FOCUS_LOST);
  SHOWFRAME();
  EXPECT_EQ(engineSettings.paused, 1);
  EXPECT_STREQ(window->Title(), "Quorral <pause>");

  Push(SDL_WINDOWEVENT_FOCUS_GAINED);
  SHOWFRAME();  // the pause loop's pump brings the activation
  EXPECT_EQ(engineSettings.paused, 0);
  EXPECT_STREQ(window->Title(), "Quorral");
}

TEST_F(EngineOnSdlTest, ClosingTheWindowEndsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Push(SDL_WINDOWEVENT_CLOSE);
        SHOWFRAME();
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
