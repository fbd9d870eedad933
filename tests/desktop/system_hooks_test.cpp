// The core's system commands acting on the desktop's screen and input
// objects: the file dialog and a breakpoint hide the window, and the
// platform query asks the OpenGL context about functions.

#include <gtest/gtest.h>

#include <cstring>

#include "core/engine_settings.h"
#include "core/platform_query.h"
#include "core/system_commands.h"
#include "core/system_services.h"
#include "desktop/frame_commands.h"
#include "desktop/input_devices.h"
#include "desktop/opengl/gl_entry_points.h"
#include "desktop/opengl/gl_function_query.h"
#include "desktop/opengl/gl_renderer.h"
#include "desktop/renderer/zeza_ro_zaderozi.h"
#include "desktop/system/testing/scripted_system_services.h"
#include "tests/desktop/engine_fixture.h"

namespace {

// Notes how the screen stood while the dialog was up.
class WatchingServices : public ScriptedSystemServices {
 public:
  // Records whether the window was shown and full screen at the moment the dialog is asked for,
  // then answers as the scripted services do.
  bool AskFileName(bool open, const char* filters, const char* folder, char* out,
                   size_t outSize) override {
    const ZezaROZaderozi* renderer = engineSettings.renderer;
    shownDuringDialog = ScreenWindowOf(renderer)->IsShown();
    fullscreenDuringDialog = renderer->fullscreen != 0;
    return ScriptedSystemServices::AskFileName(open, filters, folder, out, outSize);
  }
  // Both start true, so a dialog that is never asked for leaves the checks failing.
  bool shownDuringDialog = true;
  bool fullscreenDuringDialog = true;
};

class SystemHooksTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The watching services are installed for each test and removed again in TearDown before the
    // base teardown runs.
    UseSystemServices(&system_);
  }
  void TearDown() override {
    UseSystemServices(nullptr);
    EngineFixture::TearDown();
  }

  WatchingServices system_;
};

// Wraps the key in a BasicString for SYSTEMQUERY, which returns its answer as text.
BasicString Query(const char* key) {
  BasicString k(key);
  return SYSTEMQUERY(k);
}

TEST_F(SystemHooksTest, FileDialogHidesTheWindowAndRestoresTheScreenMode) {
  StartGameEngineQuietly();
  ZezaROZaderozi* renderer = engineSettings.renderer;
  system_.dialogChooses = true;
  system_.dialogAnswer = "saves\\one.sav";
  // Runs once windowed and once full screen. Each run must hide the window and leave full screen
  // for the dialog, then restore both afterwards.
  for (uint8_t fullScreen : {0, 1}) {
    engineSettings.fullScreen = fullScreen;
    if (fullScreen) renderer->SwitchToFullscreen();
    system_.shownDuringDialog = system_.fullscreenDuringDialog = true;
    // The backslash in the scripted answer comes back as a slash.
    EXPECT_STREQ(FILEDIALOG(1, "All|*.*").GetText(), "saves/one.sav");
    EXPECT_FALSE(system_.shownDuringDialog) << int{fullScreen};
    EXPECT_FALSE(system_.fullscreenDuringDialog) << int{fullScreen};
    EXPECT_TRUE(ScreenWindowOf(renderer)->IsShown()) << int{fullScreen};
    EXPECT_EQ(renderer->fullscreen, fullScreen);
    EXPECT_EQ(ScreenWindowOf(renderer)->IsFullscreen(), fullScreen != 0);
  }
}

TEST_F(SystemHooksTest, BreakpointHidesTheWindowInItsModeAndRearmsTheInput) {
  StartGameEngineQuietly();
  engineSettings.fullScreen = 1;
  engineSettings.renderer->SwitchToFullscreen();
  system_.debuggerPresent = true;
  engineSettings.paused = 1;
  engineSettings.inputDevices->mouseFresh = 0;
  // With a debugger present, breakpoint 255 sends one message carrying the number in hex, hides
  // the window, unpauses and marks the mouse as fresh.
  SendBreakpoint(255);
  ASSERT_EQ(system_.debugMessages.size(), 1u);
  EXPECT_EQ(system_.debugMessages[0], "BPff");
  EXPECT_FALSE(ScreenWindowOf(engineSettings.renderer)->IsShown());
  // Only hidden: the next frame shows it again in full screen.
  EXPECT_EQ(engineSettings.renderer->fullscreen, 1);
  EXPECT_EQ(engineSettings.paused, 0);
  EXPECT_EQ(engineSettings.inputDevices->mouseFresh, 1);
  // With debugMode set, the next SHOWFRAME brings the hidden window back in full screen.
  engineSettings.debugMode = 1;
  SHOWFRAME();
  EXPECT_TRUE(ScreenWindowOf(engineSettings.renderer)->IsShown());
  EXPECT_TRUE(ScreenWindowOf(engineSettings.renderer)->IsFullscreen());
}

TEST_F(SystemHooksTest, GlextAnswersFromTheContextNotFromTheEntryPointQuery) {
  // Before start-up there is no context to ask, so even a core function answers 0.
  EXPECT_STREQ(Query("GLEXT:glBegin").GetText(), "0");  // no screen yet
  StartGameEngineQuietly();
  EXPECT_STREQ(Query("GLEXT:glBegin").GetText(), "1");
  // The prefix matches in any case, unlike the function name.
  EXPECT_STREQ(Query("glext:glActiveTexture").GetText(), "1");
  // glGenBuffersARB is checked only after confirming the context reports its extension.
  ASSERT_TRUE(HasGlExtension("GL_ARB_vertex_buffer_object"));
  EXPECT_STREQ(Query("glext:glGenBuffersARB").GetText(), "1");
  // The driver hands out an entry point for these names too.
  EXPECT_STREQ(Query("GLEXT:glgenbuffersarb").GetText(), "0");
  EXPECT_STREQ(Query("GLEXT:glNoSuchFunctionAtAll").GetText(), "0");
  // glGenFencesNV must answer 0 only where the context lacks GL_NV_fence.
  if (!HasGlExtension("GL_NV_fence")) {
    EXPECT_STREQ(Query("GLEXT:glGenFencesNV").GetText(), "0");
  }
}

TEST(GlFunctionQuery, BlocksAndVersions) {
  // Each name maps to the GL version or extension block that holds it. Names match
  // case-sensitively, and unknown or empty names give null.
  EXPECT_STREQ(GlFunctionBlock("glBegin"), "GL_VERSION_1_1");
  EXPECT_STREQ(GlFunctionBlock("glActiveTexture"), "GL_VERSION_1_3");
  EXPECT_STREQ(GlFunctionBlock("glGenBuffersARB"), "GL_ARB_vertex_buffer_object");
  EXPECT_EQ(GlFunctionBlock("glgenbuffersarb"), nullptr);
  EXPECT_EQ(GlFunctionBlock(""), nullptr);

  const struct {
    const char* version;
    const char* block;
    bool reaches;
  } cases[] = {
      {"4.5 (Compatibility Profile) Mesa 23.2.1", "GL_VERSION_4_5", true},
      {"4.5 (Compatibility Profile) Mesa 23.2.1", "GL_VERSION_4_6", false},
      {"2.1 Mesa 9.0", "GL_VERSION_1_3", true},
      {"3.0 Mesa", "GL_VERSION_3_1", false},
      {"10.0", "GL_VERSION_4_6", true},
      {nullptr, "GL_VERSION_1_1", false},
      {"4.5", "GL_ARB_multitexture", false},
  };
  // Versions compare as numbers, so 10.0 reaches 4.6. A null version, or a block that is not a
  // GL_VERSION_ block, never reaches.
  for (const auto& c : cases) {
    EXPECT_EQ(GlVersionReaches(c.version, c.block), c.reaches)
        << (c.version ? c.version : "null") << " " << c.block;
  }
}

}  // namespace
