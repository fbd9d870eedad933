/*
 * Tests how an RGBA image becomes a sprite texture, and the passes run on such textures: bleeding
 * colour into clear texels, height-to-normal conversion and the mip chain. Texture sides are
 * powers of two, at least 2. The image, or a rectangle of it, sits at the left with its bottom row
 * in texture row 0, and every texel beyond it is cleared to zero. Several tests compare the
 * in-place passes with slow versions written straight from their rule, run on pseudo-random
 * pictures.
 */
#include "desktop/image/sprite_texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "desktop/image/mip_chain.h"
#include "desktop/image/normal_map.h"

namespace {

using Texel = std::vector<uint8_t>;

Texel At(const RgbaImage& image, int32_t x, int32_t y) {
  const uint8_t* p = image.PixelAt(x, y);
  return {p[0], p[1], p[2], p[3]};
}

void Put(RgbaImage& image, int32_t x, int32_t y, Texel t) {
  uint8_t* p = image.PixelAt(x, y);
  for (int c = 0; c < 4; ++c) p[c] = t[static_cast<size_t>(c)];
}

// An opaque picture whose pixel (x, y) is (x, y, 7, 255).
void Numbered(RgbaImage& image, int32_t w, int32_t h) {
  ASSERT_TRUE(SizeImage(image, w, h));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      Put(image, x, y, {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7, 255});
}

// Nearest filtering; as the bleeding test shows, it also turns bleeding off.
SpriteTextureOptions Nearest() {
  SpriteTextureOptions options;
  options.nearest = true;
  return options;
}

TEST(TextureSide, IsThePowerOfTwoAtOrAboveTheSizeAndAtLeastTwo) {
  const std::vector<std::pair<int32_t, int32_t>> cases = {
      {0, 2}, {1, 2}, {2, 2}, {3, 4}, {50, 64}, {64, 64}, {100, 128}, {129, 256}, {32767, 32768}};
  // Sizes 0 and 1 both get the minimum side of 2.
  for (const auto& [size, side] : cases) EXPECT_EQ(TextureSideFor(size), side) << size;
}

TEST(SpriteTexture, ImageSitsBottomLeftWithItsTopRowHighest) {
  RgbaImage image, texture;
  Numbered(image, 3, 2);
  // A 3 x 2 image needs sides of 4 and 2; its bottom row lands in texture row 0 and its top row in
  // row 1.
  ASSERT_TRUE(BuildSpriteTexture(image, 0, 0, 0, 0, Nearest(), texture));
  ASSERT_EQ(texture.width, 4);
  ASSERT_EQ(texture.height, 2);
  EXPECT_EQ(At(texture, 0, 1), (Texel{0, 0, 7, 255}));  // image top-left
  EXPECT_EQ(At(texture, 2, 0), (Texel{2, 1, 7, 255}));  // image bottom-right
  EXPECT_EQ(At(texture, 3, 0), (Texel{0, 0, 0, 0}));    // outside: clear
}

TEST(SpriteTexture, SizesFollowTheImage) {
  RgbaImage image, texture;
  for (const auto& [w, h, tw, th] : std::vector<std::array<int32_t, 4>>{
           {1, 1, 2, 2}, {100, 50, 128, 64}, {64, 16, 64, 16}}) {
    ASSERT_TRUE(SizeImage(image, w, h));
    // A 64 x 16 image keeps its sides because each is already a power of two; the sides are chosen
    // separately and never squared.
    ASSERT_TRUE(BuildSpriteTexture(image, 0, 0, 0, 0, {}, texture));
    EXPECT_EQ(texture.width, tw);
    EXPECT_EQ(texture.height, th);
  }
}

TEST(SpriteTexture, RectangleOfTheImageForTiles) {
  RgbaImage image, texture;
  Numbered(image, 5, 5);
  // A 2 x 3 rectangle from (3, 1): its top row lands in texture row 2.
  ASSERT_TRUE(BuildSpriteTexture(image, 3, 1, 2, 3, Nearest(), texture));
  EXPECT_EQ(texture.width, 2);
  EXPECT_EQ(texture.height, 4);
  EXPECT_EQ(At(texture, 0, 2), (Texel{3, 1, 7, 255}));
  // Texel (1, 0) is the rectangle's bottom-right pixel, image (4, 3), because the rectangle's
  // bottom row is texture row 0.
  EXPECT_EQ(At(texture, 1, 0), (Texel{4, 3, 7, 255}));
  EXPECT_EQ(At(texture, 0, 3), (Texel{0, 0, 0, 0}));

  // A tile running past the picture's edge keeps only the picture's part.
  ASSERT_TRUE(BuildSpriteTexture(image, 4, 4, 4, 4, Nearest(), texture));
  // Only image pixel (4, 4) exists. The rectangle keeps its full 4 x 4 size, so that pixel lands
  // in the rectangle's top row, texture row 3, and rows 0 to 2 stay clear.
  EXPECT_EQ(At(texture, 0, 3), (Texel{4, 4, 7, 255}));
  EXPECT_EQ(At(texture, 1, 3), (Texel{0, 0, 0, 0}));
  EXPECT_EQ(At(texture, 0, 2), (Texel{0, 0, 0, 0}));

  // Size 0 runs to the picture's edge; a rectangle left of it is empty.
  ASSERT_TRUE(BuildSpriteTexture(image, 2, 0, 0, 0, Nearest(), texture));
  EXPECT_EQ(texture.width, 4);
  // From x = 2 the rest of the 5-wide picture is 3 columns, giving side 4. The full height of 5
  // gives side 8, and the picture's bottom row sits in row 0, so texel (2, 0) is image (4, 4).
  EXPECT_EQ(At(texture, 2, 0), (Texel{4, 4, 7, 255}));
  // x = 5 leaves no columns and a negative width is refused; the failed build leaves the texture
  // empty.
  EXPECT_FALSE(BuildSpriteTexture(image, 5, 0, 0, 0, Nearest(), texture));
  EXPECT_FALSE(BuildSpriteTexture(image, 0, 0, -1, 2, Nearest(), texture));
  EXPECT_EQ(texture.pixels, nullptr);
}

TEST(SpriteTexture, LargerThanTheLimitKeepsTheTopLeftPart) {
  RgbaImage image, texture;
  Numbered(image, 10, 6);
  SpriteTextureOptions options = Nearest();
  options.maxTextureSize = 4;
  // Without the limit, 10 x 6 would need 16 x 8. With it, the top-left 4 x 4 of the picture is
  // kept: image row 0 in texture row 3 and image row 3 in row 0.
  ASSERT_TRUE(BuildSpriteTexture(image, 0, 0, 0, 0, options, texture));
  EXPECT_EQ(texture.width, 4);
  EXPECT_EQ(texture.height, 4);
  EXPECT_EQ(At(texture, 3, 0), (Texel{3, 3, 7, 255}));
  EXPECT_EQ(At(texture, 0, 3), (Texel{0, 0, 7, 255}));
}

TEST(Bleeding, ClearTexelTakesTheAverageOfItsOpaqueNeighbours) {
  RgbaImage texture;
  ASSERT_TRUE(SizeImage(texture, 8, 4));
  Put(texture, 2, 1, {10, 20, 30, 255});
  Put(texture, 4, 1, {20, 40, 60, 255});
  Put(texture, 6, 3, {99, 99, 99, 255});  // in the outermost row: counts for nobody
  Put(texture, 7, 0, {5, 5, 5, 0});       // far from all: becomes black
  // Only texels with x from 1 to 6 and y from 1 to 2 lend colour here. (3, 1) takes (10 + 20) / 2
  // = 15 and so on from its two opaque neighbours, and a clear texel keeps its alpha of 0.
  BleedTransparentTexels(texture);
  EXPECT_EQ(At(texture, 3, 1), (Texel{15, 30, 45, 0}));
  EXPECT_EQ(At(texture, 1, 0), (Texel{10, 20, 30, 0}));  // outermost row, bled from inside
  EXPECT_EQ(At(texture, 5, 2), (Texel{20, 40, 60, 0}));
  EXPECT_EQ(At(texture, 7, 3), (Texel{0, 0, 0, 0}));
  EXPECT_EQ(At(texture, 7, 0), (Texel{0, 0, 0, 0}));
  EXPECT_EQ(At(texture, 6, 3), (Texel{99, 99, 99, 255}));
  EXPECT_EQ(At(texture, 2, 1), (Texel{10, 20, 30, 255}));
}

// Each clear texel straight from the rule: the average of the opaque ones
// among its eight neighbours strictly inside the border, or black.
void BleedByTheRule(RgbaImage& texture) {
  const int32_t w = texture.width;
  const int32_t h = texture.height;
  // A copy of the texture before bleeding. Neighbours are read from it, so colour given to one
  // clear texel never spreads to the next one in the same pass.
  std::vector<uint8_t> before(texture.pixels, texture.pixels + int64_t{w} * h * 4);
  auto alpha = [&](int32_t x, int32_t y) { return before[(size_t(y) * w + x) * 4 + 3]; };
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      if (alpha(x, y) != 0) continue;
      int32_t sum[3] = {0, 0, 0};
      int32_t count = 0;
      for (int32_t ny = y - 1; ny <= y + 1; ++ny)
        for (int32_t nx = x - 1; nx <= x + 1; ++nx) {
          // Texels in the outermost row or column never lend colour, and the texel itself is
          // skipped because its alpha is 0.
          if (nx < 1 || ny < 1 || nx > w - 2 || ny > h - 2 || alpha(nx, ny) == 0) continue;
          for (int c = 0; c < 3; ++c) sum[c] += before[(size_t(ny) * w + nx) * 4 + c];
          ++count;
        }
      // Integer division truncates, and with no opaque neighbour the colour becomes black; alpha
      // is left as it was.
      for (int c = 0; c < 3; ++c)
        texture.PixelAt(x, y)[c] = static_cast<uint8_t>(count ? sum[c] / count : 0);
    }
}

TEST(Bleeding, AgreesWithTheRuleOnScatteredPictures) {
  uint32_t seed = 12345;
  // A fixed linear congruential generator, so every run sees the same pictures.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  // Sides of 1 or 2 leave no texel inside the border, so every clear texel in those pictures must
  // turn black.
  const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {2, 2}, {3, 1}, {1, 5}, {4, 4},
                                               {7, 3}, {16, 9}, {64, 32}};
  for (const auto& [w, h] : sizes) {
    for (int density = 1; density <= 4; ++density) {
      RgbaImage texture, expected;
      ASSERT_TRUE(SizeImage(texture, w, h));
      ASSERT_TRUE(SizeImage(expected, w, h));
      for (int32_t i = 0; i < w * h * 4; i += 4) {
        // About density texels in 5 are opaque, with alpha from 1 to 255. Every texel gets random
        // colour bytes, so a clear texel's old colour must be overwritten.
        const bool opaque = static_cast<int32_t>(next() % 5) < density;
        for (int c = 0; c < 3; ++c) texture.pixels[i + c] = static_cast<uint8_t>(next());
        texture.pixels[i + 3] = opaque ? static_cast<uint8_t>(1 + next() % 255) : 0;
      }
      std::copy(texture.pixels, texture.pixels + w * h * 4, expected.pixels);
      BleedTransparentTexels(texture);
      BleedByTheRule(expected);
      EXPECT_TRUE(std::equal(texture.pixels, texture.pixels + w * h * 4, expected.pixels))
          << w << " x " << h << ", density " << density;
    }
  }
}

TEST(Bleeding, OnlyWithoutNearestFiltering) {
  RgbaImage image, texture;
  ASSERT_TRUE(SizeImage(image, 3, 3));
  Put(image, 1, 1, {90, 60, 30, 255});
  // The 3 x 3 image fills rows 0 to 2 of a 4 x 4 texture. Texel (2, 2) is clear and its only
  // opaque neighbour inside the border is (1, 1), so default options give it 90, 60, 30 with alpha
  // 0.
  ASSERT_TRUE(BuildSpriteTexture(image, 0, 0, 0, 0, {}, texture));
  EXPECT_EQ(At(texture, 2, 2), (Texel{90, 60, 30, 0}));
  ASSERT_TRUE(BuildSpriteTexture(image, 0, 0, 0, 0, Nearest(), texture));
  EXPECT_EQ(At(texture, 2, 2), (Texel{0, 0, 0, 0}));
}

TEST(NormalMap, FlatHeightsPointStraightUp) {
  RgbaImage buffer;
  ASSERT_TRUE(SizeImage(buffer, 4, 2));
  for (int32_t i = 0; i < 8; ++i) Put(buffer, i % 4, i / 4, {1, 2, 77, static_cast<uint8_t>(i)});
  // Heights come from the colour bytes, which are the same everywhere here, so every normal points
  // straight up, (0, 0, 1) stored as 127, 127, 255; alpha passes through unchanged.
  ASSERT_TRUE(HeightMapToNormalMap(buffer));
  for (int32_t i = 0; i < 8; ++i)
    EXPECT_EQ(At(buffer, i % 4, i / 4), (Texel{127, 127, 255, static_cast<uint8_t>(i)}));
}

TEST(NormalMap, SlopesAcrossAndUpWrapAtTheEdges) {
  // One high column (x = 2): the texel left of it leans one way, the last
  // column (whose right neighbour wraps to column 0) the other way.
  RgbaImage across;
  ASSERT_TRUE(SizeImage(across, 4, 4));
  for (int32_t y = 0; y < 4; ++y) Put(across, 2, y, {0, 0, 255, 255});
  ASSERT_TRUE(HeightMapToNormalMap(across));
  // nx = -4, q = 1 / sqrt(17): red (1 - 0.9701) * 127.5 = 3, blue 1.2425 * 127.5 = 158.
  EXPECT_EQ(At(across, 1, 0), (Texel{3, 127, 158, 0}));
  // Texel (3, 3) has the high column on its left and column 0 on its right, so the slope is
  // mirrored: (1 + 0.9701) * 127.5 = 251.
  EXPECT_EQ(At(across, 3, 3), (Texel{251, 127, 158, 0}));

  // One high row (y = 2): the row below it (buffer row 1) faces up.
  RgbaImage up;
  ASSERT_TRUE(SizeImage(up, 4, 4));
  for (int32_t x = 0; x < 4; ++x) Put(up, x, 2, {0, 0, 255, 0});
  ASSERT_TRUE(HeightMapToNormalMap(up));
  // Row 1 has the high row above it, so green gets 251 as red did across. Row 3 has the high row
  // below it, and the row after it wraps to row 0, giving 3.
  EXPECT_EQ(At(up, 0, 1), (Texel{127, 251, 158, 0}));
  EXPECT_EQ(At(up, 0, 3), (Texel{127, 3, 158, 0}));
}

TEST(MipChain, WideTextureBecomesSquareThenHalvesToOne) {
  RgbaImage buffer;
  ASSERT_TRUE(SizeImage(buffer, 64, 16));
  for (int64_t i = 0; i < 64 * 16 * 4; ++i) buffer.pixels[i] = static_cast<uint8_t>(i * 13);
  // SquareMipBase halves the longer side by pairing neighbours until the texture is square, here
  // from 64 x 16 to 16 x 16, before NextMipLevel takes over.
  SquareMipBase(buffer);
  std::vector<int32_t> sides = {buffer.width};
  EXPECT_EQ(buffer.height, 16);
  Texel beforeLast;
  while (buffer.width > 1) {
    beforeLast = At(buffer, 0, 0);
    ASSERT_TRUE(NextMipLevel(buffer));
    sides.push_back(buffer.width);
  }
  EXPECT_EQ(sides, (std::vector<int32_t>{16, 8, 4, 2, 1}));
  EXPECT_EQ(At(buffer, 0, 0), beforeLast);  // the 1 x 1 level is texel (0, 0) of 2 x 2
  EXPECT_FALSE(NextMipLevel(buffer));
}

TEST(MipChain, HalvingPairsNeighboursWithTruncation) {
  RgbaImage buffer;
  ASSERT_TRUE(SizeImage(buffer, 4, 1));
  for (int32_t x = 0; x < 4; ++x) Put(buffer, x, 0, {static_cast<uint8_t>(x * 3), 1, 0, 255});
  SquareMipBase(buffer);  // 4 x 1 -> 2 x 1 -> 1 x 1
  EXPECT_EQ(buffer.width, 1);
  // (0 + 3) / 2 = 1 and (6 + 9) / 2 = 7, then (1 + 7) / 2 = 4.
  EXPECT_EQ(At(buffer, 0, 0), (Texel{4, 1, 0, 255}));

  ASSERT_TRUE(SizeImage(buffer, 1, 2));
  Put(buffer, 0, 0, {1, 0, 0, 0});
  Put(buffer, 0, 1, {4, 0, 0, 0});
  SquareMipBase(buffer);
  // A tall texture pairs rows instead: (1 + 4) / 2 = 2.
  EXPECT_EQ(At(buffer, 0, 0), (Texel{2, 0, 0, 0}));
}

// The levels straight from the rule, into a separate buffer.
std::vector<uint8_t> NextLevelByTheRule(const std::vector<uint8_t>& in, int32_t old) {
  // Each new texel weighs a = (2x, 2y) by 4, b = (2x + 1, 2y) by 2, c = (2x + 1, 2y + 2) by 2 and
  // d = (2x, 2y + 2) by 1, all over 9. c and d lie in the first row of the next pair, so they
  // exist only when y is not the last row.
  const int32_t side = old / 2;
  std::vector<uint8_t> out(static_cast<size_t>(side) * side * 4);
  auto at = [&](int32_t x, int32_t y, int k) { return in[(size_t(y) * old + x) * 4 + k]; };
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x)
      for (int k = 0; k < 4; ++k) {
        const int a = at(2 * x, 2 * y, k);
        const bool lastX = x == side - 1, lastY = y == side - 1;
        // In the last column only a and d remain, weighted 2 and 1 over 3; in the last row only a
        // and b; the last texel copies a.
        int v = a;
        if (!lastX && !lastY)
          v = (4 * a + 2 * at(2 * x + 1, 2 * y, k) + 2 * at(2 * x + 1, 2 * y + 2, k) +
               at(2 * x, 2 * y + 2, k)) / 9;
        else if (lastX && !lastY) v = (2 * a + at(2 * x, 2 * y + 2, k)) / 3;
        else if (!lastX && lastY) v = (2 * a + at(2 * x + 1, 2 * y, k)) / 3;
        out[(size_t(y) * side + x) * 4 + k] = static_cast<uint8_t>(v);
      }
  return out;
}

TEST(MipChain, InPlaceLevelsAgreeWithTheRule) {
  for (const auto& [w, h] : {std::pair{32, 64}, std::pair{64, 16}, std::pair{8, 8}}) {
    RgbaImage buffer;
    ASSERT_TRUE(SizeImage(buffer, w, h));
    uint32_t seed = 99;
    for (int64_t i = 0; i < int64_t{w} * h * 4; ++i) {
      seed = seed * 1103515245u + 12345u;
      buffer.pixels[i] = static_cast<uint8_t>(seed >> 16);
    }
    // Squaring pairs neighbours across the longer side.
    std::vector<uint8_t> expected(buffer.pixels, buffer.pixels + int64_t{w} * h * 4);
    int32_t ew = w, eh = h;
    // The expected squaring averages each pair of columns (wide) or rows (tall) with truncation
    // until the sides match; the sums fit in int before halving.
    while (ew > eh) {
      std::vector<uint8_t> half(expected.size() / 2);
      for (int32_t y = 0; y < eh; ++y)
        for (int32_t x = 0; x < ew / 2; ++x)
          for (int k = 0; k < 4; ++k)
            half[(size_t(y) * (ew / 2) + x) * 4 + k] = static_cast<uint8_t>(
                (expected[(size_t(y) * ew + 2 * x) * 4 + k] + expected[(size_t(y) * ew + 2 * x + 1) * 4 + k]) / 2);
      expected = half;
      ew /= 2;
    }
    while (eh > ew) {
      std::vector<uint8_t> half(expected.size() / 2);
      for (int32_t y = 0; y < eh / 2; ++y)
        for (int32_t i = 0; i < ew * 4; ++i)
          half[size_t(y) * ew * 4 + i] = static_cast<uint8_t>(
              (expected[size_t(2 * y) * ew * 4 + i] + expected[size_t(2 * y + 1) * ew * 4 + i]) / 2);
      expected = half;
      eh /= 2;
    }
    SquareMipBase(buffer);
    // Each level must match before the next one is made; the loop ends when NextMipLevel refuses
    // at 1 x 1.
    for (;;) {
      ASSERT_EQ(buffer.width, ew);
      ASSERT_TRUE(std::equal(expected.begin(), expected.end(), buffer.pixels)) << w << " x " << h;
      if (!NextMipLevel(buffer)) break;
      expected = NextLevelByTheRule(expected, ew);
      ew /= 2;
    }
  }
}

TEST(MipChain, SquareLevelWeighsFourTexels) {
  // Red of texel (x, y) of a 4 x 4 level is 10 * (y * 4 + x).
  RgbaImage buffer;
  ASSERT_TRUE(SizeImage(buffer, 4, 4));
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) Put(buffer, x, y, {static_cast<uint8_t>(10 * (y * 4 + x)), 0, 0, 9});
  ASSERT_TRUE(NextMipLevel(buffer));
  ASSERT_EQ(buffer.width, 2);
  // (0,0): a=(0,0) 0, b=(1,0) 10, c=(1,2) 90, d=(0,2) 80: (0 + 20 + 180 + 80) / 9 = 31.
  EXPECT_EQ(At(buffer, 0, 0), (Texel{31, 0, 0, 9}));
  // last column: a=(2,0) 20, d=(2,2) 100: (40 + 100) / 3 = 46.
  EXPECT_EQ(At(buffer, 1, 0), (Texel{46, 0, 0, 9}));
  // last row: a=(0,2) 80, b=(1,2) 90: (160 + 90) / 3 = 83.
  EXPECT_EQ(At(buffer, 0, 1), (Texel{83, 0, 0, 9}));
  // last texel: a=(2,2).
  EXPECT_EQ(At(buffer, 1, 1), (Texel{100, 0, 0, 9}));
}

}  // namespace
