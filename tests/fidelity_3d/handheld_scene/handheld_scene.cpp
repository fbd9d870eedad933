// The fidelity scene on the handheld program's engine and device model, in
// a process of its own. $QUORRAL_FIDELITY_OUT names the file that takes the
// last frame's back buffer (320 x 240 RGB565, little-endian, rows from the
// top) before it is shown; $QUORRAL_FIDELITY_FRAMES frames are drawn (1
// when unset), all but the last a call of DrawFidelityFrame, for a profiler
// to count (the last is read back between drawing and showing).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "core/engine_lifetime.h"
#include "desktop/engine_startup.h"
#include "desktop/frame_commands.h"
#include "game/project_settings.h"
#include "handheld/graphics/soft_renderer.h"
#include "tests/fidelity_3d/fidelity_scene.h"
#include "tests/handheld/handheld_fixture.h"

// What one frame of the scene costs: the drawing and the frame command
// (flip, clears, the 2D state put back).
extern "C" __attribute__((noinline)) void DrawFidelityFrame() {
  fidelity::DrawFidelityScene();
  SHOWFRAME();
}

namespace {

class HandheldFidelity : public HandheldTest {
 protected:
  void TearDown() override {
    if (engineSettings.shutdownRoutine) {
      StartCapture();
      ShutdownEngine();
      EndCapture();
    }
    HandheldTest::TearDown();
  }
};

TEST_F(HandheldFidelity, DrawsTheScene) {
  SetProjectSettings();
  StartCapture();
  StartEngine(nullptr, nullptr, "", 0, "Quorral");
  EndCapture();
  fidelity::BuildFidelityObjects();
  const char* frameText = std::getenv("QUORRAL_FIDELITY_FRAMES");
  const int32_t frames = frameText ? std::atoi(frameText) : 1;
  for (int32_t i = 1; i < frames; ++i) DrawFidelityFrame();
  fidelity::DrawFidelityScene();
  auto& renderer = static_cast<SoftRenderer&>(*engineSettings.renderer);
  std::vector<uint16_t> pixels;
  for (int32_t y = 0; y < fidelity::kHeight; ++y) {
    for (int32_t x = 0; x < fidelity::kWidth; ++x) pixels.push_back(renderer.ReadBufferPixel(x, y));
  }
  SHOWFRAME();
  ASSERT_EQ(pixels.size(), size_t{fidelity::kWidth * fidelity::kHeight});
  const char* out = std::getenv("QUORRAL_FIDELITY_OUT");
  if (!out) return;
  std::ofstream file(out, std::ios::binary);
  for (uint16_t p : pixels) file.put(static_cast<char>(p & 0xFF)).put(static_cast<char>(p >> 8));
  ASSERT_TRUE(file.good());
}

}  // namespace
