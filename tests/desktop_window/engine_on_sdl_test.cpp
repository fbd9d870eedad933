#include <gtest/gtest.h>
#include <SDL2/SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/engine_lifetime.h"
#include "core/engine_settings.h"
#include "desktop/engine_startup.h"
#include "desktop/frame_commands.h"
#include "desktop/input_commands.h"
#include "desktop/sound_commands.h"
#include "desktop/platform/platform_window.h"
#include "desktop/platform/sdl_platform.h"
#include "scene3d/zuvazede3z.h"
#include "tests/audio/wave_builder.h"
#include "tests/desktop_window/xdo_tool.h"
#include "tests/support/test_folder.h"

namespace {

class EngineOnSdlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testFolder.Make("quorral-sdl"));
    testFolder.UseAsTemporaryFolder();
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
    testFolder.Remove();
  }
  void Push(Uint8 kind) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = kind;
    SDL_PushEvent(&event);
  }

  SdlPlatform* platform = nullptr;
  TestFolder testFolder;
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

TEST_F(EngineOnSdlTest, KeysSentToTheWindowReachTheKeyState) {
  ASSERT_TRUE(XdoTool("version")) << "xdotool is not installed";
  SHOWFRAME();
  ASSERT_TRUE(XdoTool("search --name '^Quorral$' windowfocus --sync"));
  const struct {
    const char* key;
    int32_t code;
  } keys[] = {{"a", 30}, {"Up", 200}, {"Return", 28}, {"Control_L", 29}, {"Prior", 201},
              {"KP_Left", 75}, {"KP_4", 75}, {"KP_Up", 72}, {"shift", 42}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.key);
    ASSERT_TRUE(XdoTool(std::string("keydown ") + k.key));
    EXPECT_TRUE(Eventually([&] { return GETKEYSTATE(k.code) == 1; }));
    EXPECT_EQ(GETKEYSTATE(k.code + 1), 0);
    ASSERT_TRUE(XdoTool(std::string("keyup ") + k.key));
    EXPECT_TRUE(Eventually([&] { return GETKEYSTATE(k.code) == 0; }));
  }
  // Polling left the window's own messages to the pump: a focus change
  // still pauses the program.
  XdoTool("keydown b");
  EXPECT_TRUE(Eventually([] { return std::string(GETTYPEDCHAR().GetText()) == "b"; }));
  XdoTool("keyup b");
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  SDL_PushEvent(&event);
  EXPECT_EQ(GETKEYSTATE(30), 0);
  SHOWFRAME();
  EXPECT_EQ(engineSettings.paused, 1);
  engineSettings.paused = 0;
}

TEST_F(EngineOnSdlTest, AnEffectReportsPlayingForItsExactLength) {
  TempFile file("engine_effect");
  WaveShape shape;
  shape.rate = 22050;
  file.Write(WaveBuilder::Build(shape, WaveBuilder::Constant16(4410, 1, 1000)));  // 200 ms
  LOADEFFECT(file.CPath(), 3, 1);
  const uint64_t start = SDL_GetTicks64();
  ASSERT_EQ(PLAYEFFECT(3, 0, 1), 3 * 256);
  EXPECT_EQ(EFFECTPLAYING(3 * 256), 1);
  ASSERT_TRUE(Eventually([] { return EFFECTPLAYING(3 * 256) == 0; }));
  const uint64_t played = SDL_GetTicks64() - start;
  // The output mixes at most one block (1024 frames, 23 ms) ahead of the
  // clock; a busy machine can only make it later.
  EXPECT_GE(played, 200u - 24u);
  EXPECT_LT(played, 200u + 400u);
}

}  // namespace
