// Pictures the handheld keeps live in upper memory: one that cannot fit
// what is free there is refused from its file's header, with a line, before
// anything is decoded or allocated, and what was loaded before stays.
#include <png.h>

#include <fstream>
#include <string>
#include <vector>

#include "desktop/font_commands.h"
#include "handheld/upper_memory.h"
#include "tests/handheld_graphics/graphics_fixture.h"
#include "tests/image/support/png_builder.h"

namespace {

constexpr uint32_t kRunBytes = 64 * 1024;

uint32_t Grey(int32_t x, int32_t y) {
  return kOpaque | static_cast<uint32_t>((x + y) % 200 + 20) * 0x010101u;
}

class PictureRoomTest : public GraphicsTest {
 protected:
  void TearDown() override {
    for (void* block : blocks_) UpperFree(block);
    GraphicsTest::TearDown();
  }

  // Fills upper memory, then frees `runs` blocks of 64 pages that lie apart:
  // what is free is that many runs of exactly 64 pages.
  void LeaveRuns(int32_t runs) {
    StartCapture();
    while (void* block = UpperMalloc(kRunBytes)) blocks_.push_back(block);
    const size_t large = blocks_.size();
    while (void* block = UpperMalloc(1024)) blocks_.push_back(block);
    EndCapture();
    ASSERT_GT(large, static_cast<size_t>(2 * runs));
    for (int32_t i = 0; i < runs; ++i) {
      UpperFree(blocks_[static_cast<size_t>(2 * i + 1)]);
      blocks_[static_cast<size_t>(2 * i + 1)] = nullptr;
    }
    std::erase(blocks_, nullptr);
  }

  // What a load said on standard output, and whether it took the picture.
  struct Load {
    bool taken;
    std::string said;
  };
  template <typename F>
  Load Run(F load) {
    StartCapture();
    const bool taken = load();
    return {taken, EndCapture()};
  }

  static void ExpectRefusedFromTheHeader(const Load& load, const std::string& line) {
    EXPECT_FALSE(load.taken) << line;
    EXPECT_NE(load.said.find(line), std::string::npos) << load.said;
    EXPECT_EQ(load.said.find("Out of memory"), std::string::npos) << load.said;
    EXPECT_EQ(load.said.find("UpperMalloc out of mem!"), std::string::npos) << load.said;
  }

 private:
  std::vector<void*> blocks_;
};

// 64 pages free: 126 x 256 takes 63 pages of pixels and one of row flags;
// 127 x 256 has pixels that fit (64 pages) but no page left for its row
// flags; 129 x 256 has pixels that do not fit at all.
TEST_F(PictureRoomTest, ASpriteMustFitWhatIsFree) {
  ASSERT_TRUE(LoadPicture(8, 2, 2, Grey));  // a neighbour, loaded before
  WritePicture("fits.png", 126, 256, Grey);
  WritePicture("flagless.png", 127, 256, Grey);
  WritePicture("past.png", 129, 256, Grey);
  LeaveRuns(1);
  const Load fits = Run([&] { return R().LoadSprite(9, "fits.png", R().spriteKeyColor, false); });
  EXPECT_TRUE(fits.taken) << fits.said;
  EXPECT_NE(R().SpriteImage(9).pixels, nullptr);
  R().FreeSprite(9);
  for (const char* name : {"flagless.png", "past.png"}) {
    const Load load = Run([&] { return R().LoadSprite(9, name, R().spriteKeyColor, false); });
    ExpectRefusedFromTheHeader(
        load, std::string("File ") + name + " is too large: " + (name[0] == 'f' ? "127" : "129") +
                  " x 256 pixels");
    EXPECT_EQ(R().SpriteImage(9).pixels, nullptr);
  }
  // The room is still there, and the neighbour is as it was.
  EXPECT_TRUE(R().LoadSprite(9, "fits.png", R().spriteKeyColor, false));
  ASSERT_NE(R().SpriteImage(8).pixels, nullptr);
  FillBack(0);
  R().DrawSprite(8, 0, 0);
  EXPECT_EQ(Pixel(1, 1), Rgb565FromColor(Grey(1, 1)));
}

// An image read from a file must fit whole, its old picture given back
// first; when only a rectangle of the file is converted, only that part
// must fit.
TEST_F(PictureRoomTest, AnImageFileMustFitWhatIsFreeUnlessOnlyAPartIsTaken) {
  WritePicture("fits.png", 126, 256, Grey);
  WritePicture("past.png", 129, 256, Grey);
  LeaveRuns(1);
  SoftImage image;
  ExpectRefusedFromTheHeader(Run([&] { return LoadSoftImageFile(image, "past.png", kDefaultSoftKey, nullptr); }),
                             "File past.png is too large: 129 x 256 pixels");
  EXPECT_EQ(image.pixels, nullptr);
  ImageRect part{0, 63, 0, 63};
  const Load cut = Run([&] { return LoadSoftImageFile(image, "past.png", kDefaultSoftKey, &part); });
  EXPECT_TRUE(cut.taken) << cut.said;
  EXPECT_EQ(image.width, 64);
  const Load whole = Run([&] { return LoadSoftImageFile(image, "fits.png", kDefaultSoftKey, nullptr); });
  EXPECT_TRUE(whole.taken) << whole.said;
  EXPECT_EQ(image.width, 126);
  ASSERT_NE(image.pixels, nullptr);
  EXPECT_EQ(image.pixels[1], Rgb565FromColor(Grey(1, 0)));
}

// A background takes the room its old picture gives back; one that cannot
// fit leaves the old picture in place. A 7 KB 1-bit 4096 x 4096 PNG as a
// stage background is refused at once, whatever is free.
TEST_F(PictureRoomTest, ABackgroundMustFitWhatIsFreeOnceItsOldPictureIsGone) {
  const std::vector<uint8_t> file = BuildPng(LowBitPng(4096, 4096, PNG_COLOR_TYPE_GRAY));
  ASSERT_LT(file.size(), 10000u);
  std::ofstream("huge.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  WritePicture("first.png", 126, 256, Grey);
  WritePicture("second.png", 126, 256, [](int32_t, int32_t) { return kOpaque | 0x00FF00; });
  WritePicture("past.png", 127, 256, Grey);

  ASSERT_TRUE(R().LoadBackground(1, "first.png"));
  ExpectRefusedFromTheHeader(Run([&] { return R().LoadBackground(1, "huge.png"); }),
                             "File huge.png is too large: 4096 x 4096 pixels");
  EXPECT_EQ(R().Background(1).width, 126);

  R().FreeBackground(1);
  LeaveRuns(1);
  const Load first = Run([&] { return R().LoadBackground(1, "first.png"); });
  EXPECT_TRUE(first.taken) << first.said;
  const Load second = Run([&] { return R().LoadBackground(1, "second.png"); });
  EXPECT_TRUE(second.taken) << second.said;
  ExpectRefusedFromTheHeader(Run([&] { return R().LoadBackground(1, "past.png"); }),
                             "File past.png is too large: 127 x 256 pixels");
  const SoftImage& kept = R().Background(1);
  ASSERT_NE(kept.pixels, nullptr);
  EXPECT_EQ(kept.width, 126);
  EXPECT_EQ(kept.pixels[0], 0x07E0);  // the second picture's green
}

// A font is its glyphs: 128 glyphs of 16 x 32 (a 256 x 256 picture) take
// a page of pixels and one of row flags each, 256 pages in all, which four
// runs of 64 hold; glyphs of 16 x 33 (264 x 264) take three pages each.
TEST_F(PictureRoomTest, AFontMustFitWhatIsFreeGlyphByGlyph) {
  WritePicture("font.png", 256, 256, Grey);
  WritePicture("taller.png", 264, 264, Grey);
  LeaveRuns(4);
  const Load fits = Run([&] { return R().LoadFont(1, "font.png"); });
  EXPECT_TRUE(fits.taken) << fits.said;
  EXPECT_NE(R().Font(1).glyphs[127].pixels, nullptr);
  ExpectRefusedFromTheHeader(Run([&] { return R().LoadFont(1, "taller.png"); }),
                             "File taller.png is too large: 264 x 264 pixels");
  EXPECT_EQ(R().Font(1).glyphs[0].pixels, nullptr);
  // The old glyphs went before the file was read: their room is there again.
  EXPECT_TRUE(R().LoadFont(1, "font.png"));
  EXPECT_NE(R().Font(1).glyphs[127].pixels, nullptr);
}

// A font sheet refused for want of room gives way to the built-in font,
// which takes room only whole: its 128 glyphs of 8 x 8 take a page of
// pixels and one of row flags each, 256 pages. With 255 free it is refused
// whole, from its size, with the room's line; with 256 it loads.
TEST_F(PictureRoomTest, TheBuiltInFontFitsWholeOrIsRefusedWhole) {
  WritePicture("taller.png", 264, 264, Grey);
  LeaveRuns(4);
  void* page = UpperMalloc(1024);
  ASSERT_NE(page, nullptr);
  double width = -1, height = -1;
  const Load refused = Run([&] {
    LOADGLYPHSHEET("taller.png", 1);
    QUERYFONTSIZE(&width, &height);
    return R().Font(1).glyphs[0].pixels != nullptr;
  });
  ExpectRefusedFromTheHeader(refused, "File taller.png is too large: 264 x 264 pixels");
  EXPECT_NE(refused.said.find("File (built-in font) is too large: 128 x 64 pixels (no room left for it).\n"),
            std::string::npos)
      << refused.said;
  for (const SoftImage& glyph : R().Font(1).glyphs) ASSERT_EQ(glyph.pixels, nullptr);
  EXPECT_EQ(width, 0.0);
  EXPECT_EQ(height, 0.0);

  UpperFree(page);
  const Load taken = Run([&] {
    LOADGLYPHSHEET("taller.png", 1);
    QUERYFONTSIZE(&width, &height);
    return R().Font(1).glyphs[127].pixels != nullptr;
  });
  EXPECT_TRUE(taken.taken) << taken.said;
  EXPECT_EQ(taken.said.find("128 x 64"), std::string::npos) << taken.said;
  EXPECT_EQ(taken.said.find("UpperMalloc out of mem!"), std::string::npos) << taken.said;
  for (int32_t i = 0; i < 128; ++i) ASSERT_NE(R().Font(1).glyphs[i].pixels, nullptr) << i;
  EXPECT_EQ(width, 8.0);
  EXPECT_EQ(height, 8.0);
}

}  // namespace
