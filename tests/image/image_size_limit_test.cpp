// The readers' bound on the decoded picture: a small file may claim a huge
// picture (a 1-bit grey PNG of 16384 x 16384 is 32 KB and decodes to 1 GB
// of RGBA), so the size is refused from the header, before anything is
// allocated, on both programs.
#include "desktop/image/image_size_limit.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "desktop/image/bmp_reader.h"
#include "desktop/image/png_reader.h"
#include "desktop/image/read_image_file.h"
#include "tests/image/support/bmp_builder.h"
#include "tests/image/support/png_builder.h"
#include "tests/image/support/test_files.h"

namespace {

TEST(ImageSizeLimit, AtMostTwoToTheTwentyFourPixels) {
  const struct {
    int64_t width, height;
    bool accepted;
  } cases[] = {{4096, 4096, true},    {4097, 4096, false}, {32767, 512, true},
               {32767, 513, false},   {1, 1, true},        {16384, 16384, false},
               {32767, 32767, false}, {16777216, 1, true}, {16777217, 1, false}};
  for (const auto& c : cases) {
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(AcceptImageSize("x.png", c.width, c.height), c.accepted)
        << c.width << " x " << c.height;
    const std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(said.empty(), c.accepted) << said;
  }
  ::testing::internal::CaptureStdout();
  AcceptImageSize("big.png", 4097, 4097);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "File big.png is too large: 4097 x 4097 pixels (at most 16777216).\n");
}

// Low-bit pictures just past the bound, their files a few kilobytes (PNG)
// or two megabytes (BMP): refused with the line, the image untouched (PNG)
// or emptied (BMP), as their readers fail.
TEST(ImageSizeLimit, PngPicturesPastTheBoundAreRefusedWithALine) {
  const struct {
    const char* name;
    PngPicture picture;
  } cases[] = {{"grey.png", LowBitPng(4097, 4097, PNG_COLOR_TYPE_GRAY)},
               {"palette.png", LowBitPng(32767, 513, PNG_COLOR_TYPE_PALETTE)}};
  for (const auto& c : cases) {
    const std::vector<uint8_t> file = BuildPng(c.picture);
    ASSERT_FALSE(file.empty()) << c.name;
    EXPECT_LT(file.size(), 20000u) << c.name;
    const std::string path = WriteScratchFile(c.name, file);
    RgbaImage image;
    ASSERT_TRUE(SizeImage(image, 1, 1));
    image.pixels[0] = 42;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(ReadPngImage(image, path.c_str(), kNoColorKey)) << c.name;
    const std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("is too large"), std::string::npos) << c.name << ": " << said;
    EXPECT_EQ(image.width, 1) << c.name;
    EXPECT_EQ(image.pixels[0], 42) << c.name;
  }
}

TEST(ImageSizeLimit, BmpPicturesPastTheBoundAreRefusedWithALine) {
  // One row made, then the header's height raised and the rows added.
  std::vector<uint8_t> file = BuildBmp(PatternPicture(4097, 1, 1, false, false));
  PutLe32(file, 22, 4097);
  file.resize(file.size() + size_t{516} * 4096, 0);
  const std::string path = WriteScratchFile("big.bmp", file);
  RgbaImage image;
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(ReadBmpImage(image, path.c_str(), kNoColorKey));
  const std::string said = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(said.find("File " + path + " is too large: 4097 x 4097 pixels"), std::string::npos)
      << said;
  EXPECT_EQ(image.pixels, nullptr);
  // Through the loaders' way in: neither reader takes it.
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(ReadImageFile(image, path.c_str(), kNoColorKey));
  ::testing::internal::GetCapturedStdout();
}

// A caller's room is asked from the header, after the bound: a picture it
// cannot hold is refused with a line before anything is decoded, by both
// readers and through the loaders' way in; one it holds is read.
TEST(ImageSizeLimit, ACallersRoomIsAskedFromTheHeader) {
  struct AtMost : ImageRoom {
    int64_t pixels;
    mutable int32_t asked = 0;
    explicit AtMost(int64_t p) : pixels(p) {}
    bool Fits(int64_t width, int64_t height) const override {
      ++asked;
      return width * height <= pixels;
    }
  };
  const std::string bmp =
      WriteScratchFile("room.bmp", BuildBmp(PatternPicture(6, 4, 24, false, false)));
  PngPicture grey = LowBitPng(6, 4, PNG_COLOR_TYPE_GRAY);
  grey.bitDepth = 8;
  grey.rows.assign(24, 77);
  const std::string png = WriteScratchFile("room.png", BuildPng(grey));
  for (const std::string& path : {bmp, png}) {
    const AtMost holds(24), tooSmall(23);
    RgbaImage image;
    EXPECT_TRUE(ReadImageFile(image, path.c_str(), kNoColorKey, &holds)) << path;
    EXPECT_EQ(image.width, 6);
    EXPECT_GE(holds.asked, 1);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(ReadImageFile(image, path.c_str(), kNoColorKey, &tooSmall)) << path;
    const std::string said = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("File " + path + " is too large: 6 x 4 pixels (no room left for it).\n"),
              std::string::npos)
        << said;
  }
  // The PNG reader leaves the image as it was; the BMP reader empties it.
  const AtMost none(0);
  RgbaImage image;
  ASSERT_TRUE(SizeImage(image, 1, 1));
  image.pixels[0] = 42;
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(ReadPngImage(image, png.c_str(), kNoColorKey, &none));
  EXPECT_EQ(image.pixels[0], 42);
  EXPECT_FALSE(ReadBmpImage(image, bmp.c_str(), kNoColorKey, &none));
  EXPECT_EQ(image.pixels, nullptr);
  ::testing::internal::GetCapturedStdout();
}

}  // namespace
