/*
 * Checks the BMP decoder through both entries: `DecodeBmpImage` over a `MemoryImageSource`, and
 * `ReadBmpImage` from a scratch file. Pictures from the test builder are compared pixel by pixel
 * with `PictureColour`, across every bit count, both header kinds, both row orders and two row
 * widths. A hand-written file and a list of damaged files, made by patching or cutting valid ones,
 * cover the header fields. Opaque pixels must read with alpha 255, a key-coloured pixel must read
 * as all zeros, and any failure must leave the image empty.
 */
#include "desktop/image/bmp_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "desktop/image/image_source.h"
#include "tests/image/support/bmp_builder.h"
#include "tests/image/support/test_files.h"

namespace {

// The reader's pixel (x, y) as red, green, blue, alpha.
std::vector<uint8_t> PixelOf(const RgbaImage& image, int32_t x, int32_t y) {
  // `PixelAt` points at four bytes in red, green, blue, alpha order; copying them into a vector
  // lets `EXPECT_EQ` compare and print a whole pixel at once.
  const uint8_t* p = image.PixelAt(x, y);
  return {p[0], p[1], p[2], p[3]};
}

// The key defaults to `kNoColorKey`, so a test only gets keying when it passes a key.
bool Decode(RgbaImage& image, const std::vector<uint8_t>& file, int32_t key = kNoColorKey) {
  MemoryImageSource source(file.data(), file.size());
  return DecodeBmpImage(image, source, key);
}

struct Layout {
  int bits;
  bool coreHeader;
  bool topDown;
  int32_t width;
};

// Builds a parameter name such as "24bitsInfoTopDownWidth3", made only of letters and digits as
// gtest requires of instance names.
std::string LayoutName(const ::testing::TestParamInfo<Layout>& info) {
  const Layout& l = info.param;
  return std::to_string(l.bits) + "bits" + (l.coreHeader ? "Core" : "Info") +
         (l.topDown ? "TopDown" : "BottomUp") + "Width" + std::to_string(l.width);
}

// gtest finds this overload by argument-dependent lookup and uses it to print the failing layout
// in its messages.
void PrintTo(const Layout& l, std::ostream* out) {
  *out << l.bits << " bits, " << (l.coreHeader ? "core" : "40-byte") << " header, "
       << (l.topDown ? "top-down" : "bottom-up") << ", width " << l.width;
}

class BmpLayouts : public ::testing::TestWithParam<Layout> {};

// Goes through a scratch file, so this suite covers `ReadBmpImage`'s file path, while the other
// tests decode from memory.
TEST_P(BmpLayouts, ReadsEveryPixelOfThePicture) {
  const Layout l = GetParam();
  const BmpPicture picture = PatternPicture(l.width, 5, l.bits, l.coreHeader, l.topDown);
  const std::string path = WriteScratchFile("layout.bmp", BuildBmp(picture));

  RgbaImage image;
  ASSERT_TRUE(ReadBmpImage(image, path.c_str(), kNoColorKey));
  ASSERT_EQ(image.width, l.width);
  ASSERT_EQ(image.height, 5);
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < l.width; ++x) {
      const Rgb c = PictureColour(picture, x, y);
      // The builder's pictures have no transparency and no key is given here, so every pixel must
      // read fully opaque.
      ASSERT_EQ(PixelOf(image, x, y), (std::vector<uint8_t>{c.r, c.g, c.b, 255}))
          << "pixel " << x << ", " << y;
    }
}

// Widths 3 and 10 give padded rows at every bit count (3 x 24 bits is 9
// bytes in a 12-byte row, 10 x 1 bit is 2 bytes in a 4-byte row).
std::vector<Layout> AllLayouts() {
  std::vector<Layout> layouts;
  // Five bit counts times two widths times three forms gives 30 instances; the core header is only
  // built bottom-up.
  for (int bits : {1, 4, 8, 24, 32})
    for (int32_t width : {3, 10}) {
      layouts.push_back({bits, false, false, width});
      layouts.push_back({bits, false, true, width});
      layouts.push_back({bits, true, false, width});
    }
  return layouts;
}

INSTANTIATE_TEST_SUITE_P(AllBitCounts, BmpLayouts, ::testing::ValuesIn(AllLayouts()), LayoutName);

// A file written byte by byte, so the builder cannot share a mistake with the
// reader: 24 bits, 3 x 2, bottom-up, padding bytes that are not zero.
TEST(BmpReader, ReadsHandWrittenPaddedRows) {
  // The file header puts the pixel data at offset 54; the 40-byte info header gives width 3,
  // height 2, 1 plane and 24 bits. The `resize` zero-fills the rest of the header, including
  // compression 0.
  std::vector<uint8_t> file = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
                               40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0};
  file.resize(54, 0);
  // Each row is 3 pixels of 3 bytes, 9 bytes padded to 12 with 0xEE. A positive height means the
  // first row stored is the picture's bottom row.
  const std::vector<uint8_t> bottom = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE, 0xEE};
  const std::vector<uint8_t> top = {10, 20, 30, 40, 50, 60, 70, 80, 90, 0xEE, 0xEE, 0xEE};
  file.insert(file.end(), bottom.begin(), bottom.end());
  file.insert(file.end(), top.begin(), top.end());

  RgbaImage image;
  ASSERT_TRUE(Decode(image, file));
  // Pixels are stored blue, green, red. So the top row's first bytes 10, 20, 30 read as red 30,
  // green 20, blue 10.
  EXPECT_EQ(PixelOf(image, 0, 0), (std::vector<uint8_t>{30, 20, 10, 255}));
  EXPECT_EQ(PixelOf(image, 2, 0), (std::vector<uint8_t>{90, 80, 70, 255}));
  EXPECT_EQ(PixelOf(image, 0, 1), (std::vector<uint8_t>{3, 2, 1, 255}));
  EXPECT_EQ(PixelOf(image, 2, 1), (std::vector<uint8_t>{9, 8, 7, 255}));
}

TEST(BmpReader, TopDownAndBottomUpGiveTheSameImage) {
  const std::vector<uint8_t> bottomUp = BuildBmp(PatternPicture(10, 4, 4, false, false));
  const std::vector<uint8_t> topDown = BuildBmp(PatternPicture(10, 4, 4, false, true));
  RgbaImage a, b;
  ASSERT_TRUE(Decode(a, bottomUp));
  ASSERT_TRUE(Decode(b, topDown));
  // 10 x 4 pixels of 4 bytes each: the 160 bytes of both images must match.
  EXPECT_EQ(0, std::memcmp(a.pixels, b.pixels, 10 * 4 * 4));
}

TEST(BmpReader, KeyColouredPixelsBecomeClear) {
  BmpPicture picture = PatternPicture(2, 1, 24, false, false);
  // The second colour differs from the keyed one only by one in blue, so the key must match
  // exactly.
  picture.colours = {{0xFF, 0x00, 0x80}, {0xFF, 0x00, 0x81}};  // stored as 80 00 FF, 81 00 FF
  const std::vector<uint8_t> file = BuildBmp(picture);

  RgbaImage keyed;
  ASSERT_TRUE(Decode(keyed, file, 0x8000FF));
  // A keyed pixel loses its colour as well as its alpha.
  EXPECT_EQ(PixelOf(keyed, 0, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(PixelOf(keyed, 1, 0), (std::vector<uint8_t>{0xFF, 0x00, 0x81, 255}));

  RgbaImage unkeyed;
  ASSERT_TRUE(Decode(unkeyed, file, kNoColorKey));
  EXPECT_EQ(PixelOf(unkeyed, 0, 0), (std::vector<uint8_t>{255, 0, 128, 255}));
}

TEST(BmpReader, PaletteColoursAreKeyedToo) {
  BmpPicture picture = PatternPicture(2, 1, 8, false, false);
  // Index 1 names black and the key is 0; index 0 stays opaque, so the key is compared with the
  // palette colour, not with the index.
  picture.palette = {{1, 2, 3}, {0, 0, 0}};
  picture.indices = {0, 1};
  RgbaImage image;
  ASSERT_TRUE(Decode(image, BuildBmp(picture), 0));
  EXPECT_EQ(PixelOf(image, 0, 0), (std::vector<uint8_t>{1, 2, 3, 255}));
  EXPECT_EQ(PixelOf(image, 1, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(BmpReader, FourthByteOf32BitPixelsIsNotAlpha) {
  BmpPicture picture = PatternPicture(3, 2, 32, false, false);
  // Both a zero fourth byte and 0x40 must give alpha 255.
  for (uint8_t fourth : {uint8_t{0}, uint8_t{0x40}}) {
    picture.fourthByte = fourth;
    RgbaImage image;
    ASSERT_TRUE(Decode(image, BuildBmp(picture)));
    // 3 x 2 is 6 pixels; byte 3 of each 4-byte pixel is its alpha.
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(image.pixels[i * 4 + 3], 255);
  }
}

TEST(BmpReader, ShorterPaletteIsFineWhileIndicesStayInside) {
  BmpPicture picture = PatternPicture(4, 2, 8, false, false);
  // The palette keeps 3 entries, and each index is taken modulo 3 so it still names one of them.
  picture.palette.resize(3);
  for (int& index : picture.indices) index %= 3;
  RgbaImage image;
  ASSERT_TRUE(Decode(image, BuildBmp(picture)));
  const Rgb c = PictureColour(picture, 3, 1);
  EXPECT_EQ(PixelOf(image, 3, 1), (std::vector<uint8_t>{c.r, c.g, c.b, 255}));
}

// Other writers leave room (or further tables) between the colour table
// and the pixel data; the data offset says where the pixels start.
TEST(BmpReader, PixelDataFarPastTheHeaderIsFound) {
  for (int bits : {4, 8, 24}) {
    const BmpPicture picture = PatternPicture(10, 4, bits, false, false);
    const std::vector<uint8_t> plain = BuildBmp(picture);
    // Reads the builder's data offset from bytes 10 to 12 of the file header.
    const uint32_t offset = plain[10] | plain[11] << 8 | plain[12] << 16;
    for (size_t gap : {size_t{4}, size_t{2000}}) {
      std::vector<uint8_t> file = plain;
      // Inserts `gap` filler bytes at the old data start and moves the offset past them. The
      // 2000-byte gap puts the pixels far beyond the header and palette.
      file.insert(file.begin() + offset, gap, 0x5A);
      PutLe32(file, 10, offset + static_cast<uint32_t>(gap));
      RgbaImage image;
      ASSERT_TRUE(Decode(image, file)) << bits << " bits, gap " << gap;
      for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 10; ++x) {
          const Rgb c = PictureColour(picture, x, y);
          EXPECT_EQ(PixelOf(image, x, y), (std::vector<uint8_t>{c.r, c.g, c.b, 255}))
              << bits << " bits, gap " << gap << " at " << x << ", " << y;
        }
      }
    }
  }
}

// Malformed and unsupported files: each is a failed load with the image
// emptied, without reading past the data or allocating what the header claims.
struct Damage {
  const char* name;
  std::vector<uint8_t> file;
};

std::vector<uint8_t> Valid24() { return BuildBmp(PatternPicture(10, 4, 24, false, false)); }
std::vector<uint8_t> Valid8() { return BuildBmp(PatternPicture(10, 4, 8, false, false)); }
std::vector<uint8_t> ValidCore4() { return BuildBmp(PatternPicture(10, 4, 4, true, false)); }

// Each patch helper takes the file by value, so each damaged entry starts from its own fresh copy.
std::vector<uint8_t> Patched32(std::vector<uint8_t> file, size_t offset, uint32_t value) {
  PutLe32(file, offset, value);
  return file;
}

std::vector<uint8_t> Patched16(std::vector<uint8_t> file, size_t offset, uint32_t value) {
  PutLe16(file, offset, value);
  return file;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> file, size_t drop) {
  file.resize(file.size() - drop);
  return file;
}

// A 4 x 1, 8-bit picture with a two-entry palette whose third pixel has the given index; index 2
// is past the palette.
std::vector<uint8_t> WithIndex(int index) {
  BmpPicture picture = PatternPicture(4, 1, 8, false, false);
  picture.palette.resize(2);
  picture.indices = {0, 1, index, 0};
  return BuildBmp(picture);
}

std::vector<Damage> DamagedFiles() {
  // Byte offsets of the fields in the file header plus the 40-byte info header. The core entries
  // patch their 16-bit width at 18, height at 20 and bit count at 24.
  const size_t dataOffset = 10, headerSize = 14, width = 18, height = 22, bits = 28;
  const size_t compression = 30;
  return {
      {"empty", {}},
      {"only magic", {'B', 'M'}},
      {"wrong magic", Patched16(Valid24(), 0, 'M' | 'B' << 8)},
      {"header 108", Patched32(Valid24(), headerSize, 108)},
      {"header 124", Patched32(Valid24(), headerSize, 124)},
      {"header 0", Patched32(Valid24(), headerSize, 0)},
      {"header cut", Cut(Valid24(), Valid24().size() - 30)},
      {"16 bits", Patched16(Valid24(), bits, 16)},
      {"0 bits", Patched16(Valid24(), bits, 0)},
      {"2 bits", Patched16(Valid24(), bits, 2)},
      {"65535 bits", Patched16(Valid24(), bits, 0xFFFF)},
      {"width 0", Patched32(Valid24(), width, 0)},
      {"width negative", Patched32(Valid24(), width, static_cast<uint32_t>(-10))},
      {"width 32768", Patched32(Valid24(), width, 32768)},
      {"width huge", Patched32(Valid24(), width, 0x7FFFFFFF)},
      {"height 0", Patched32(Valid24(), height, 0)},
      {"height 32768", Patched32(Valid24(), height, 32768)},
      {"height -32768", Patched32(Valid24(), height, static_cast<uint32_t>(-32768))},
      {"height most negative", Patched32(Valid24(), height, 0x80000000u)},
      {"largest sides, no data",
       Patched32(Patched32(Valid24(), width, 32767), height, 32767)},
      {"core width 40000", Patched16(ValidCore4(), width, 40000)},
      {"core height 0", Patched16(ValidCore4(), 20, 0)},
      {"core 24 bits with palette offset", Patched16(ValidCore4(), 24, 24)},
      {"core 32 bits with palette offset", Patched16(ValidCore4(), 24, 32)},
      {"pixel data one byte short", Cut(Valid24(), 1)},
      {"palette cut", Cut(Valid8(), Valid8().size() - 54 - 100)},
      {"data offset past the data", Patched32(Valid8(), dataOffset, 54 + 257 * 4)},
      {"palette offset huge", Patched32(Valid8(), dataOffset, 0xFFFFFFFFu)},
      {"index past palette", WithIndex(2)},
      {"indexed without palette", Patched32(WithIndex(1), dataOffset, 54)},
      {"run-length compressed", Cut(Patched32(Valid8(), compression, 1), 30)},
  };
}

// The image is sized 2 x 2 first, so each case shows the decoder emptying it. The key is passed so
// the keyed path runs too.
TEST(BmpReader, DamagedFilesFailCleanly) {
  for (const Damage& damage : DamagedFiles()) {
    RgbaImage image;
    ASSERT_TRUE(SizeImage(image, 2, 2));
    EXPECT_FALSE(Decode(image, damage.file, 0x8000FF)) << damage.name;
    EXPECT_EQ(image.pixels, nullptr) << damage.name;
    EXPECT_EQ(image.width, 0) << damage.name;
    EXPECT_EQ(image.height, 0) << damage.name;
  }
}

TEST(BmpReader, MissingFileFails) {
  RgbaImage image;
  // `ScratchPath` names a file that no test writes, so opening it fails.
  EXPECT_FALSE(ReadBmpImage(image, ScratchPath("no such file.bmp").c_str(), kNoColorKey));
}

TEST(BmpReader, LargestPictureWithItsDataReads) {
  // 32767 x 1 at 1 bit: the widest picture there is, in a 4 KB file.
  BmpPicture picture = PatternPicture(kMaxBmpSide, 1, 1, false, false);
  RgbaImage image;
  ASSERT_TRUE(Decode(image, BuildBmp(picture)));
  const Rgb c = PictureColour(picture, kMaxBmpSide - 1, 0);
  EXPECT_EQ(PixelOf(image, kMaxBmpSide - 1, 0), (std::vector<uint8_t>{c.r, c.g, c.b, 255}));
}

}  // namespace
