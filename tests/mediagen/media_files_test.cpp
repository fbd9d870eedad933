#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/mediagen/media_reading.h"
#include "tools/mediagen/media_set.h"

namespace {

struct Expected {
  std::string name;
  int width, height;
};

std::vector<Expected> KeyedPictures() {
  std::vector<Expected> list = {
      {"misc/smalfont.png", 128, 64}, {"misc/splash.png", 320, 240}, {"misc/selection.png", 320, 240},
      {"misc/pause.png", 320, 240},   {"misc/defend.png", 288, 672}, {"misc/shadow.png", 28, 14},
  };
  for (int n = 1; n <= 32; ++n) list.push_back({"stages/bg" + std::to_string(n) + ".png", 320, 240});
  for (int n = 1; n <= 16; ++n) list.push_back({"chars/" + std::to_string(n) + ".png", 288, 672});
  return list;
}

bool InKeyBucket(const uint8_t* p) { return p[0] >> 3 == 4 && p[1] >> 2 == 39 && p[2] >> 3 == 0; }

TEST(MediaFiles, EveryPictureDecodesAtItsSize) {
  for (const Expected& e : KeyedPictures()) {
    const MediaPicture& image = MediaImage(e.name);
    EXPECT_EQ(image.width, e.width) << e.name;
    EXPECT_EQ(image.height, e.height) << e.name;
  }
  const MediaPicture& font = MediaImage("smalfont.bmp");
  EXPECT_EQ(font.width, 128);
  EXPECT_EQ(font.height, 64);
}

// Transparent pixels carry exactly the key colour, edges are hard, and no
// opaque pixel falls into the key's RGB565 bucket (the handheld's key).
TEST(MediaFiles, TransparencyIsTheKeyColourWithHardEdges) {
  for (const Expected& e : KeyedPictures()) {
    const MediaPicture& image = MediaImage(e.name);
    int wrongKey = 0, softEdge = 0, inBucket = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const uint8_t* p = image.Pixel(x, y);
        if (p[3] != 0 && p[3] != 255) ++softEdge;
        if (p[3] == 0 && !(p[0] == 32 && p[1] == 156 && p[2] == 0)) ++wrongKey;
        if (p[3] == 255 && InKeyBucket(p)) ++inBucket;
      }
    }
    EXPECT_EQ(wrongKey, 0) << e.name;
    EXPECT_EQ(softEdge, 0) << e.name;
    EXPECT_EQ(inBucket, 0) << e.name;
  }
}

TEST(MediaFiles, StagesAndSplashAreOpaque) {
  std::vector<std::string> names = {"misc/splash.png"};
  for (int n = 1; n <= 32; ++n) names.push_back("stages/bg" + std::to_string(n) + ".png");
  for (const std::string& name : names) {
    const MediaPicture& image = MediaImage(name);
    int holes = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) holes += !image.Solid(x, y);
    }
    EXPECT_EQ(holes, 0) << name;
  }
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

struct Wave {
  double seconds = 0;
  int peak = 0;
};

// Checks the layout the sound loader needs and returns length and peak.
Wave CheckWave(const std::string& name) {
  const std::vector<uint8_t> b = ReadFileBytes(MediaPath(name));
  Wave w;
  if (b.size() < 44) {
    ADD_FAILURE() << name << " is too short";
    return w;
  }
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF") << name;
  EXPECT_EQ(U32(b, 4), b.size() - 8) << name;
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ") << name;
  EXPECT_EQ(U32(b, 16), 16u) << name;
  EXPECT_EQ(U16(b, 20), 1) << name;  // PCM
  const int channels = U16(b, 22);
  EXPECT_TRUE(channels == 1 || channels == 2) << name;
  EXPECT_EQ(U32(b, 24), 22050u) << name;
  EXPECT_EQ(U16(b, 32), 2 * channels) << name;
  EXPECT_EQ(U32(b, 28), 22050u * 2 * channels) << name;
  EXPECT_EQ(U16(b, 34), 16) << name;
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data") << name;
  EXPECT_EQ(U32(b, 40), b.size() - 44) << name;
  for (size_t i = 44; i + 1 < b.size(); i += 2) {
    const int v = static_cast<int16_t>(U16(b, i));
    w.peak = std::max(w.peak, v < 0 ? -v : v);
  }
  w.seconds = static_cast<double>(b.size() - 44) / (22050.0 * 2 * channels);
  return w;
}

TEST(MediaFiles, SoundsAreCanonicalPcmWaves) {
  const Wave loop = CheckWave("sounds/1.wav");
  EXPECT_GE(loop.seconds, 2.0);
  EXPECT_LE(loop.seconds, 10.0);
  EXPECT_GE(loop.peak, 29000);  // normalised near full scale
  const Wave punch = CheckWave("sounds/punch.wav");
  EXPECT_GE(punch.seconds, 0.15);
  EXPECT_LE(punch.seconds, 0.25);
  EXPECT_GE(punch.peak, 20000);
}

// A loop played again and again jumps from its last sample to its first:
// a step in the signal or in its slope there clicks on every pass.
TEST(MediaFiles, TheFightLoopJoinsItsStartWithoutAClick) {
  const std::vector<uint8_t> b = ReadFileBytes(MediaPath("sounds/1.wav"));
  ASSERT_GT(b.size(), 44u + 4096);
  ASSERT_EQ(U16(b, 22), 1);  // mono
  std::vector<int> loop;
  for (size_t i = 44; i + 1 < b.size(); i += 2) loop.push_back(static_cast<int16_t>(U16(b, i)));
  const size_t n = loop.size();
  // Both ends are zero and leave zero flat: within d samples of the join a
  // sample stays below 32 d^2 (a kink would grow with d, a step at once).
  for (int d = 0; d < 5; ++d) {
    EXPECT_LE(std::abs(loop[d]), 32 * d * d) << "start + " << d;
    EXPECT_LE(std::abs(loop[n - 1 - d]), 32 * d * d) << "end - " << d;
  }
}

TEST(MediaFiles, StartUpFontIsTwentyFourBitBmp) {
  const std::vector<uint8_t> b = ReadFileBytes(MediaPath("smalfont.bmp"));
  ASSERT_GE(b.size(), 54u);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(U32(b, 14), 40u);
  EXPECT_EQ(U16(b, 28), 24);
  EXPECT_EQ(U32(b, 30), 0u);  // uncompressed
  EXPECT_EQ(b.size(), 54u + 128u * 3u * 64u);
}

// Generating again gives the same bytes as the build did.
TEST(MediaFiles, GenerationIsDeterministic) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quorral_media_" + std::to_string(::getpid()));
  ASSERT_TRUE(GenerateMedia(folder.string()));
  std::vector<std::string> names = {"smalfont.bmp", "sounds/1.wav", "sounds/punch.wav"};
  for (const Expected& e : KeyedPictures()) names.push_back(e.name);
  for (const std::string& name : names) {
    EXPECT_EQ(ReadFileBytes((folder / name).string()), ReadFileBytes(MediaPath(name))) << name;
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
