// The fidelity scene drawn by the desktop engine here and by the handheld
// program in a process of its own, compared in RGB565. The handheld takes
// pixel corners where GL takes centres and maps textures affinely, so
// coverage may differ next to an edge; elsewhere a field may differ by one
// unit (colour interpolation), and flat textures not at all away from their
// block borders.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/engine_settings.h"
#include "tests/desktop/surface_fixture.h"
#include "tests/fidelity_3d/fidelity_scene.h"

namespace {

using Image565 = std::vector<uint16_t>;

int32_t Field(uint16_t p, int32_t field) {
  return field == 0 ? p >> 11 : field == 1 ? (p >> 5) & 0x3F : p & 0x1F;
}

int32_t LargestFieldGap(uint16_t a, uint16_t b) {
  int32_t gap = 0;
  for (int32_t f = 0; f < 3; ++f) gap = std::max(gap, std::abs(Field(a, f) - Field(b, f)));
  return gap;
}

// Pixels next to an edge of either image: a neighbour (or the pixel) that
// differs from it by more than the interpolation's step.
std::vector<uint8_t> NearEdges(const Image565& a, const Image565& b) {
  using fidelity::kHeight;
  using fidelity::kWidth;
  std::vector<uint8_t> near(a.size(), 0);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      for (const Image565* image : {&a, &b}) {
        const uint16_t centre = (*image)[y * kWidth + x];
        for (int32_t dy = -1; dy <= 1; ++dy) {
          for (int32_t dx = -1; dx <= 1; ++dx) {
            const int32_t nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= kWidth || ny >= kHeight) continue;
            if (LargestFieldGap(centre, (*image)[ny * kWidth + nx]) > 2) near[y * kWidth + x] = 1;
          }
        }
      }
    }
  }
  return near;
}

class Fidelity : public SurfaceFixture {
 protected:
  Image565 DesktopScene() {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    fidelity::BuildFidelityObjects();
    fidelity::DrawFidelityScene();
    std::filesystem::current_path(previous);
    const std::vector<uint8_t> rgba = Window().ReadPixels();
    Image565 image;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
      image.push_back(static_cast<uint16_t>((rgba[i] >> 3) << 11 | (rgba[i + 1] >> 2) << 5 | rgba[i + 2] >> 3));
    }
    return image;
  }

  Image565 HandheldScene() {
    const std::string out = folder + "/handheld.rgb565";
    const std::string command = std::string("QUORRAL_FIDELITY_OUT='") + out + "' '" + QUORRAL_FIDELITY_HANDHELD +
                                "' --gtest_filter=HandheldFidelity.DrawsTheScene > '" + folder + "/handheld.txt' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "see " << folder << "/handheld.txt";
    std::ifstream file(out, std::ios::binary);
    Image565 image;
    for (int lo, hi; (lo = file.get()) != EOF && (hi = file.get()) != EOF;) {
      image.push_back(static_cast<uint16_t>(lo | hi << 8));
    }
    return image;
  }
};

TEST_F(Fidelity, BothProgramsDrawTheSceneAlike) {
  ASSERT_EQ(Window().ClientWidth(), fidelity::kWidth);
  const Image565 desktop = DesktopScene();
  const Image565 handheld = HandheldScene();
  ASSERT_EQ(desktop.size(), size_t{fidelity::kWidth * fidelity::kHeight});
  ASSERT_EQ(handheld.size(), desktop.size());

  if (const char* dump = std::getenv("QUORRAL_FIDELITY_DUMP")) {
    std::ofstream file(dump, std::ios::binary);
    for (const Image565* image : {&desktop, &handheld}) {
      for (uint16_t p : *image) file.put(static_cast<char>(p & 0xFF)).put(static_cast<char>(p >> 8));
    }
  }
  const std::vector<uint8_t> near = NearEdges(desktop, handheld);
  int32_t drawn = 0, differing = 0, inside = 0;
  std::string where;
  for (size_t i = 0; i < desktop.size(); ++i) {
    drawn += desktop[i] != 0;
    const int32_t gap = LargestFieldGap(desktop[i], handheld[i]);
    differing += gap > 0;
    if (gap > 1 && !near[i]) {
      if (++inside <= 10) {
        where += " (" + std::to_string(i % fidelity::kWidth) + "," + std::to_string(i / fidelity::kWidth) + ") " +
                 std::to_string(desktop[i]) + "/" + std::to_string(handheld[i]);
      }
    }
  }
  // The cube's textured face, on the axis (about 30 pixels each way), is
  // equal away from the block borders through its middle.
  int32_t textured = 0;
  for (int32_t y = 120 - 26; y <= 120 + 26; ++y) {
    for (int32_t x = 160 - 26; x <= 160 + 26; ++x) {
      if (std::abs(x - 160) <= 2 || std::abs(y - 120) <= 2) continue;
      textured += desktop[y * fidelity::kWidth + x] != handheld[y * fidelity::kWidth + x];
    }
  }
  EXPECT_EQ(textured, 0);
  // The scene is there: more than a third of the screen is drawn.
  EXPECT_GT(drawn, fidelity::kWidth * fidelity::kHeight / 3);
  EXPECT_EQ(inside, 0) << where;
  std::printf("drawn %d, differing %d, beyond one unit away from edges %d\n", drawn, differing, inside);
}

}  // namespace
