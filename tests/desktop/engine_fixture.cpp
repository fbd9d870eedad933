#include "tests/desktop/engine_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/engine_lifetime.h"
#include "core/engine_settings.h"
#include "desktop/engine_startup.h"
#include "desktop/opengl/gl_entry_points.h"

#include "scene3d/zuvazede3z.h"

// The program never frees the 3D engine; a test that starts the engine
// again must.
void ResetEngineSettings() {
  delete engineSettings.scene3d;
  engineSettings = EngineSettings{};
}

void EngineFixture::SetUp() {
  // A death test's child runs the test again from the start; it must find
  // the folder of its parent, so the folder travels in the environment.
  const char* inherited = std::getenv("QUORRAL_TEST_FOLDER");
  if (inherited && *inherited) {
    folder = inherited;
  } else {
    char pattern[] = "/tmp/quorral-desktop-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    setenv("QUORRAL_TEST_FOLDER", folder.c_str(), 1);
  }
  setenv("TMPDIR", folder.c_str(), 1);
  char cwd[4096] = {};
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  initialCwd = cwd;
  ResetEngineSettings();
  DenyGlEntryPoint(nullptr);
  platform = new OffscreenPlatform;
  if (!platform->Ready()) GTEST_SKIP() << "no offscreen OpenGL context on this machine";
}

void EngineFixture::TearDown() {
  ShutdownEngine();
  delete platform;
  platform = nullptr;
  ResetEngineSettings();
  DenyGlEntryPoint(nullptr);
  if (chdir(initialCwd.c_str()) != 0) ADD_FAILURE() << "cannot return to " << initialCwd;
  if (!std::getenv("QUORRAL_KEEP_TEST_FOLDER")) {
    std::remove((folder + "/ErrorLog.txt").c_str());
    rmdir(folder.c_str());
  }
  unsetenv("QUORRAL_TEST_FOLDER");
}

void EngineFixture::StartGameEngine(int32_t showCommand) {
  engineSettings.screenWidth = 320;
  engineSettings.screenHeight = 240;
  engineSettings.framesPerSecond = 60;
  StartEngine(platform, nullptr, "", showCommand, "Quorral");
}

void EngineFixture::StartGameEngineQuietly() {
  testing::internal::CaptureStdout();
  StartGameEngine();
  testing::internal::GetCapturedStdout();
}

std::string EngineFixture::ErrorLogText() const {
  std::ifstream in(folder + "/ErrorLog.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
