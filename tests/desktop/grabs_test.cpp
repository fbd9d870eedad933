/*
 * Tests screen grabs and picture saving on a surface fixture. GRABSCREENTOSPRITE copies a screen
 * rectangle into a sprite's texture of power-of-two size, bottom-up, with the key colour made
 * transparent and any collision mask dropped. ProbeKeyColor must leave every screen pixel as it
 * was. WRITESCREENFILE and WRITESPRITEFILE save BMP or PNG by the name's ending, checked by
 * reading the bytes or the picture back. A subclass repeats a grab on a frame buffer without
 * alpha.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/engine_settings.h"
#include "desktop/collision_commands.h"
#include "desktop/grab_commands.h"
#include "desktop/image/image_saving.h"
#include "desktop/image/png_reader.h"
#include "desktop/image/read_image_file.h"
#include "desktop/image/rgba_image.h"
#include "desktop/primitive_commands.h"
#include "desktop/sprite_commands.h"
#include "tests/desktop/surface_fixture.h"

namespace {

// Colours are 0xBBGGRR: red is in the low byte, and the key 0x8000FF is red 0xFF with blue 0x80.
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kKey = 0x8000FF;
constexpr uint32_t kStoredDefaultKey = 0xFF008000;  // R << 24 | G << 16 | B << 8

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian 32-bit value at byte `at`, as BMP headers store them.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
         uint32_t{b[at + 3]} << 24;
}

class GrabsTest : public SurfaceFixture {
 protected:
  // A small scene: green 4 x 3 block at (10, 20) with a red top-left
  // corner and a key-coloured bottom-right corner.
  void DrawScene() {
    FILLRECTANGLE(10, 20, 4, 3, kGreen);
    DRAWDOT(10, 20, kRed);
    DRAWDOT(13, 22, kKey);
  }

  // The scene grabbed into sprite 5 lies bottom-up in its texture.
  void ExpectSceneIn(const Texels& t) {
    EXPECT_EQ(t.Colour(0, 2), kRed);  // top-left pixel: top image row = texture row 2
    EXPECT_EQ(t.At(0, 2)[3], 255);
    EXPECT_EQ(t.Colour(1, 0), kGreen);
    EXPECT_EQ(t.At(1, 0)[3], 255);
    EXPECT_EQ(t.At(3, 0)[3], 0);  // the key colour is transparent
  }
};

TEST_F(GrabsTest, CollisionsSeeTheNewPictureOfARegrab) {
  FILLRECTANGLE(0, 0, 16, 16, kGreen);
  GRABSCREENTOSPRITE(5, 0, 0, 16, 16);
  // Sprite 5 at (0, 0) against itself at (8, 8): the overlap is green, so they collide.
  EXPECT_EQ(SPRITESCOLLIDE(5, 0, 0, 5, 8, 8), 1.0);  // the mask is read now
  FILLRECTANGLE(0, 0, 16, 16, kKey);                // transparent from here on
  GRABSCREENTOSPRITE(5, 0, 0, 16, 16);              // the same size: the same texture
  EXPECT_EQ(SPRITESCOLLIDE(5, 0, 0, 5, 8, 8), 0.0);
}

TEST_F(GrabsTest, TextureSizesArePowersOfTwoOfAtLeast32) {
  // 100 x 40 rounds up to 128 x 64; 20 x 20 goes up to the 32 minimum.
  EXPECT_EQ(GRABSCREENTOSPRITE(5, 0, 0, 100, 40), 1.0);
  const SpriteRecord& s = Renderer().sprites[5];
  EXPECT_EQ(s.textureWidth, 128);
  EXPECT_EQ(s.textureHeight, 64);
  EXPECT_EQ(s.imageWidth, 100);
  EXPECT_EQ(s.imageHeight, 40);
  GRABSCREENTOSPRITE(6, 0, 0, 20, 20);
  EXPECT_EQ(Renderer().sprites[6].textureWidth, 32);
  EXPECT_EQ(Renderer().sprites[6].textureHeight, 32);
  // Slots 70000 and -1 are out of range: 0, and no GL error left behind.
  EXPECT_EQ(GRABSCREENTOSPRITE(70000, 0, 0, 20, 20), 0.0);
  EXPECT_EQ(GRABSCREENTOSPRITE(-1, 0, 0, 20, 20), 0.0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GrabsTest, AGrabTakesTheScreensAlphaAlong) {
  GLint alphaBits = 0;
  glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
  // The test needs a frame buffer with alpha; without it the grab takes the other path.
  ASSERT_GT(alphaBits, 0);
  DrawScene();
  GRABSCREENTOSPRITE(5, 10, 20, 4, 3);
  ExpectSceneIn(TextureOf(5));
  EXPECT_EQ(Renderer().frameBufferAlphaBits, alphaBits);
}

TEST_F(GrabsTest, AGrabbedSpriteDrawsLikeALoadedOne) {
  DrawScene();
  GRABSCREENTOSPRITE(5, 10, 20, 4, 3);
  // 0xFF0000 is blue here, so transparent sprite pixels show blue.
  Clear(0xFF0000);
  // Smoothing off so each texel lands on one screen pixel.
  Renderer().SetSmoothing(false);
  Renderer().DrawSprite(5, 100, 100);
  // Row 0 misses the red corner, row 2 the keyed corner, and column 4 and row 3 lie past the 4 x 3
  // sprite.
  EXPECT_EQ(Mask(100, 100, 5, 4, kGreen), (std::vector<std::string>{".###.", "####.", "###..", "....."}));
  EXPECT_EQ(Pixel(100, 100), kRed);
  EXPECT_EQ(Pixel(103, 102), 0xFF0000u);  // the key colour is transparent
}

TEST_F(GrabsTest, EveryGrabDropsTheCollisionMask) {
  GlRenderer& r = Renderer();
  GRABSCREENTOSPRITE(5, 0, 0, 20, 20);
  const uint32_t texture = r.spriteTextures[5].texture;
  // A mask planted by hand, 32 x 32 like the texture, to see whether the next grab frees it.
  r.alphaCache[5] = new uint8_t[32 * 32]();
  GRABSCREENTOSPRITE(5, 0, 0, 30, 10);  // the same 32 x 32 texture, another picture
  EXPECT_EQ(r.spriteTextures[5].texture, texture);
  EXPECT_EQ(r.alphaCache[5], nullptr);
  r.alphaCache[5] = new uint8_t[32 * 32]();
  GRABSCREENTOSPRITE(5, 0, 0, 40, 10);  // 64 x 32: a new texture
  EXPECT_EQ(r.alphaCache[5], nullptr);
  EXPECT_EQ(r.sprites[5].textureWidth, 64);
  // Growing to 64 x 32 deletes the old texture.
  EXPECT_FALSE(glIsTexture(texture));
}

TEST_F(GrabsTest, TheKeyProbeLeavesEveryPixelAsItWas) {
  GlRenderer& r = Renderer();
  Clear(0x336699, 0x40);
  // Cleared with alpha 0x40, so a probe that changed alpha would show as well.
  const std::vector<uint8_t> before = Window().ReadPixels();
  EXPECT_EQ(r.ProbeKeyColor(), kStoredDefaultKey);
  EXPECT_EQ(Window().ReadPixels(), before);

  // Blended, and drawing into an area that is not at the screen's corner.
  r.SetBlendMode(0.5f);
  r.SetViewport(50, 60, 100, 100);
  EXPECT_EQ(r.ProbeKeyColor(), kStoredDefaultKey);
  EXPECT_EQ(Window().ReadPixels(), before);
  // Blending is still on: the probe gives back the state it found.
  EXPECT_TRUE(glIsEnabled(GL_BLEND));

  r.spriteKeyColor = 0x010203;
  // R, G, B go to the top three bytes: 0x010203 has R 0x03, G 0x02, B 0x01, so 0x03020100.
  EXPECT_EQ(r.ProbeKeyColor(), 0x03020100u);
  r.spriteKeyColor = 0;
  EXPECT_EQ(r.ProbeKeyColor(), 0u);
  r.spriteKeyColor = -1;
  // -1 means no key, stored as kNoStoredKey.
  EXPECT_EQ(r.ProbeKeyColor(), kNoStoredKey);
  EXPECT_EQ(Window().ReadPixels(), before);
}

TEST_F(GrabsTest, TheScreenIsSavedAsABmpWithTheKeyColourKept) {
  DrawScene();
  DRAWDOT(0, 0, 0xFFFFFF);
  const std::string path = Path("screen.bmp");
  ASSERT_EQ(WRITESCREENFILE(BasicString(path.c_str())), 1.0);
  const std::vector<uint8_t> file = FileBytes(path);
  // 54 header bytes and 240 rows of 320 x 3 = 960 bytes; 960 is a multiple of 4, so rows need no
  // padding.
  ASSERT_EQ(file.size(), 54u + 960u * 240u);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(Le32(file, 2), 54u + 960u * 240u);
  EXPECT_EQ(Le32(file, 10), 54u);
  EXPECT_EQ(Le32(file, 18), 320u);
  EXPECT_EQ(Le32(file, 22), 240u);
  // Stored bottom-up: the top-left pixel is the first of the last row.
  const size_t topLeft = 54 + 239 * 960;
  // The white dot at (0, 0) starts with byte 0xFF.
  EXPECT_EQ(file[topLeft], 0xFF);
  // Image row 22 is file row 239 - 22, and pixel 13 starts 39 bytes in.
  const size_t key = 54 + (239 - 22) * 960 + 13 * 3;
  EXPECT_EQ(file[key], 0x80);
  EXPECT_EQ(file[key + 1], 0x00);
  EXPECT_EQ(file[key + 2], 0xFF);

  RgbaImage image;
  // Read with no key, so the saved colours come back as they were written.
  ASSERT_TRUE(ReadImageFile(image, path.c_str(), kNoColorKey));
  EXPECT_EQ(image.PixelAt(10, 20)[0], 0xFF);
  EXPECT_EQ(image.PixelAt(11, 20)[1], 0xFF);
}

TEST_F(GrabsTest, TheScreenIsSavedAsAPngWithTheKeyColourTransparent) {
  DrawScene();
  // Mixed case still counts as a PNG ending.
  const std::string path = Path("screen.PnG");
  ASSERT_EQ(WRITESCREENFILE(BasicString(path.c_str())), 1.0);
  RgbaImage image;
  ASSERT_TRUE(ReadPngImage(image, path.c_str(), kNoColorKey));
  ASSERT_EQ(image.width, 320);
  ASSERT_EQ(image.height, 240);
  const uint8_t red[4] = {0xFF, 0, 0, 0xFF};
  const uint8_t green[4] = {0, 0xFF, 0, 0xFF};
  EXPECT_EQ(std::memcmp(image.PixelAt(10, 20), red, 4), 0);
  EXPECT_EQ(std::memcmp(image.PixelAt(12, 21), green, 4), 0);
  EXPECT_EQ(image.PixelAt(13, 22)[3], 0);
  // Black is not the key, so it stays opaque.
  EXPECT_EQ(image.PixelAt(0, 239)[3], 0xFF);  // black
}

TEST_F(GrabsTest, WithTheKeyBlackBlackPixelsAreSavedAsTheKey) {
  engineSettings.renderer->spriteKeyColor = 0;
  const std::string path = Path("black.bmp");
  ASSERT_EQ(WRITESCREENFILE(BasicString(path.c_str())), 1.0);
  const std::vector<uint8_t> file = FileBytes(path);
  ASSERT_GT(file.size(), 57u);
  // With black as the key, black pixels are written in the key's bytes.
  EXPECT_EQ(file[54], 0x80);
  EXPECT_EQ(file[56], 0xFF);

  // Without a key, nothing is transparent: not even white.
  engineSettings.renderer->spriteKeyColor = -1;
  Clear(0xFFFFFF);
  const std::string png = Path("white.png");
  ASSERT_EQ(WRITESCREENFILE(BasicString(png.c_str())), 1.0);
  RgbaImage image;
  ASSERT_TRUE(ReadPngImage(image, png.c_str(), kNoColorKey));
  EXPECT_EQ(image.PixelAt(5, 5)[3], 0xFF);
}

TEST_F(GrabsTest, AGrabbedSpriteIsSavedAtItsImageSize) {
  DrawScene();
  GRABSCREENTOSPRITE(5, 10, 20, 4, 3);
  const std::string path = Path("sprite.png");
  ASSERT_EQ(WRITESPRITEFILE(BasicString(path.c_str()), 5), 1.0);
  RgbaImage image;
  ASSERT_TRUE(ReadPngImage(image, path.c_str(), kNoColorKey));
  ASSERT_EQ(image.width, 4);
  ASSERT_EQ(image.height, 3);
  EXPECT_EQ(image.PixelAt(0, 0)[0], 0xFF);
  EXPECT_EQ(image.PixelAt(0, 0)[3], 0xFF);
  EXPECT_EQ(image.PixelAt(1, 2)[1], 0xFF);
  EXPECT_EQ(image.PixelAt(3, 2)[3], 0);  // key-coloured on the screen

  const std::string bmp = Path("sprite.bmp");
  ASSERT_EQ(WRITESPRITEFILE(BasicString(bmp.c_str()), 5), 1.0);
  // 4 pixels of 3 bytes fill a 12-byte row with no padding; 3 rows.
  EXPECT_EQ(FileBytes(bmp).size(), 54u + 12u * 3u);

  // Slot 9 holds nothing, 65536 is out of range, and the folder does not exist: each gives 0.
  EXPECT_EQ(WRITESPRITEFILE(BasicString(bmp.c_str()), 9), 0.0);  // a free slot
  EXPECT_EQ(WRITESPRITEFILE(BasicString(bmp.c_str()), 65536), 0.0);
  EXPECT_EQ(WRITESCREENFILE(BasicString(Path("no/such/folder.bmp").c_str())), 0.0);
}

TEST_F(GrabsTest, ALoadedSpritesKeyedPixelsAreSavedAsTheyWereLeft) {
  // Keyed pixels lose their colour at loading (black here: a texture two
  // texels high has no inner neighbour to bleed from), so the saved file
  // has no key colour in them.
  const std::string path = WriteBmp("keyed.bmp", 3, 1, [](int32_t x, int32_t) {
    return x == 1 ? kKey : kGreen;
  });
  ASSERT_EQ(LOADSPRITE(BasicString(path.c_str()), 7), 1.0);
  const std::string saved = Path("saved.bmp");
  ASSERT_EQ(WRITESPRITEFILE(BasicString(saved.c_str()), 7), 1.0);
  const std::vector<uint8_t> file = FileBytes(saved);
  // 9 bytes of pixels padded to a 12-byte row.
  ASSERT_EQ(file.size(), 54u + 12u);
  // Green, the keyed pixel as black, green, each stored blue first.
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 54, file.begin() + 63),
            (std::vector<uint8_t>{0, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0}));  // in a 4 x 2 texture
  // The row's three padding bytes.
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 63, file.end()), (std::vector<uint8_t>{0, 0, 0}));
}

class GrabsWithoutAlphaTest : public GrabsTest {
 protected:
  // Set in the constructor, because the fixture's SetUp reads it after construction.
  GrabsWithoutAlphaTest() { frameBufferAlpha = false; }
};

TEST_F(GrabsWithoutAlphaTest, KeyColouredPixelsBecomeTransparentThroughTheProbe) {
  GLint alphaBits = -1;
  glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
  ASSERT_EQ(alphaBits, 0);
  DrawScene();
  GRABSCREENTOSPRITE(5, 10, 20, 4, 3);
  ExpectSceneIn(TextureOf(5));
  EXPECT_EQ(Renderer().frameBufferAlphaBits, 0);
  // The grab buffer holds at least a whole 32 x 32 texture at 4 bytes a texel.
  EXPECT_GE(Renderer().grabBufferBytes, 32u * 32u * 4u);
}

}  // namespace
