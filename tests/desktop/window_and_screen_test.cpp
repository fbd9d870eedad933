/*
 * Drives an already running engine through pausing on focus loss, screen modes, viewports, the 3D
 * engine's starting state, GL extension lookup and shutdown, then checks GL state, window state
 * and engine settings. Most tests use RunningEngineFixture, whose offscreen platform has a clock
 * that sums slept milliseconds, so waits are checked as totals. Window messages are queued on the
 * platform, optionally with a due time, and are delivered only by the message pump inside
 * SHOWFRAME. Tests that must act before startup, such as denying GL entry points or opening a
 * screen by hand, derive from EngineFixture instead.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/engine_lifetime.h"
#include "core/engine_settings.h"
#include "core/pakette_archive.h"
#include "desktop/frame_commands.h"
#include "desktop/input_devices.h"
#include "desktop/media/media_window.h"
#include "desktop/opengl/gl_entry_points.h"
#include "desktop/opengl/gl_renderer.h"
#include "desktop/screen_commands.h"
#include "desktop/audio/audio_device.h"
#include "desktop/sound_device.h"
#include "scene3d/opengl/gl_zuvazede3z.h"
#include "scene3d/zuvazede3z.h"
#include "tests/desktop/engine_fixture.h"
#include "tests/desktop/stub_media_window.h"

namespace {

class RunningEngineTest : public RunningEngineFixture {
 protected:
  // Dereferences the platform's current window without a check, so it is only usable while a
  // screen is open.
  OffscreenWindow& Window() { return *platform->CurrentWindow(); }
};

TEST_F(RunningEngineTest, LosingTheFocusPausesUntilItComesBack) {
  // An activation value of 0 deactivates the window, but only once a frame pumps the queue.
  platform->QueueMessage(WindowMessage::kActivate, 0);
  SHOWFRAME();  // its pump delivers the deactivation
  EXPECT_EQ(engineSettings.paused, 1);
  EXPECT_STREQ(Window().Title(), "Quorral <pause>");

  const double now = platform->clock.NowMilliseconds();
  // Due 1000 ms after the clock's present time, so the paused frame must keep sleeping and pumping
  // until the clock reaches it.
  platform->QueueMessage(WindowMessage::kActivate, 1, now + 1000);
  SHOWFRAME();  // waits, pumping every 100 ms, until reactivated
  EXPECT_EQ(engineSettings.paused, 0);
  EXPECT_STREQ(Window().Title(), "Quorral");
  // Ten sleeps until the message is due, and the one after the pump that
  // delivered it.
  EXPECT_DOUBLE_EQ(platform->clock.sleptMilliseconds, 1100);
}

TEST_F(RunningEngineTest, NoPauseInDebugModeOrWhenSwitchedOff) {
  // Debug mode overrides pausing: the deactivation is still delivered, but neither the paused flag
  // nor the title changes.
  engineSettings.debugMode = 1;
  platform->QueueMessage(WindowMessage::kActivate, 0);
  SHOWFRAME();
  EXPECT_EQ(engineSettings.paused, 0);
  EXPECT_STREQ(Window().Title(), "Quorral");

  engineSettings.debugMode = 0;
  // With debug mode off, clearing pauseWhenInactive on its own is enough to keep the engine
  // running.
  engineSettings.pauseWhenInactive = 0;
  platform->QueueMessage(WindowMessage::kActivate, 0);
  SHOWFRAME();
  EXPECT_EQ(engineSettings.paused, 0);
}

TEST_F(RunningEngineTest, ScreenModeTruncatesItsFlagAndRebindsInputAndSound) {
  // 0.9 truncates to 0, so the mode stays windowed and the window takes exactly the requested
  // client size.
  SCREENMODE(640, 480, 0.9);
  EXPECT_EQ(engineSettings.fullScreen, 0);
  EXPECT_DOUBLE_EQ(ISFULLSCREEN(), 0.0);
  EXPECT_EQ(Window().ClientWidth(), 640);
  EXPECT_EQ(Window().ClientHeight(), 480);
  double w = 0;
  double h = 0;
  QUERYSCREENSIZE(&w, &h);
  EXPECT_DOUBLE_EQ(w, 640);
  EXPECT_DOUBLE_EQ(h, 480);
  // After the mode change, input and sound must both refer to the renderer's current screen
  // window.
  EXPECT_EQ(engineSettings.inputDevices->window, ScreenWindowOf(engineSettings.renderer));
  ASSERT_NE(engineSettings.soundDevice->device, nullptr);
  EXPECT_EQ(engineSettings.soundDevice->device->CooperativeWindow(), ScreenWindowOf(engineSettings.renderer));

  // Only a flag of 1 or more survives truncation; both the engine's query and the window itself
  // must report full screen.
  SCREENMODE(320, 240, 1);
  EXPECT_DOUBLE_EQ(ISFULLSCREEN(), 1.0);
  EXPECT_TRUE(Window().IsFullscreen());
}

TEST_F(RunningEngineTest, WithoutAFullScreenModeTheProgramStaysInAWindow) {
  // With no full-screen mode on the platform, the request falls back to a window and writes
  // exactly one line to the error log.
  platform->fullscreenAvailable = false;
  SCREENMODE(320, 240, 1);
  EXPECT_DOUBLE_EQ(ISFULLSCREEN(), 0.0);
  EXPECT_FALSE(Window().IsFullscreen());
  EXPECT_EQ(ErrorLogText(), "No Fullscreen Mode available\r\n");
}

TEST_F(RunningEngineTest, ViewportSetsTheTwoDimensionalState) {
  GlRenderer& r = static_cast<GlRenderer&>(*engineSettings.renderer);
  // smoothing starts at 0 so the later check shows that SetViewport sets it to 1.
  r.smoothing = 0;
  r.SetViewport(0, 0, 100, 50);
  // GL counts viewport rows from the bottom, so a top edge at y 0 with height 50 on a 240-row
  // screen becomes 240 - 0 - 50 = 190.
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 0);
  EXPECT_EQ(viewport[1], 190);  // y counts from the top of the 240-pixel screen
  EXPECT_EQ(viewport[2], 100);
  EXPECT_EQ(viewport[3], 50);
  GLfloat projection[16] = {};
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  EXPECT_FLOAT_EQ(projection[0], 2.0f / 100);   // x 0..100 to -1..1
  EXPECT_FLOAT_EQ(projection[5], -2.0f / 50);   // y grows downward
  EXPECT_FLOAT_EQ(projection[13], 1.0f);        // (0, 0) is the top-left corner
  EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  // Each of these must be off after SetViewport; on a failure the enum's value is printed in hex
  // to show which one.
  for (GLenum off : {GLenum{GL_DEPTH_TEST}, GLenum{GL_LIGHTING}, GLenum{GL_STENCIL_TEST},
                     GLenum{GL_FOG}, GLenum{GL_DITHER}, GLenum{GL_COLOR_MATERIAL},
                     GLenum{GL_BLEND}}) {
    EXPECT_FALSE(glIsEnabled(off)) << std::hex << off;
  }
  GLint value = 0;
  // With GL_GREATER and a reference of 0.05, fragments whose alpha is 0.05 or less are discarded.
  glGetIntegerv(GL_ALPHA_TEST_FUNC, &value);
  EXPECT_EQ(value, GL_GREATER);
  GLfloat reference = 0;
  glGetFloatv(GL_ALPHA_TEST_REF, &reference);
  EXPECT_NEAR(reference, 0.05f, 1e-6);
  glGetIntegerv(GL_FRONT_FACE, &value);
  EXPECT_EQ(value, GL_CCW);
  glGetIntegerv(GL_SHADE_MODEL, &value);
  EXPECT_EQ(value, GL_FLAT);
  EXPECT_EQ(r.smoothing, 1);
  // -1 marks no bound sprite, which agrees with 2D texturing being off.
  EXPECT_EQ(r.boundSprite, -1);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));  // no sprite bound
}

TEST_F(RunningEngineTest, ViewportWithoutASizeTakesTheWholeScreenAndKeepsItsCorner) {
  ZezaROZaderozi& r = *engineSettings.renderer;
  // A width of 0 takes the full 320 x 240 screen and keeps the given corner, so GL's y becomes 240
  // - 20 - 240 = -20.
  r.SetViewport(10, 20, 0, 50);
  EXPECT_EQ(r.viewportX, 10);
  EXPECT_EQ(r.viewportY, 20);
  EXPECT_EQ(r.viewportWidth, 320);
  EXPECT_EQ(r.viewportHeight, 240);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 10);
  EXPECT_EQ(viewport[1], -20);

  // The fractions are dropped before the values are stored: 1.9 becomes 1 and 100.7 becomes 100.
  SETDRAWAREA(1.9, 2.9, 100.7, 50.2);
  EXPECT_EQ(r.viewportX, 1);
  EXPECT_EQ(r.viewportY, 2);
  EXPECT_EQ(r.viewportWidth, 100);
  EXPECT_EQ(r.viewportHeight, 50);
}

TEST_F(RunningEngineTest, TheThreeDimensionalEngineStartsEmptyAndLeavesShadersOnFrames) {
  GlZuvazede3Z& scene = static_cast<GlZuvazede3Z&>(*engineSettings.scene3d);
  // The scene starts with 4096 unloaded slots in storage for 4224, and a currentShader above 254
  // means that no shader program is in use.
  EXPECT_EQ(scene.slots.count, 4096);
  EXPECT_EQ(scene.slots.capacity, 4224);
  EXPECT_EQ(scene.slots[4095].loaded, 0);
  EXPECT_EQ(scene.slots[0].meshes.step, 128);
  EXPECT_EQ(scene.normalMode, 2);
  EXPECT_EQ(scene.shadowPass, 0);
  EXPECT_GT(scene.currentShader, 254u);
  // UseShader needs this entry point, so the test stops here on a driver that lacks it.
  ASSERT_NE(glEntryPoints.glUseProgramObjectARB, nullptr);
  scene.UseShader(7);
  EXPECT_EQ(scene.currentShader, 7u);
  // Presenting a frame drops the shader chosen before it, so a program does not carry over into
  // the next frame.
  SHOWFRAME();
  EXPECT_GT(scene.currentShader, 254u);  // back to the fixed pipeline
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Mesa answers a pointer for any name; only the extension string vouches.
TEST(ExtensionNames, AreMatchedAsWholeWords) {
  // GL_ARB_multitexture is only a prefix of the first word and GL_EXT only a prefix of the second,
  // so neither counts as a match; a null list matches nothing.
  const char* list = "GL_ARB_multitexture_x GL_EXT_a GL_ARB_shader_objects";
  EXPECT_FALSE(HasExtensionWord(list, "GL_ARB_multitexture"));
  EXPECT_TRUE(HasExtensionWord(list, "GL_EXT_a"));
  EXPECT_TRUE(HasExtensionWord(list, "GL_ARB_shader_objects"));
  EXPECT_FALSE(HasExtensionWord(list, "GL_EXT"));
  EXPECT_FALSE(HasExtensionWord(nullptr, "GL_EXT_a"));
}

// Built on EngineFixture so that the denials take effect before the engine starts and looks up its
// entry points.
class DeniedEntryPointTest : public EngineFixture {};

TEST_F(DeniedEntryPointTest, DeniedEntryPointsStayNullAndTheirUsersDegrade) {
  // Only the named functions fail to resolve; neighbours from the same extensions, such as
  // glMultiTexCoord2fARB and glBindFramebufferEXT, still resolve.
  DenyGlEntryPoint("glActiveTextureARB");
  DenyGlEntryPoint("glUseProgramObjectARB");
  DenyGlEntryPoint("glGenFramebuffersEXT");
  StartGameEngineQuietly();
  EXPECT_EQ(glEntryPoints.glActiveTextureARB, nullptr);
  EXPECT_EQ(glEntryPoints.glUseProgramObjectARB, nullptr);
  EXPECT_EQ(glEntryPoints.glGenFramebuffersEXT, nullptr);
  EXPECT_NE(glEntryPoints.glMultiTexCoord2fARB, nullptr);
  EXPECT_NE(glEntryPoints.glBindFramebufferEXT, nullptr);

  GlZuvazede3Z& scene = static_cast<GlZuvazede3Z&>(*engineSettings.scene3d);
  scene.UseShader(3);  // no shader support: nothing changes
  EXPECT_GT(scene.currentShader, 254u);
  // Without multitexture, unbinding the sprite turns on colour material.
  engineSettings.renderer->SetViewport(0, 0, 0, 0);
  EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
  // A full frame must still present without a GL error when shaders, multitexture and framebuffer
  // creation are all missing.
  SHOWFRAME();
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Every observer checks which objects are still there when its own object
// goes, so the order of the release shows.
class ShutdownOrderTest : public RunningEngineTest {};

// Records, in static fields that outlive the object, how many times Stop runs, whether the
// renderer still exists at that moment, and whether the window was destroyed.
class ObservedMusic : public StubMediaWindow {
 public:
  int32_t Stop() override {
    ++stops;
    rendererPresent = engineSettings.renderer != nullptr;
    return 0;
  }
  ~ObservedMusic() override { closed = true; }
  static inline int stops = 0;
  static inline bool rendererPresent = false;
  static inline bool closed = false;
};

TEST_F(ShutdownOrderTest, ReleasesMusicRendererInputSoundNetworkArchivesInOrder) {
  // Handed to the engine settings; the shutdown has to stop and delete it, which the closed flag
  // shows.
  engineSettings.musicWindow = new ObservedMusic;
  // A nonzero end time, so the check afterwards shows that shutdown resets it to 0.
  engineSettings.musicEndTime = 123;
  bool windowGoneWithInputThere = false;
  bool windowGoneAfterMusic = false;
  // Runs when the platform destroys the window and records what still exists then: the music must
  // already be gone, while input, sound slots and the network session must still be there.
  platform->destroyHook = [&](OffscreenWindow&) {
    windowGoneWithInputThere = engineSettings.inputDevices != nullptr &&
                               engineSettings.soundSlots != nullptr &&
                               engineSettings.netSession != nullptr;
    windowGoneAfterMusic = engineSettings.musicWindow == nullptr;
  };
  // An empty file named as the media archive's last temporary file, so the shutdown can be seen to
  // remove it.
  const std::string temp = folder + "/member.tmp";
  FILE* f = std::fopen(temp.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  std::snprintf(engineSettings.mediaArchive->lastTempFile,
                sizeof engineSettings.mediaArchive->lastTempFile, "%s", temp.c_str());
  // Kept so the test can confirm that shutdown leaves the 3D engine alone and can then delete it
  // itself.
  Zuvazede3Z* scene = engineSettings.scene3d;

  ShutdownEngine();

  EXPECT_GE(ObservedMusic::stops, 1);
  EXPECT_TRUE(ObservedMusic::rendererPresent);
  EXPECT_TRUE(ObservedMusic::closed);
  EXPECT_TRUE(windowGoneWithInputThere);
  EXPECT_TRUE(windowGoneAfterMusic);
  EXPECT_DOUBLE_EQ(engineSettings.musicEndTime, 0);
  const EngineSettings& s = engineSettings;
  EXPECT_EQ(s.renderer, nullptr);
  EXPECT_EQ(s.inputDevices, nullptr);
  EXPECT_EQ(s.soundSlots, nullptr);
  EXPECT_EQ(s.soundDevice, nullptr);
  EXPECT_EQ(s.netSession, nullptr);
  EXPECT_EQ(s.musicArchive, nullptr);
  EXPECT_EQ(s.mediaArchive, nullptr);
  EXPECT_EQ(s.mainWindow, nullptr);
  EXPECT_EQ(platform->CurrentWindow(), nullptr);
  EXPECT_NE(access(temp.c_str(), F_OK), 0);
  EXPECT_EQ(s.scene3d, scene);  // the 3D engine lives until the process ends
  // Deleted here so that no scene remains in the shared settings for the next test.
  delete scene;
  engineSettings.scene3d = nullptr;
}

}  // namespace

namespace {

// Scissored clears paint the whole screen green and the top-left 10 x 10 red; GL rows 230 to 239
// are the top of a 240-row screen.
TEST_F(RunningEngineTest, AGrabbedScreenComesBackAsABackground) {
  GlRenderer& r = static_cast<GlRenderer&>(*engineSettings.renderer);
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 240 - 10, 10, 10);  // the top-left 10 x 10 pixels in red
  glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  // The 320 x 240 screen fits in one tile column, 512 texels wide, of which 320 x 240 is in use.
  r.GrabScreenToBackground(3);
  EXPECT_EQ(r.backgrounds[3].columns, 1);
  EXPECT_EQ(r.backgrounds[3].tileTextureWidth[0], 512);
  EXPECT_EQ(r.backgrounds[3].tileUsedWidth[0], 320);
  EXPECT_EQ(r.backgrounds[3].tileUsedHeight[0], 240);

  // The screen is cleared to black before drawing, so the colours read back can come only from the
  // background.
  r.ClearColourBuffer();
  glClearColor(0, 0, 0, 1);
  r.ClearColourBuffer();
  r.DrawBackground(3);
  // PixelAt counts rows from the top, so (5, 5) falls in the red corner and (15, 15) just outside
  // it; red reads as 0x0000FF in this pixel layout.
  EXPECT_EQ(Window().PixelAt(5, 5), 0x0000FFu);    // red
  EXPECT_EQ(Window().PixelAt(15, 15), 0x00FF00u);  // green
  EXPECT_EQ(Window().PixelAt(319, 239), 0x00FF00u);
  // Freeing drops the columns to 0, and the error check then covers the grab, the draw and the
  // free together.
  r.FreeBackground(3);
  EXPECT_EQ(r.backgrounds[3].columns, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// One name is recognised from its leading text despite the version after it, while the other must
// match exactly, as a trailing " 2" shows; null is never software.
TEST(SoftwareRenderer, IsRecognisedByTheDriversName) {
  EXPECT_TRUE(GlRenderer::IsSoftwareRenderer("llvmpipe (LLVM 15.0.6, 256 bits)"));
  EXPECT_TRUE(GlRenderer::IsSoftwareRenderer("Mesa Windows GDI Driver"));
  EXPECT_FALSE(GlRenderer::IsSoftwareRenderer("Mesa Windows GDI Driver 2"));
  EXPECT_FALSE(GlRenderer::IsSoftwareRenderer("AMD Radeon"));
  EXPECT_FALSE(GlRenderer::IsSoftwareRenderer(nullptr));
}

class ScreenOpeningTest : public EngineFixture {};

// The log line and the values checked below depend on a software driver, so the test is skipped on
// any other.
TEST_F(ScreenOpeningTest, ASoftwareDriverIsLoggedOnceAndNothingBlocks) {
  GlRenderer first(*platform);
  // A depth of 0 takes the desktop's depth, which the comment on bitsPerPixel below gives as 32.
  ASSERT_TRUE(first.OpenScreen(320, 240, 0, 60, 0));
  if (!GlRenderer::IsSoftwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER)))) {
    GTEST_SKIP() << "the driver here draws in hardware";
  }
  EXPECT_EQ(ErrorLogText(), "OpenGL Software Emulation\r\n");
  EXPECT_EQ(first.bitsPerPixel, 32);  // the desktop's depth
  EXPECT_EQ(first.glReady, 1);
  first.CloseScreen();
  // A second renderer in the same process asks for a size of 0 x 0 and a depth of 16; it gets the
  // window's own width, the requested depth, and no second log line.
  GlRenderer second(*platform);
  ASSERT_TRUE(second.OpenScreen(0, 0, 16, 0, 0));
  EXPECT_EQ(ErrorLogText(), "OpenGL Software Emulation\r\n");  // once per program instance
  EXPECT_EQ(second.width, 640);  // the window's own size
  EXPECT_EQ(second.bitsPerPixel, 16);
  EXPECT_DOUBLE_EQ(second.frameInterval, 2.0);
}

}  // namespace
