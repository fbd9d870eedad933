// The button script of scripted runs, and the frame sums they are compared by.

#include <gtest/gtest.h>

#include "handheld/device/device_model.h"
#include "handheld/display/button_script.h"
#include "handheld/display/frame_sums.h"
#include "tests/handheld/handheld_fixture.h"

namespace {

using ButtonScriptTest = HandheldTest;

// Each line holds a frame and a button word; '#' starts a comment and blank lines are skipped.
// Each ShowFrame moves on one frame. Frame 0's word lasts through frame 2, 8192 (0x2000) through
// frame 4, and 0 after that.
TEST_F(ButtonScriptTest, HoldsEachWordFromItsFrameOnAndSetsThePadAfterEachFrame) {
  ButtonScript script(Model());
  std::string error;
  ASSERT_TRUE(script.Parse("# start\n0 0x40\n\n3 8192  # D\n5 0\n", &error)) << error;
  EXPECT_EQ(Model().Buttons(), 0x40u);  // frame 0 is held before the first frame
  const uint16_t pixels[1] = {};
  const uint32_t expected[] = {0x40, 0x40, 0x2000, 0x2000, 0, 0};
  for (uint32_t word : expected) {
    script.ShowFrame(pixels);
    EXPECT_EQ(Model().Buttons(), word);
  }
  // A frame before the first line has no word and reads 0.
  EXPECT_EQ(script.WordAt(-1), 0u);
}

TEST_F(ButtonScriptTest, RefusesLinesThatAreNotAFrameAndAWordInRisingOrder) {
  const struct {
    const char* text;
    const char* why;
  } cases[] = {
      {"0\n", "no word"},
      {"x 1\n", "frame not a number"},
      {"-1 1\n", "negative frame"},
      {"0 1 2\n", "a third field"},
      {"0 0x100000000\n", "word above 32 bits"},
      {"0 -1\n", "negative word"},
      {"0 1z\n", "word with junk"},
      {"5 1\n5 2\n", "frame repeated"},
      {"5 1\n4 2\n", "frame going back"},
  };
  // Every refusal reports a line in its error text.
  for (const auto& c : cases) {
    ButtonScript script(Model());
    std::string error;
    EXPECT_FALSE(script.Parse(c.text, &error)) << c.why;
    EXPECT_NE(error.find("line "), std::string::npos) << c.why;
  }
  ButtonScript script(Model());
  std::string error;
  // Loading a file that does not exist fails.
  EXPECT_FALSE(script.Load(Card("/no-such-script"), &error));
}

// The sum is 64-bit FNV-1a: start from the offset basis, then XOR in each byte and multiply by the
// prime. With no pixels the sum is the basis itself.
TEST(FrameSum, IsFnv1aOfThePixelsLittleEndianBytes) {
  EXPECT_EQ(FrameSum(nullptr, 0), 0xCBF29CE484222325ull);
  // The bytes 0x34 0x12: the same sum on a machine of either byte order.
  const uint16_t one[1] = {0x1234};
  uint64_t sum = 0xCBF29CE484222325ull;
  for (uint32_t byte : {0x34u, 0x12u}) sum = (sum ^ byte) * 0x100000001B3ull;
  EXPECT_EQ(FrameSum(one, 1), sum);
  const uint16_t swapped[1] = {0x3412};
  // 0x3412 hashes the bytes 0x12 0x34, so a sum taken in host order would differ on big-endian
  // machines.
  EXPECT_NE(FrameSum(swapped, 1), sum);
}

}  // namespace
