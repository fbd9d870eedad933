/*
 * Each test builds a PNG in memory with BuildPng, writes it to a scratch file and reads it back,
 * then compares the resulting RGBA pixels one by one. The colour key applies only to RGB files and
 * to palette files without tRNS, where a matching pixel becomes all zeros. Grey, RGBA and tRNS
 * files keep their own alpha. Other tests drive the lower-level open, read-rows and close calls in
 * that order. They also check that damaged or oversized files fail without touching the target
 * image, and how ReadImageFile finds names and falls back from BMP to PNG.
 */
#include "desktop/image/png_reader.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/system_files.h"
#include "desktop/image/read_image_file.h"
#include "tests/image/support/bmp_builder.h"
#include "tests/image/support/png_builder.h"
#include "tests/image/support/test_files.h"

namespace {

using Pixels = std::vector<std::vector<uint8_t>>;

// Flattens the image into one four-byte vector per pixel, in row order, so a failed comparison
// shows whole pixels; it reads width * height pixels as one packed block.
Pixels AllPixels(const RgbaImage& image) {
  Pixels pixels;
  for (int32_t i = 0; i < image.width * image.height; ++i) {
    const uint8_t* p = image.pixels + i * 4;
    pixels.push_back({p[0], p[1], p[2], p[3]});
  }
  return pixels;
}

// Every call rewrites the same scratch name, so each read sees only the file just built.
bool ReadFile(RgbaImage& image, const std::vector<uint8_t>& file, int32_t key) {
  return ReadPngImage(image, WriteScratchFile("picture.png", file).c_str(), key);
}

// The rows are the packed scanlines back to back with no per-row filter byte; BuildPng finds the
// stride by dividing their size by the height.
PngPicture Picture(uint32_t width, uint32_t height, int type, int depth,
                   std::vector<uint8_t> rows) {
  PngPicture p;
  p.width = width;
  p.height = height;
  p.colourType = type;
  p.bitDepth = depth;
  p.rows = std::move(rows);
  return p;
}

// The key 0x8000FF as an RGB triple, and the same colour in other forms.
constexpr int32_t kKey = 0x8000FF;

TEST(PngReader, GreyIsOpaqueAndNeverKeyed) {
  const PngPicture grey = Picture(3, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 128, 255});
  RgbaImage image;
  // The key 0x808080 equals the middle grey, yet that pixel stays opaque, because grey files
  // ignore the key.
  ASSERT_TRUE(ReadFile(image, BuildPng(grey), 0x808080));
  EXPECT_EQ(AllPixels(image), (Pixels{{0, 0, 0, 255}, {128, 128, 128, 255}, {255, 255, 255, 255}}));
}

TEST(PngReader, LowBitGreyIsExpandedToEightBits) {
  // 1 bit: 1 0 1 1, packed from the high bit.
  const PngPicture grey = Picture(4, 1, PNG_COLOR_TYPE_GRAY, 1, {0xB0});
  RgbaImage image;
  ASSERT_TRUE(ReadFile(image, BuildPng(grey), kNoColorKey));
  // 0xB0 is 1011 0000, so the top four bits give the pixels, and a set bit expands to 255.
  EXPECT_EQ(AllPixels(image),
            (Pixels{{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}}));
}

TEST(PngReader, RgbIsKeyed) {
  const PngPicture rgb = Picture(2, 2, PNG_COLOR_TYPE_RGB, 8,
                                 {255, 0, 128, 1, 2, 3,  //
                                  4, 5, 6, 255, 0, 127});
  RgbaImage image;
  // The first pixel, 255, 0, 128, matches the key, red being the key's low byte, and is cleared to
  // all zeros; the last, 255, 0, 127, differs by one in blue and stays opaque.
  ASSERT_TRUE(ReadFile(image, BuildPng(rgb), kKey));
  EXPECT_EQ(AllPixels(image),
            (Pixels{{0, 0, 0, 0}, {1, 2, 3, 255}, {4, 5, 6, 255}, {255, 0, 127, 255}}));
}

TEST(PngReader, RgbaAlphaPassesAndKeyIsIgnored) {
  const PngPicture rgba = Picture(3, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8,
                                  {255, 0, 128, 255, 10, 20, 30, 1, 40, 50, 60, 0});
  RgbaImage image;
  // The first pixel has the key's colour but keeps its alpha of 255, and alphas of 1 and 0 pass
  // unchanged.
  ASSERT_TRUE(ReadFile(image, BuildPng(rgba), kKey));
  EXPECT_EQ(AllPixels(image), (Pixels{{255, 0, 128, 255}, {10, 20, 30, 1}, {40, 50, 60, 0}}));
}

TEST(PngReader, PaletteWithoutTransparencyIsKeyedLikeRgb) {
  PngPicture palette = Picture(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1, 2});
  palette.palette = {{255, 0, 128}, {9, 8, 7}, {255, 0, 128}};
  RgbaImage image;
  // Entries 0 and 2 both hold the key's colour, so both pixels using them are cleared: the match
  // is by colour, not by index.
  ASSERT_TRUE(ReadFile(image, BuildPng(palette), kKey));
  EXPECT_EQ(AllPixels(image), (Pixels{{0, 0, 0, 0}, {9, 8, 7, 255}, {0, 0, 0, 0}}));
}

TEST(PngReader, PaletteTransparencyIsKeptAndKeyIgnored) {
  // 4-bit palette: indices 0 1 2 packed two to a byte.
  PngPicture palette = Picture(3, 1, PNG_COLOR_TYPE_PALETTE, 4, {0x01, 0x20});
  palette.palette = {{255, 0, 128}, {9, 8, 7}, {1, 1, 1}};
  palette.tRNS = {255, 0, 100};
  RgbaImage image;
  // 0x01, 0x20 unpack high nibble first to indices 0, 1 and 2, with the last nibble as padding.
  // tRNS gives them alphas of 255, 0 and 100, and index 0 keeps 255 although its colour is the
  // key.
  ASSERT_TRUE(ReadFile(image, BuildPng(palette), kKey));
  EXPECT_EQ(AllPixels(image), (Pixels{{255, 0, 128, 255}, {9, 8, 7, 0}, {1, 1, 1, 100}}));
}

TEST(PngReader, RgbTransparentColourBecomesAlpha) {
  PngPicture rgb = Picture(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6});
  rgb.greyOrRgbTRNS = true;
  rgb.trnsRed = 4, rgb.trnsGreen = 5, rgb.trnsBlue = 6;
  RgbaImage image;
  // The transparent colour 4, 5, 6 loses only its alpha and keeps its colour, unlike a keyed
  // pixel, which becomes all zeros.
  ASSERT_TRUE(ReadFile(image, BuildPng(rgb), kNoColorKey));
  EXPECT_EQ(AllPixels(image), (Pixels{{1, 2, 3, 255}, {4, 5, 6, 0}}));
}

TEST(PngReader, SixteenBitSamplesAreStrippedToTheirHighByte) {
  const PngPicture rgb16 = Picture(1, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0xFF, 0xAB, 0x01, 0x00, 0x80});
  RgbaImage image;
  ASSERT_TRUE(ReadFile(image, BuildPng(rgb16), kNoColorKey));
  // Samples are big-endian pairs: 0x12FF, 0xAB01 and 0x0080 keep 0x12, 0xAB and 0x00, with no
  // rounding from the low byte.
  EXPECT_EQ(AllPixels(image), (Pixels{{0x12, 0xAB, 0x00, 255}}));
}

TEST(PngReader, InterlacedPicturesReadLikeOthers) {
  std::vector<uint8_t> rows;
  // The cast wraps i * 7 into a byte. Nine is not a multiple of the 8 x 8 interlace block, so the
  // passes end in partial blocks at the right and bottom edges.
  for (int i = 0; i < 9 * 9 * 3; ++i) rows.push_back(static_cast<uint8_t>(i * 7));
  PngPicture plain = Picture(9, 9, PNG_COLOR_TYPE_RGB, 8, rows);
  PngPicture interlaced = plain;
  interlaced.interlaced = true;
  RgbaImage a, b;
  ASSERT_TRUE(ReadFile(a, BuildPng(plain), kNoColorKey));
  ASSERT_TRUE(ReadFile(b, BuildPng(interlaced), kNoColorKey));
  EXPECT_EQ(AllPixels(a), AllPixels(b));
}

TEST(PngReader, GreyWithAlphaIsRefusedSilently) {
  const PngPicture greyAlpha = Picture(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {10, 20});
  RgbaImage image;
  ::testing::internal::CaptureStdout();
  // The reader does not convert grey with alpha, so the read returns false and nothing may be
  // printed about it.
  EXPECT_FALSE(ReadFile(image, BuildPng(greyAlpha), kNoColorKey));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST(PngReader, OpenReportsTheDecodedRowLayout) {
  PngPicture palette = Picture(5, 2, PNG_COLOR_TYPE_PALETTE, 8, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  palette.palette = {{1, 2, 3}};
  const std::string path = WriteScratchFile("layout.png", BuildPng(palette));
  int32_t width = 0, height = 0, rowBytes = 0, channels = 0;
  // The layout reported is that of the decoded rows: an 8-bit palette expands to three channels,
  // so a 5-pixel row takes 5 * 3 = 15 bytes.
  ASSERT_TRUE(OpenPngReader(path.c_str(), &width, &height, &rowBytes, &channels));
  EXPECT_EQ(width, 5);
  EXPECT_EQ(height, 2);
  EXPECT_EQ(rowBytes, 15);
  EXPECT_EQ(channels, 3);
  std::vector<uint8_t> pixels(30);
  std::vector<uint8_t*> rows(2);
  // ReadPngRows points each entry of rows into the caller's buffer, rowBytes apart, and decodes
  // into it; the last byte, index 29, is the blue of palette entry 0.
  ASSERT_TRUE(ReadPngRows(pixels.data(), rows.data()));
  EXPECT_EQ(rows[1], pixels.data() + 15);
  EXPECT_EQ(pixels[29], 3);
  // None of these calls takes a handle, so the open file is state the reader keeps between them;
  // after closing, reading rows finds nothing and fails.
  ClosePngReader();
  ClosePngReader();  // closing twice is harmless
  EXPECT_FALSE(ReadPngRows(pixels.data(), rows.data()));  // nothing open
}

// A damaged or truncated file fails, leaving the image as it was.
TEST(PngReader, DamagedFilesFailCleanly) {
  std::vector<uint8_t> rows;
  for (int i = 0; i < 64 * 64 * 3; ++i) rows.push_back(static_cast<uint8_t>(i * 31 % 251));
  const std::vector<uint8_t> good = BuildPng(Picture(64, 64, PNG_COLOR_TYPE_RGB, 8, rows));
  ASSERT_FALSE(good.empty());

  auto cut = [&good](size_t keep) { return std::vector<uint8_t>(good.begin(), good.begin() + keep); };
  // Rewrites the big-endian width at offset 16 and height at offset 20, which follow the 8-byte
  // signature and the IHDR length and type.
  auto withIhdr = [&good](uint32_t width, uint32_t height) {
    std::vector<uint8_t> file = good;
    for (int i = 0; i < 4; ++i) {
      file[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
      file[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    // Fix the IHDR checksum so that only the sizes are wrong.
    const uLong crc = crc32(0, file.data() + 12, 17);
    // crc32 ran over the 4-byte type and the 13 data bytes from offset 12; the result goes
    // big-endian into bytes 29 to 32, just after the IHDR data.
    for (int i = 0; i < 4; ++i) file[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    return file;
  };
  std::vector<uint8_t> badCrc = good;
  // Flips the low bit of the height's top byte without updating the checksum, so only the checksum
  // check can reject the file.
  badCrc[20] ^= 1;
  std::vector<uint8_t> damagedData = good;
  damagedData[good.size() / 2] ^= 0x55;

  // Width 0 is invalid in any PNG. The other changed sizes carry a correct checksum, so only a
  // size limit or the missing rows can make them fail.
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> damaged = {
      {"empty", {}},
      {"signature only", cut(8)},
      {"header cut", cut(20)},
      {"pixel data cut", cut(good.size() / 2)},
      {"pixel data damaged", damagedData},
      {"not a png", std::vector<uint8_t>(100, 'x')},
      {"header checksum", badCrc},
      {"width 0", withIhdr(0, 64)},
      {"width 32768", withIhdr(32768, 64)},
      {"height 40000", withIhdr(64, 40000)},
      {"largest sides in a small file", withIhdr(32767, 32767)},
  };
  // Each case starts from a 1 x 1 image whose first byte is 42, so a failed read that resized the
  // image or wrote into it would show.
  for (const auto& [name, file] : damaged) {
    RgbaImage image;
    ASSERT_TRUE(SizeImage(image, 1, 1));
    image.pixels[0] = 42;
    EXPECT_FALSE(ReadFile(image, file, kNoColorKey)) << name;
    EXPECT_EQ(image.width, 1) << name;
    EXPECT_EQ(image.pixels[0], 42) << name;
  }
}

TEST(ReadImageFile, TakesBmpFirstThenPng) {
  const PngPicture rgb = Picture(1, 1, PNG_COLOR_TYPE_RGB, 8, {7, 8, 9});
  // The name ends in .bmp but the file holds PNG bytes. ReadImageFile tries BMP first and, when
  // that fails, PNG, so the extension does not choose the reader.
  const std::string path = WriteScratchFile("either.bmp", BuildPng(rgb));
  RgbaImage image;
  ASSERT_TRUE(ReadImageFile(image, path.c_str(), kNoColorKey));
  EXPECT_EQ(AllPixels(image), (Pixels{{7, 8, 9, 255}}));
  EXPECT_FALSE(ReadImageFile(image, ScratchPath("absent.png").c_str(), kNoColorKey));
  const std::string folder = ScratchPath("");
  EXPECT_FALSE(ReadImageFile(image, folder.c_str(), kNoColorKey));
}

// Both readers find a name as every file of the engine is found: the last
// component whatever its case, a backslash as a separator; a file another
// open holds counts as absent. A name the media look-up resolved must load.
TEST(ReadImageFile, FindsNamesAsTheEngineFilesDo) {
  const PngPicture rgb = Picture(1, 1, PNG_COLOR_TYPE_RGB, 8, {7, 8, 9});
  const std::string png = WriteScratchFile("Mixed.png", BuildPng(rgb));
  const BmpPicture bmp = PatternPicture(3, 2, 24, false, false);
  WriteScratchFile("Other.Bmp", BuildBmp(bmp));
  const std::string folder = ScratchPath("");
  std::string backslashed = folder;
  // The same folder, written with a backslash in place of every slash.
  for (char& c : backslashed) c = c == '/' ? '\\' : c;

  RgbaImage image;
  for (const std::string& name : {folder + "MIXED.PNG", backslashed + "mixed.png"}) {
    EXPECT_TRUE(ReadImageFile(image, name.c_str(), kNoColorKey)) << name;
    EXPECT_EQ(AllPixels(image), (Pixels{{7, 8, 9, 255}})) << name;
  }
  ASSERT_TRUE(ReadImageFile(image, (folder + "other.bmp").c_str(), kNoColorKey));
  EXPECT_EQ(image.width, 3);

  // While this open holds the file, ReadImageFile treats it as absent; once the file is closed,
  // the same name reads again.
  SystemFile* held = OpenFileForReading(png.c_str());
  ASSERT_NE(held, nullptr);
  EXPECT_FALSE(ReadImageFile(image, png.c_str(), kNoColorKey));
  CloseFile(held);
  EXPECT_TRUE(ReadImageFile(image, png.c_str(), kNoColorKey));
}

// 44 bytes: the signature, a 1 x 1 header and a text chunk that claims
// 2^31 - 1 bytes, with 3 of them there.
std::vector<uint8_t> TextChunkBomb(const char type[4]) {
  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // IHDR: length 13, the type, width 1, height 1, depth 8, colour type 2 (RGB), then compression,
  // filter and interlace, all 0.
  const uint8_t header[] = {0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0};
  file.insert(file.end(), header, header + sizeof header);
  // The IHDR checksum covers its type and 13 data bytes and is appended big-endian, making 8 + 25
  // = 33 bytes so far.
  const uint32_t crc = static_cast<uint32_t>(crc32(0, header + 4, 17));
  for (int shift = 24; shift >= 0; shift -= 8) file.push_back(static_cast<uint8_t>(crc >> shift));
  // Length 0x7FFFFFFF, four type bytes left zero for now, then only the three data bytes a, 0, b,
  // and no checksum.
  const uint8_t text[] = {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 'a', 0, 'b'};
  file.insert(file.end(), text, text + sizeof text);
  // The type goes after the 33 bytes before it and the 4-byte length, at offset 37.
  std::copy(type, type + 4, file.begin() + 37);
  return file;
}

// The peak memory of this process in MB.
long PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // ru_maxrss counts kilobytes on Linux, hence the division.
  return usage.ru_maxrss / 1024;
}

// libpng would allocate (and clear) what such a chunk claims before finding
// the file too short: a few of these made the game take gigabytes.
TEST(PngReader, AChunkClaimingGigabytesFailsWithoutTheMemory) {
  for (const char* type : {"tEXt", "zTXt", "iTXt"}) {
    const std::vector<uint8_t> file = TextChunkBomb(type);
    ASSERT_EQ(file.size(), 44u);
    const std::string path = WriteScratchFile("bomb.png", file);
    // EXPECT_EXIT runs the block in a child process, so the peak measured there comes from this
    // one read. The child exits 0 only if the read failed and the peak grew by under 64 MB;
    // std::_Exit ends it without running destructors or atexit handlers.
    EXPECT_EXIT(
        {
          const long before = PeakMegabytes();
          RgbaImage image;
          const bool read = ReadPngImage(image, path.c_str(), kNoColorKey);
          std::_Exit(!read && PeakMegabytes() - before < 64 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << type;
  }
}

}  // namespace
