/*
 * Sets up and tears down each desktop engine test: a new temporary folder used as the process's
 * temporary folder, engine settings as just loaded, and an offscreen platform that must be ready.
 * Teardown shuts the engine down while its platform still exists, then deletes the platform,
 * resets settings and removes the folder. StartGameEngine puts in the game's 320 x 240, 60 fps
 * settings before StartEngine.
 */
#include "tests/desktop/engine_fixture.h"

#include "core/engine_lifetime.h"
#include "core/engine_settings.h"
#include "desktop/engine_startup.h"
#include "desktop/opengl/gl_entry_points.h"

#include "scene3d/zuvazede3z.h"

// The program never frees the 3D engine; a test that starts the engine
// again must.
void ResetEngineSettings() {
  // Freed before the settings are replaced, since the assignment would otherwise drop the only
  // pointer to it.
  delete engineSettings.scene3d;
  engineSettings = EngineSettings{};
}

void EngineFixture::SetUp() {
  ASSERT_TRUE(testFolder_.Make("quorral-desktop", "QUORRAL_TEST_FOLDER"));
  folder = testFolder_.Path();
  testFolder_.UseAsTemporaryFolder();
  initialCwd = testFolder_.InitialWorkingFolder();
  ResetEngineSettings();
  DenyGlEntryPoint(nullptr);
  platform = new OffscreenPlatform;
  ASSERT_TRUE(platform->Ready()) << "no offscreen OpenGL context (Mesa's EGL)";
}

void EngineFixture::TearDown() {
  // Runs before the platform is deleted, because the engine shuts down on that platform.
  ShutdownEngine();
  delete platform;
  platform = nullptr;
  ResetEngineSettings();
  DenyGlEntryPoint(nullptr);
  testFolder_.Remove();
}

void RunningEngineFixture::SetUp() {
  EngineFixture::SetUp();
  if (HasFatalFailure()) return;
  StartGameEngineQuietly();
}

void EngineFixture::StartGameEngine(int32_t showCommand) {
  engineSettings.screenWidth = 320;
  engineSettings.screenHeight = 240;
  engineSettings.framesPerSecond = 60;
  StartEngine(platform, nullptr, "", showCommand, "Quorral");
}

void EngineFixture::StartGameEngineQuietly(int32_t showCommand) {
  // The captured text is read and thrown away, so nothing start-up prints reaches the test's
  // output.
  testing::internal::CaptureStdout();
  StartGameEngine(showCommand);
  testing::internal::GetCapturedStdout();
}

std::string EngineFixture::ErrorLogText() const { return testFolder_.ReadFile("ErrorLog.txt"); }
