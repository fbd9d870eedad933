/*
 * Tests BlitterModel, a register-driven blitter working on a memory block at kBase. The fixture
 * fills the block with seeded random bytes, points the model at it and turns on its log. Each test
 * programs registers through Write32 and starts a run by writing kBlitRun. It then compares the
 * whole block with an expected copy built beforehand, and checks the runs, refusals and
 * badAccesses counters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "handheld/device/blitter_model.h"

namespace {

constexpr uint32_t kBase = 0x2000000;
// The copy test's destination at offset 0x20000, plus three 640-byte rows, stays inside these
// 0x40000 bytes.
constexpr uint32_t kSize = 0x40000;  // enough block for the cases

class BlitterModelTest : public ::testing::Test {
 protected:
  BlitterModelTest() : memory_(kSize), blitter_(memory_.data(), kBase, kSize) {
    // A fixed seed gives the same background on every run, and random bytes make any stray write
    // outside a rectangle show as a difference.
    std::mt19937 random(7);
    for (uint8_t& b : memory_) b = static_cast<uint8_t>(random());
    blitter_.keepLog = true;
  }

  // The address must lie inside the block; the pixel is read in host byte order.
  uint16_t Pixel(uint64_t physical) const {
    uint16_t p;
    std::memcpy(&p, &memory_[physical - kBase], 2);
    return p;
  }
  void SetPixel(uint64_t physical, uint16_t value) {
    std::memcpy(&memory_[physical - kBase], &value, 2);
  }

  // Programs a copy of w x h pixels as the engine does: each address rounded
  // down to its 32-bit word, bit 0x10 telling that it starts on the upper half.
  void ProgramCopy(uint32_t src, uint32_t srcStride, uint32_t dst, uint32_t dstStride, uint32_t w,
                   uint32_t h, bool keyed, uint16_t key) {
    // An odd pixel x sets bit 1 of the address. For dst = kBase + 0x2002 the word address is kBase
    // + 0x2000 and kBlitUpperHalf is set.
    blitter_.Write32(kBlitDstControl, 0x20 | ((dst & 2) ? kBlitUpperHalf : 0));
    blitter_.Write32(kBlitDstAddress, dst & ~3u);
    blitter_.Write32(kBlitDstStride, dstStride);
    blitter_.Write32(kBlitSrcControl, 0x1A0 | ((src & 2) ? kBlitUpperHalf : 0));
    blitter_.Write32(kBlitSrcAddress, src & ~3u);
    blitter_.Write32(kBlitSrcStride, srcStride);
    blitter_.Write32(kBlitPatternControl, 0);
    // Width takes the low 16 bits and height the high 16, so w = 47 and h = 3 give 0x0003002F.
    blitter_.Write32(kBlitSize, w | h << 16);
    // A keyed copy carries its key colour in the top 16 bits of the operation word.
    blitter_.Write32(kBlitOperation, keyed ? (uint32_t{key} << 16 | 0xFCC) : 0x7CC);
  }

  std::vector<uint8_t> memory_;
  BlitterModel blitter_;
};

TEST_F(BlitterModelTest, CopiesMatchAPixelByPixelReference) {
  constexpr uint32_t kSrc = kBase + 0x1000;
  constexpr uint32_t kDst = kBase + 0x20000;
  constexpr uint32_t kStride = 640;
  constexpr uint16_t kKey = 0xF810;
  int cases = 0;
  // These offsets put source and destination on both halves of a 32-bit word, and the widths take
  // in odd and even counts; there are 128 cases in all.
  for (uint32_t dx : {0u, 1u, 6u, 7u}) {
    for (uint32_t sx : {0u, 1u, 4u, 5u}) {
      for (uint32_t w : {1u, 2u, 47u, 48u}) {
        for (bool keyed : {false, true}) {
          const uint32_t h = 3;
          const uint32_t src = kSrc + 2 * sx;
          const uint32_t dst = kDst + 2 * dx;
          // Some key pixels in the source.
          for (uint32_t y = 0; y < h; ++y) {
            // Every third pixel of each row becomes the key (x = 0, 3, 6, …), so even w = 1 has
            // one.
            for (uint32_t x = 0; x < w; x += 3) SetPixel(src + y * kStride + 2 * x, kKey);
          }
          // Expected starts from memory as it stands, so earlier cases' writes carry over; the
          // source and destination regions never overlap.
          std::vector<uint8_t> expected = memory_;
          for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x) {
              const uint16_t s = Pixel(src + y * kStride + 2 * x);
              if (keyed && s == kKey) continue;
              std::memcpy(&expected[dst + y * kStride + 2 * x - kBase], &s, 2);
            }
          }
          ProgramCopy(src, kStride, dst, kStride, w, h, keyed, kKey);
          blitter_.Write32(kBlitRun, 1);
          ASSERT_EQ(memory_, expected) << "dx " << dx << " sx " << sx << " w " << w << " keyed " << keyed;
          ASSERT_FALSE(blitter_.log.back().refused);
          ++cases;
        }
      }
    }
  }
  EXPECT_EQ(blitter_.runs, static_cast<uint64_t>(cases));
}

// Rows that overlap are read pixel by pixel from the left, as the hardware
// reads them; rows apart go eight pixels a step with the same result.
TEST_F(BlitterModelTest, KeyedCopiesOfOverlappingRowsGoInPixelOrder) {
  // The expected row is built in place from the left. With shift 1, the pixel from x = 1 is
  // carried to every later position up to x = 30, because each key is overwritten before the loop
  // reads it.
  constexpr uint32_t kRow = kBase + 0x3000;
  constexpr uint16_t kKey = 0xF810;
  for (uint32_t shift : {1u, 2u, 9u}) {
    // Keys are set again on each pass, because the previous shift overwrote some of them.
    for (uint32_t x = 0; x < 40; x += 5) SetPixel(kRow + 2 * x, kKey);
    std::vector<uint8_t> expected = memory_;
    for (uint32_t x = 0; x < 30; ++x) {
      uint16_t p;
      std::memcpy(&p, &expected[kRow + 2 * x - kBase], 2);
      if (p != kKey) std::memcpy(&expected[kRow + 2 * (x + shift) - kBase], &p, 2);
    }
    ProgramCopy(kRow, 640, kRow + 2 * shift, 640, 30, 1, true, kKey);
    blitter_.Write32(kBlitRun, 1);
    ASSERT_EQ(memory_, expected) << "shift " << shift;
  }
}

TEST_F(BlitterModelTest, FillsWithThePatternColourAndSyncsWithoutTouching) {
  constexpr uint32_t kDst = kBase + 0x100;
  std::vector<uint8_t> expected = memory_;
  for (uint32_t y = 0; y < 2; ++y) {
    for (uint32_t x = 0; x < 5; ++x) {
      const uint16_t colour = 0x1234;
      // The upper-half bit puts the first pixel at kDst + 2, and rows lie 64 bytes apart.
      std::memcpy(&expected[kDst + 2 + y * 64 + 2 * x - kBase], &colour, 2);
    }
  }
  blitter_.Write32(kBlitDstControl, 0x30);  // odd x: the upper half
  blitter_.Write32(kBlitDstAddress, kDst);
  blitter_.Write32(kBlitDstStride, 64);
  blitter_.Write32(kBlitPatternControl, 0x30);
  blitter_.Write32(kBlitForeground, 0x1234);
  blitter_.Write32(kBlitBackground, 0x1234);
  blitter_.Write32(kBlitSize, 5 | 2 << 16);
  blitter_.Write32(kBlitOperation, 0x7F0);
  blitter_.Write32(kBlitRun, 1);
  EXPECT_EQ(memory_, expected);
  // The sync: destination unchanged.
  blitter_.Write32(kBlitOperation, 0x7AA);
  blitter_.Write32(kBlitRun, 1);
  EXPECT_EQ(memory_, expected);
  EXPECT_EQ(blitter_.Read32(kBlitRun) & 1, 0u);  // never busy
  // Both runs are logged, the fill first, and each entry keeps the register values it ran with.
  ASSERT_EQ(blitter_.log.size(), 2u);
  EXPECT_EQ(blitter_.log[0].Register(kBlitSize), 5u | 2u << 16);
  EXPECT_EQ(blitter_.log[0].Register(kBlitOperation), 0x7F0u);
}

TEST_F(BlitterModelTest, RefusesWhatLeavesTheBlockOrItDoesNotKnow) {
  struct Case {
    const char* what;
    uint32_t src, srcStride, dst, dstStride, w, h, operation;
  } cases[] = {
      {"destination past the end", kBase + 0x100, 640, kBase + kSize - 600, 640, 320, 1, 0x7CC},
      {"last row past the end", kBase + 0x100, 640, kBase + kSize - 640 * 2, 640, 10, 3, 0x7CC},
      {"source before the block", kBase - 0x1000, 640, kBase + 0x100, 640, 4, 4, 0x7CC},
      {"odd stride", kBase + 0x100, 641, kBase + 0x2000, 640, 4, 4, 0x7CC},
      {"unknown raster operation", kBase + 0x100, 640, kBase + 0x2000, 640, 4, 4, 0x766},
      {"huge size", kBase + 0x100, 640, kBase + 0x2000, 640, 0xFFFF, 0xFFFF, 0x7CC},
  };
  // ProgramCopy sets every register and then the operation is overridden, so each case differs
  // from a valid copy only in its listed fault. For example, 320 pixels at kSize - 600 need 640
  // bytes, 40 of them past the end.
  for (const Case& c : cases) {
    const std::vector<uint8_t> before = memory_;
    ProgramCopy(c.src, c.srcStride, c.dst, c.dstStride, c.w, c.h, false, 0);
    blitter_.Write32(kBlitOperation, c.operation);
    blitter_.Write32(kBlitRun, 1);
    EXPECT_EQ(memory_, before) << c.what;
    EXPECT_TRUE(blitter_.log.back().refused) << c.what;
  }
  EXPECT_EQ(blitter_.refusals, std::size(cases));
}

// Writes to 0x100 and 0x31 and a read of 0x100 are each counted as bad accesses; the read returns
// 0 and no run starts.
TEST_F(BlitterModelTest, RegistersOutsideTheBlockAreRefused) {
  blitter_.Write32(0x100, 1);
  blitter_.Write32(0x31, 1);
  EXPECT_EQ(blitter_.Read32(0xFC + 4), 0u);
  EXPECT_EQ(blitter_.badAccesses, 3u);
  EXPECT_EQ(blitter_.runs, 0u);
  // A 16-bit write at kBlitSize + 2 sets only bits 16 to 31, so the untouched width half reads 0.
  blitter_.Write16(kBlitSize + 2, 7);  // the high half alone
  EXPECT_EQ(blitter_.Read32(kBlitSize), 7u << 16);
}

}  // namespace
