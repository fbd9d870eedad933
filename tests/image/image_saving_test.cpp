#include "desktop/image/image_saving.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>

#include <filesystem>
#include <string>
#include <vector>

#include "core/replacing_file.h"
#include "core/system_files.h"
#include "desktop/image/bmp_reader.h"
#include "desktop/image/png_reader.h"
#include "tests/image/support/test_files.h"
#include "tests/support/new_files.h"

namespace {

// A read-back buffer: blue, green, red per pixel, rows bottom-up.
struct ReadBack {
  int32_t bufferWidth;
  int32_t bufferHeight;
  std::vector<uint8_t> bytes;

  ReadBack(int32_t w, int32_t h) : bufferWidth(w), bufferHeight(h), bytes(static_cast<size_t>(w * h * 3), 0x33) {}
  // Sets the pixel at (x, y), y counted from the bottom row.
  void Set(int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b) {
    uint8_t* p = bytes.data() + (y * bufferWidth + x) * 3;
    p[0] = b, p[1] = g, p[2] = r;
  }
};

TEST(SaveImage, WritesTheBmpHeaderAndZeroPaddedRows) {
  ReadBack buffer(4, 3);  // the picture is its left 3 x 2 pixels
  buffer.Set(0, 0, 1, 2, 3);
  buffer.Set(2, 0, 4, 5, 6);
  buffer.Set(0, 1, 7, 8, 9);
  buffer.Set(2, 1, 10, 11, 12);
  const std::string path = ScratchPath("saved.bmp");
  ASSERT_TRUE(SaveImage(path.c_str(), buffer.bytes.data(), 3, 2, 4, 3, kNoStoredKey));

  const std::vector<uint8_t> file = ReadWholeFile(path);
  ASSERT_EQ(file.size(), 54u + 12 * 2);
  const std::vector<uint8_t> header(file.begin(), file.begin() + 54);
  const std::vector<uint8_t> expected = {
      'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,           // file header
      40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,         // size, width, height, planes, bits
      0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0x27, 0, 0, 0x10, 0x27, 0, 0,  // compression, size, 10000 x 2
      0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(header, expected);
  // Stored row 0 is the bottom row, each pixel blue, green, red, then zeros.
  const std::vector<uint8_t> bottom(file.begin() + 54, file.begin() + 66);
  EXPECT_EQ(bottom, (std::vector<uint8_t>{3, 2, 1, 0x33, 0x33, 0x33, 6, 5, 4, 0, 0, 0}));
  const std::vector<uint8_t> top(file.begin() + 66, file.end());
  EXPECT_EQ(top, (std::vector<uint8_t>{9, 8, 7, 0x33, 0x33, 0x33, 12, 11, 10, 0, 0, 0}));
}

TEST(SaveImage, BmpRoundTripWithTheKeyColour) {
  ReadBack buffer(5, 2);
  buffer.Set(1, 1, 10, 20, 30);   // stored key colour
  buffer.Set(2, 1, 255, 255, 255);
  const std::string path = ScratchPath("keyed.bmp");
  ASSERT_TRUE(SaveImage(path.c_str(), buffer.bytes.data(), 5, 2, 5, 2,
                        StoredKeyFromColor(10, 20, 30)));
  RgbaImage image;
  ASSERT_TRUE(ReadBmpImage(image, path.c_str(), kNoColorKey));
  const uint8_t* keyed = image.PixelAt(1, 0);  // the top row is the buffer's row 1
  EXPECT_EQ(std::vector<uint8_t>(keyed, keyed + 4), (std::vector<uint8_t>{0xFF, 0x00, 0x80, 255}));
  const uint8_t* white = image.PixelAt(2, 0);
  EXPECT_EQ(std::vector<uint8_t>(white, white + 4), (std::vector<uint8_t>{255, 255, 255, 255}));
}

TEST(SaveImage, KeyOfBlackAndNoKey) {
  ReadBack buffer(2, 1);
  buffer.Set(0, 0, 0, 0, 0);
  buffer.Set(1, 0, 255, 255, 255);
  const std::string path = ScratchPath("black.bmp");
  ASSERT_TRUE(SaveImage(path.c_str(), buffer.bytes.data(), 2, 1, 2, 1, StoredKeyFromColor(0, 0, 0)));
  std::vector<uint8_t> file = ReadWholeFile(path);
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 54, file.begin() + 60),
            (std::vector<uint8_t>{0x80, 0x00, 0xFF, 255, 255, 255}));

  // No key: white stays white, black stays black.
  ASSERT_TRUE(SaveImage(path.c_str(), buffer.bytes.data(), 2, 1, 2, 1, kNoStoredKey));
  file = ReadWholeFile(path);
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 54, file.begin() + 60),
            (std::vector<uint8_t>{0, 0, 0, 255, 255, 255}));
}

TEST(SaveImage, PngRoundTrip) {
  ReadBack buffer(4, 3);  // the picture is its left 3 x 2 pixels
  buffer.Set(0, 0, 1, 2, 3);
  buffer.Set(1, 0, 128, 0, 255);  // the key colour as stored
  buffer.Set(2, 1, 200, 100, 50);
  const std::string path = ScratchPath("round trip.PNG");
  ASSERT_TRUE(SaveImage(path.c_str(), buffer.bytes.data(), 3, 2, 4, 3,
                        StoredKeyFromColor(128, 0, 255)));

  RgbaImage image;
  ASSERT_TRUE(ReadPngImage(image, path.c_str(), kNoColorKey));
  ASSERT_EQ(image.width, 3);
  ASSERT_EQ(image.height, 2);
  auto pixel = [&image](int32_t x, int32_t y) {
    const uint8_t* p = image.PixelAt(x, y);
    return std::vector<uint8_t>(p, p + 4);
  };
  EXPECT_EQ(pixel(0, 1), (std::vector<uint8_t>{1, 2, 3, 255}));  // bottom row last
  EXPECT_EQ(pixel(1, 1), (std::vector<uint8_t>{0, 0, 255, 0}));  // key: clear
  EXPECT_EQ(pixel(2, 0), (std::vector<uint8_t>{200, 100, 50, 255}));
  EXPECT_EQ(pixel(0, 0), (std::vector<uint8_t>{0x33, 0x33, 0x33, 255}));
}

TEST(SaveImage, PngCarriesNoPalette) {
  ReadBack buffer(2, 2);
  const std::string path = ScratchPath("plain.png");
  ASSERT_TRUE(SaveImage(path.c_str(), buffer.bytes.data(), 2, 2, 2, 2, kNoStoredKey));
  const std::vector<uint8_t> file = ReadWholeFile(path);
  const std::string text(file.begin(), file.end());
  EXPECT_EQ(text.find("PLTE"), std::string::npos);
  EXPECT_NE(text.find("IHDR"), std::string::npos);
  EXPECT_EQ(file[25], 6);  // colour type RGB with alpha
}

TEST(SaveImage, ChoosesPngByTheName) {
  struct Case {
    const char* name;
    bool png;
  };
  for (const Case& c : {Case{"a.png", true}, Case{"a.PNG", true}, Case{"a.Png", true},
                        Case{"x/y.pNg", true}, Case{".png", false}, Case{"a.pngx", false},
                        Case{"apng", false}, Case{"a.bmp", false}, Case{"", false}})
    EXPECT_EQ(IsPngName(c.name), c.png) << c.name;
}

TEST(SaveImage, RefusesPicturesOutsideTheBufferAndUncreatableFiles) {
  ReadBack buffer(2, 2);
  const std::string path = ScratchPath("refused.bmp");
  EXPECT_FALSE(SaveImage(path.c_str(), buffer.bytes.data(), 3, 2, 2, 2, kNoStoredKey));
  EXPECT_FALSE(SaveImage(path.c_str(), buffer.bytes.data(), 2, 3, 2, 2, kNoStoredKey));
  EXPECT_FALSE(SaveImage(path.c_str(), buffer.bytes.data(), -1, 2, 2, 2, kNoStoredKey));
  const std::string noFolder = ScratchPath("no folder/x.bmp");
  EXPECT_FALSE(SaveImage(noFolder.c_str(), buffer.bytes.data(), 2, 2, 2, 2, kNoStoredKey));
  const std::string noFolderPng = ScratchPath("no folder/x.png");
  EXPECT_FALSE(SaveImage(noFolderPng.c_str(), buffer.bytes.data(), 2, 2, 2, 2, kNoStoredKey));
}

// Saves create their files as the engine creates every file: either
// separator, an existing file found in any case replaced (keeping its
// name), a file another open reads replaced only by a rename, which leaves
// the reader the old picture, and one only a write in place would keep (a
// second name) left alone while it is read.
TEST(SaveImage, CreatesFilesAsTheEngineFilesDo) {
  ReadBack buffer(2, 2);
  std::filesystem::create_directories(ScratchPath("shots"));
  std::string backslashed = ScratchPath("shots/first.bmp");
  for (char& c : backslashed) c = c == '/' ? '\\' : c;
  ASSERT_TRUE(SaveImage(backslashed.c_str(), buffer.bytes.data(), 2, 2, 2, 2, kNoStoredKey));
  EXPECT_EQ(ReadWholeFile(ScratchPath("shots/first.bmp")).size(), 54u + 8 * 2);

  const std::string existing = WriteScratchFile("shots/Second.PNG", {1, 2, 3});
  ASSERT_TRUE(SaveImage(ScratchPath("shots/second.png").c_str(), buffer.bytes.data(), 2, 2, 2,
                        2, kNoStoredKey));
  EXPECT_NE(ReadWholeFile(existing).size(), 3u);
  const std::string saved = ScratchPath("shots/second.png");
  RgbaImage image;
  EXPECT_TRUE(ReadPngImage(image, saved.c_str(), kNoColorKey));

  SystemFile* held = OpenFileForReading(saved.c_str());
  ASSERT_NE(held, nullptr);
  const int64_t before = FileLength(held);
  ReadBack larger(3, 3);
  EXPECT_TRUE(SaveImage(saved.c_str(), larger.bytes.data(), 3, 3, 3, 3, kNoStoredKey));
  EXPECT_EQ(FileLength(held), before);
  CloseFile(held);
  EXPECT_TRUE(ReadPngImage(image, saved.c_str(), kNoColorKey));
  EXPECT_EQ(image.width, 3);

  std::filesystem::create_hard_link(existing, existing + ".second");
  held = OpenFileForReading(saved.c_str());
  ASSERT_NE(held, nullptr);
  EXPECT_FALSE(SaveImage(saved.c_str(), buffer.bytes.data(), 2, 2, 2, 2, kNoStoredKey));
  CloseFile(held);
  EXPECT_TRUE(ReadPngImage(image, saved.c_str(), kNoColorKey));
  EXPECT_EQ(image.width, 3);
}

// The old picture stays until the new one is complete: a save that cannot
// start, or that runs out of room half way, leaves it as it was.
TEST(SaveImage, AFailedSaveKeepsTheOldFile) {
  std::filesystem::create_directories(ScratchPath("kept"));
  ReadBack big(200, 200);
  uint32_t noise = 1;  // incompressible, so the PNG is large too
  for (uint8_t& byte : big.bytes) byte = static_cast<uint8_t>((noise = noise * 1103515245u + 12345u) >> 24);
  for (const char* name : {"kept/old.bmp", "kept/old.png"}) {
    SCOPED_TRACE(name);
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    const std::string path = WriteScratchFile(name, old);
    {
      const NoNewFiles none;
      EXPECT_FALSE(SaveImage(path.c_str(), big.bytes.data(), 200, 200, 200, 200, kNoStoredKey));
    }
    EXPECT_EQ(ReadWholeFile(path), old);

    // Files may grow to 4 KB: the picture does not fit.
    EXPECT_EXIT(
        {
          std::signal(SIGXFSZ, SIG_IGN);
          rlimit limit;
          limit.rlim_cur = limit.rlim_max = 4096;
          setrlimit(RLIMIT_FSIZE, &limit);
          std::_Exit(SaveImage(path.c_str(), big.bytes.data(), 200, 200, 200, 200, kNoStoredKey)
                         ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(ReadWholeFile(path), old);
    EXPECT_EQ(NewFilesBeside(path), std::vector<std::string>{});
  }
}

}  // namespace
