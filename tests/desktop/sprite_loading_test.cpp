/*
 * Loads pictures into sprite slots through the script commands and checks the GL textures that
 * result. Each test writes a small BMP from rows of letters with the drawing fixture, loads it,
 * then reads a texture level back with TextureLevel and compares texels as RGBA bytes. Texture row
 * 0 holds the picture's bottom row. The tests cover key transparency with colour bled into keyed
 * texels, normal maps, font slots, the mip chain made on the first mipmapped bind, failed loads,
 * out-of-range slot and key numbers, and pictures wider than any texture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "core/engine_settings.h"
#include "core/pakette_archive.h"
#include "desktop/image/mip_chain.h"
#include "desktop/image/read_image_file.h"
#include "desktop/image/sprite_texture.h"
#include "desktop/grab_commands.h"
#include "desktop/sprite_commands.h"
#include "tests/desktop/drawing_fixture.h"
#include "tests/support/pakette_builder.h"

namespace {

class SpriteLoadingTest : public DrawingFixture {
 protected:
  // Both handles are 0 while the slot holds no texture, and the mip texture stays 0 until the
  // sprite is bound mipmapped.
  GLuint TextureOf(int32_t n) const { return renderer->spriteTextures[n].texture; }
  GLuint MipTextureOf(int32_t n) const { return renderer->spriteTextures[n].mipTexture; }
  // Returns the texel's R, G, B and A bytes as a vector, so EXPECT_EQ can compare it with a Texel
  // literal and print both on failure.
  std::vector<uint8_t> TexelAt(const Picture& p, int32_t x, int32_t y) const {
    const uint8_t* t = p.At(x, y);
    return {t[0], t[1], t[2], t[3]};
  }
  void ExpectSize(double n, double w, double h) {
    // Starting at -1 means a query that writes nothing fails the checks instead of passing on a
    // zero size.
    double width = -1;
    double height = -1;
    QUERYSPRITESIZE(n, &width, &height);
    EXPECT_EQ(width, w) << "sprite " << n;
    EXPECT_EQ(height, h) << "sprite " << n;
  }
};

using Texel = std::vector<uint8_t>;

TEST_F(SpriteLoadingTest, ImageLiesBottomLeftWithTheKeyTransparentAndEdgesBled) {
  // 'G' in the outermost column never counts as a neighbour.
  const std::string path = WritePicture("bleed.bmp", {"......",  //
                                                      "GR.B..",  //
                                                      "......"});
  // Each side of the texture is the next power of two: 6 x 3 becomes 8 x 4, which leaves columns 6
  // and 7 and row 3 outside the picture.
  ASSERT_EQ(LOADSPRITE(path.c_str(), 7), 1.0);
  ExpectSize(7, 6, 3);
  EXPECT_EQ(renderer->sprites[7].textureWidth, 8);
  EXPECT_EQ(renderer->sprites[7].textureHeight, 4);
  const Picture texture = TextureLevel(TextureOf(7), 0);
  ASSERT_EQ(texture.width, 8);
  ASSERT_EQ(texture.height, 4);
  // The image's middle row is texture row 1.
  EXPECT_EQ(TexelAt(texture, 0, 1), (Texel{0, 255, 0, 255}));
  EXPECT_EQ(TexelAt(texture, 1, 1), (Texel{255, 0, 0, 255}));
  EXPECT_EQ(TexelAt(texture, 3, 1), (Texel{0, 0, 255, 255}));
  // Between red and blue: their average, still transparent.
  EXPECT_EQ(TexelAt(texture, 2, 1), (Texel{127, 0, 127, 0}));
  EXPECT_EQ(TexelAt(texture, 2, 0), (Texel{127, 0, 127, 0}));  // bottom row, bled from inside
  // Its only coloured neighbours are green at (0, 1), which is excluded, and red at (1, 1), so it
  // takes red alone.
  EXPECT_EQ(TexelAt(texture, 0, 0), (Texel{255, 0, 0, 0}));    // green ignored
  EXPECT_EQ(TexelAt(texture, 4, 1), (Texel{0, 0, 255, 0}));
  // (6, 3) lies beyond the picture's right edge and top with no coloured texel around it, so it
  // stays transparent black.
  EXPECT_EQ(TexelAt(texture, 6, 3), (Texel{0, 0, 0, 0}));      // nothing near: black
  // Every neighbour of (7, 0) lies outside the picture, so no colour reaches it either.
  EXPECT_EQ(TexelAt(texture, 7, 0), (Texel{0, 0, 0, 0}));
}

// Both textures of a sprite hold exactly what the CPU texture builder makes:
// level 0 of the first, and the whole mip chain of the second, which is
// made when the sprite is first bound mipmapped, or kept as loaded when the
// first texture is written over before that.
TEST_F(SpriteLoadingTest, TexturesAndMipChainMatchTheTextureBuilder) {
  std::vector<std::string> rows;
  const std::string shades = "RGBWKYC.123456789";
  // The letter depends on x, y and x * y, so neighbouring texels and successive mip levels all
  // differ.
  for (int y = 0; y < 32; ++y) {
    std::string row;
    for (int x = 0; x < 64; ++x) row += shades[(x * 7 + y * 3 + x * y) % shades.size()];
    rows.push_back(row);
  }
  const std::string path = WritePicture("chain.bmp", rows);
  // Compares a read-back level, byte for byte, with a builder image of the same size.
  auto equal = [](const Picture& got, const RgbaImage& want) {
    return got.width == want.width && got.height == want.height &&
           std::equal(got.rgba.begin(), got.rgba.end(), want.pixels);
  };
  enum class Then { kBind, kGrabOver };
  // Four passes on slot 3: sprite or normal map, each one either bound straight after loading or
  // first overwritten by a screen grab.
  for (const bool normalMap : {false, true})
    for (const Then then : {Then::kBind, Then::kGrabOver}) {
      SCOPED_TRACE(normalMap ? "normal map" : "sprite");
      SCOPED_TRACE(then == Then::kBind ? "bound" : "grabbed over");
      ASSERT_EQ(normalMap ? LOADNORMALMAP(path.c_str(), 3) : LOADSPRITE(path.c_str(), 3), 1.0);
      RgbaImage image;
      RgbaImage expected;
      // The expected texture is built on the CPU from the same file with the default key and the
      // same normal-map option the load used.
      ASSERT_TRUE(ReadImageFile(image, path.c_str(), kDefaultSpriteKey));
      SpriteTextureOptions options;
      options.normalMap = normalMap;
      ASSERT_TRUE(BuildSpriteTexture(image, 0, 0, 0, 0, options, expected));
      EXPECT_TRUE(equal(TextureLevel(TextureOf(3), 0), expected));
      EXPECT_EQ(MipTextureOf(3), 0u);  // 2D drawing never needs it
      if (then == Then::kGrabOver) {
        ClearScreen();
        // Grabbing the cleared screen into slot 3 means level 0 no longer holds the loaded
        // picture.
        ASSERT_EQ(GRABSCREENTOSPRITE(3, 0, 0, 64, 32), 1.0);  // into the same texture
        EXPECT_FALSE(equal(TextureLevel(TextureOf(3), 0), expected));
      }
      // Binding mipmapped creates the mip texture, and in the grabbed-over pass it must still hold
      // the chain of the picture as loaded, not of the grab.
      renderer->BindSpriteTexture(3, -1, true, nullptr);
      ASSERT_NE(MipTextureOf(3), 0u);
      // The chain starts from a square base: the sides collected below begin at 32, the shorter
      // side of 64 x 32, and halve down to 1.
      SquareMipBase(expected);
      int32_t level = 0;
      std::vector<int32_t> sides;
      do {
        const Picture got = TextureLevel(MipTextureOf(3), level);
        EXPECT_TRUE(equal(got, expected)) << "level " << level << " " << got.width;
        sides.push_back(got.width);
        ++level;
      } while (NextMipLevel(expected));
      EXPECT_EQ(sides, (std::vector<int32_t>{32, 16, 8, 4, 2, 1}));
      // Level 6, one past the 1 x 1 level, reads back with width 0, so the chain has exactly six
      // levels.
      EXPECT_EQ(TextureLevel(MipTextureOf(3), level).width, 0);
      // Unbinds the sprite before the next pass loads slot 3 again.
      renderer->BindSpriteTexture(-1, -1, false, nullptr);
    }
}

TEST_F(SpriteLoadingTest, AFlatHeightMapBecomesTheUpNormal) {
  const std::string path = WritePicture("flat.bmp", {"5555", "5555"});
  ASSERT_EQ(LOADNORMALMAP(path.c_str(), 4), 1.0);
  const Picture texture = TextureLevel(TextureOf(4), 0);
  // A constant height has no slope, so every texel holds the straight-up normal, stored as 127,
  // 127, 255 with full alpha.
  EXPECT_EQ(TexelAt(texture, 0, 0), (Texel{127, 127, 255, 255}));
  EXPECT_EQ(TexelAt(texture, 3, 1), (Texel{127, 127, 255, 255}));
}

TEST_F(SpriteLoadingTest, FontSlotsAreNearestWithoutBleedingOrSecondTexture) {
  const std::string path = WritePicture("font.bmp", {"KRK.", "KKKK"});
  // Black is made the font key, and font 2 is stored in sprite slot FirstFontSprite + 2.
  renderer->fontKeyColor = 0;
  const int32_t slot = FirstFontSprite + 2;
  ASSERT_TRUE(renderer->LoadFont(2, path.c_str()));
  EXPECT_EQ(MipTextureOf(slot), 0u);
  const Picture texture = TextureLevel(TextureOf(slot), 0);
  EXPECT_EQ(TexelAt(texture, 0, 1), (Texel{0, 0, 0, 0}));  // black is a font's key
  EXPECT_EQ(TexelAt(texture, 1, 1), (Texel{255, 0, 0, 255}));
  // The '.' pixel is not the font key, so it stays opaque in its own colour (255, 0, 128).
  EXPECT_EQ(TexelAt(texture, 3, 1), (Texel{255, 0, 128, 255}));
  GLint filter = 0;
  glBindTexture(GL_TEXTURE_2D, TextureOf(slot));
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
  EXPECT_EQ(filter, GL_NEAREST);
  GLint spriteFilter = 0;
  // The same file loaded as a sprite gets linear filtering, so the nearest filter belongs only to
  // the font slot.
  ASSERT_EQ(LOADSPRITE(path.c_str(), 1), 1.0);
  glBindTexture(GL_TEXTURE_2D, TextureOf(1));
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &spriteFilter);
  EXPECT_EQ(spriteFilter, GL_LINEAR);
}

TEST_F(SpriteLoadingTest, AFailedLoadLeavesTheSlotFreeButKeepsItsFrameSize) {
  const std::string strip = WritePicture("strip.bmp", {"RRGGBBWW", "RRGGBBWW"});
  // Cutting the 8 x 2 strip into 2 x 2 frames sets the slot's frame size.
  ASSERT_EQ(LOADFRAMESTRIP(strip.c_str(), 5, 2, 2), 1.0);
  EXPECT_EQ(renderer->sprites[5].frameWidth, 2);
  ASSERT_EQ(LOADSPRITE(strip.c_str(), 5), 1.0);  // a reload keeps the frames
  EXPECT_EQ(renderer->sprites[5].frameWidth, 2);

  // The failed load clears the size and both textures and sets textureWidth to -1, but the slot
  // keeps the 2 x 2 frames from before, not the 4 x 4 asked for.
  EXPECT_EQ(LOADFRAMESTRIP((folder + "/missing.bmp").c_str(), 5, 4, 4), 0.0);
  ExpectSize(5, 0, 0);
  EXPECT_EQ(TextureOf(5), 0u);
  EXPECT_EQ(MipTextureOf(5), 0u);
  EXPECT_EQ(renderer->sprites[5].textureWidth, -1);
  EXPECT_EQ(renderer->sprites[5].frameWidth, 2);
  EXPECT_EQ(renderer->sprites[5].frameHeight, 2);

  // A damaged file: a BMP cut short in its pixels.
  const std::string whole = WritePicture("short.bmp", {"RGBW", "RGBW", "RGBW"});
  std::string bytes;
  {
    std::ifstream in(whole, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Only the first 60 of the file's bytes are written back, so the picture data ends early and the
  // load must fail.
  std::ofstream(whole, std::ios::binary | std::ios::trunc).write(bytes.data(), 60);
  EXPECT_EQ(LOADSPRITE(whole.c_str(), 6), 0.0);
  ExpectSize(6, 0, 0);
}

// Every name the media look-up resolves loads: a file on disk named in
// another case, and a member of the media archive.
TEST_F(SpriteLoadingTest, NamesTheMediaLookUpResolvesLoad) {
  WritePicture("Shown.bmp", {"RG"});
  // The file is on disk as Shown.bmp, and the upper-case name still finds it.
  EXPECT_EQ(LOADSPRITE((folder + "/SHOWN.BMP").c_str(), 3), 1.0);
  ExpectSize(3, 2, 1);

  const std::string packed = WritePicture("packed.bmp", {"GRB"});
  std::string bytes;
  {
    std::ifstream in(packed, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The loose file is removed, so the load below can only succeed through the archive.
  std::remove(packed.c_str());
  const std::string archive = folder + "/media.pkx";
  std::ofstream(archive, std::ios::binary) << PaketteBuilder().AddFile("packed.bmp", bytes).Build();
  PaketteArchive media;
  std::snprintf(media.archivePath, sizeof media.archivePath, "%s", archive.c_str());
  // The engine's own archive pointer is set aside and put back at the end, because media lives
  // only in this test.
  PaketteArchive* const kept = engineSettings.mediaArchive;
  engineSettings.mediaArchive = &media;
  // The requested name carries a folder that the member lacks, yet it resolves to packed.bmp in
  // the archive.
  EXPECT_EQ(LOADSPRITE("chars/packed.bmp", 4), 1.0);
  ExpectSize(4, 3, 1);
  // Deletes the temporary file the archive load left, before the engine's pointer is restored.
  media.DeleteLastTempFile();
  engineSettings.mediaArchive = kept;
}

TEST_F(SpriteLoadingTest, SpriteNumbersOutsideTheTableAreIgnored) {
  const std::string path = WritePicture("one.bmp", {"RG"});
  // Slot 0 is filled first, so a bad number that wrapped round to slot 0 would show up in its
  // size.
  ASSERT_EQ(LOADSPRITE(path.c_str(), 0), 1.0);
  // -1 and 65536 lie one past each end of the 0..65535 table, and 1e12 and NaN cannot be slot
  // numbers at all.
  for (double n : {-1.0, 65536.0, 1e12, std::nan("")}) {
    EXPECT_EQ(LOADSPRITE(path.c_str(), n), 0.0) << n;
    EXPECT_EQ(LOADFRAMESTRIP(path.c_str(), n, 1, 1), 0.0) << n;
    EXPECT_EQ(LOADNORMALMAP(path.c_str(), n), 0.0) << n;
    ExpectSize(n, 0, 0);
  }
  ExpectSize(0, 2, 1);  // nothing wrapped round to slot 0
  ASSERT_EQ(LOADSPRITE(path.c_str(), 65535), 1.0);
  // 65535.9 truncates to 65535, the last slot, which is in range.
  ExpectSize(65535.9, 2, 1);
}

TEST_F(SpriteLoadingTest, KeyColourTakesTheLow32BitsOfTheNumber) {
  struct Case {
    double value;
    int32_t key;
  };
  // Worked cases: 8388863 is 0x800000 + 0xFF. 39968.9 truncates to 39968. 2^32 + 32 keeps only 32.
  // -4294967297 is -(2^32 + 1), whose low 32 bits are all ones, giving -1. NaN and 1e30 give 0.
  for (const Case& c : {Case{-1, -1}, Case{8388863, 0x8000FF}, Case{39968.9, 39968},
                        Case{4294967296.0 + 32, 32}, Case{-4294967297.0, -1},
                        Case{std::nan(""), 0}, Case{1e30, 0}}) {
    SETKEYCOLOR(c.value);
    EXPECT_EQ(renderer->spriteKeyColor, c.key) << c.value;
    // One command sets both the sprite key and the font key.
    EXPECT_EQ(renderer->fontKeyColor, c.key) << c.value;
  }
  // Key -1: no pixel is transparent, the default key's colour included.
  const std::string path = WritePicture("unkeyed.bmp", {"R.", "KK"});
  SETKEYCOLOR(-1);
  ASSERT_EQ(LOADSPRITE(path.c_str(), 9), 1.0);
  // With key -1, the '.' texel at the top right stays opaque in its colour (255, 0, 128).
  EXPECT_EQ(TexelAt(TextureLevel(TextureOf(9), 0), 1, 1), (Texel{255, 0, 128, 255}));
  SETKEYCOLOR(0);  // black
  ASSERT_EQ(LOADSPRITE(path.c_str(), 9), 1.0);
  const Picture keyed = TextureLevel(TextureOf(9), 0);
  // With key 0, the black texel at the bottom left becomes transparent while the '.' texel above
  // it stays opaque.
  EXPECT_EQ(keyed.At(0, 0)[3], 0);
  EXPECT_EQ(keyed.At(1, 1)[3], 255);
}

TEST_F(SpriteLoadingTest, SmoothingLastsUntilTheNextViewportReset) {
  SETSMOOTHING(0);
  EXPECT_EQ(renderer->smoothing, 0);
  // NaN turns smoothing on, as 1.
  SETSMOOTHING(std::nan(""));
  EXPECT_EQ(renderer->smoothing, 1);
  SETSMOOTHING(0);
  // A viewport reset sets smoothing back to 1, whatever was chosen before.
  renderer->SetViewport(0, 0, 0, 0);
  EXPECT_EQ(renderer->smoothing, 1);
}

// A picture wider than the GL's largest texture keeps its left part, and
// the slot's sizes describe what the texture holds.
TEST_F(SpriteLoadingTest, APictureBeyondTheLargestTextureKeepsItsTopLeftPart) {
  // GL's largest side is queried, so the picture can be made 3 texels wider than any texture can
  // hold.
  const int32_t largest = GlRenderer::MaxTextureSide();
  const std::string path = WritePicture("wide.bmp", {std::string(largest + 3, 'R')});
  ASSERT_EQ(LOADSPRITE(path.c_str(), 11), 1.0);
  // Both the reported size and textureWidth are clipped to that side rather than to largest + 3.
  ExpectSize(11, largest, 1);
  EXPECT_EQ(renderer->sprites[11].textureWidth, largest);
  EXPECT_EQ(TextureLevel(TextureOf(11), 0).width, largest);
}

}  // namespace
