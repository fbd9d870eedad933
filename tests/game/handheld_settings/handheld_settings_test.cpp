/*
 * Checks the engine settings that StoreProjectSettings writes for this build, starting from
 * default settings.
 */
#include <gtest/gtest.h>

#include "core/engine_settings.h"
#include "game/project_settings.h"

namespace {

// Everything as on the desktop, except full screen.
TEST(HandheldSettings, DifferOnlyInFullScreen) {
  // Reset first, so no earlier test's settings leak into the checks below.
  engineSettings = EngineSettings{};
  StoreProjectSettings();
  EXPECT_EQ(engineSettings.screenWidth, 320);
  EXPECT_EQ(engineSettings.screenHeight, 240);
  EXPECT_EQ(engineSettings.framesPerSecond, 60);
  EXPECT_EQ(engineSettings.fullScreen, 1);
  EXPECT_EQ(engineSettings.debugMode, 0);
  EXPECT_EQ(engineSettings.multisampleCount, 0);
  EXPECT_EQ(engineSettings.pointerCapture, 0);
}

}  // namespace
