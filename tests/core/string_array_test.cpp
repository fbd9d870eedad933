/*
 * Checks how StringArray sizes and reuses its block of BasicString elements, how At maps indices,
 * and which misuse ends the program, each bad call run in a child by EXPECT_FATAL_ERROR.
 */
#include "core/string_array.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/core/scratch_temp_folder.h"

namespace {

TEST(StringArray, NewBlocksHoldEmptyStringsOnTheSharedBuffer) {
  StringArray array;
  EXPECT_EQ(array.data, nullptr);
  array.Dimension(10, 2);
  // Twenty elements still take a block of 64; 100 elements take 128 and 200 take 256.
  EXPECT_EQ(array.capacity, 64);
  EXPECT_EQ(array.dimensionCount, 2);
  EXPECT_EQ(array.stride1, 10);
  for (int32_t n = 0; n < array.capacity; ++n) EXPECT_TRUE(array.data[n].UsesSharedEmpty());
  array.At(9, 1).Assign("last");
  // Element (9, 1) sits at 9 + 1 × 10 = 19.
  EXPECT_STREQ(array.data[19].GetText(), "last");
}

TEST(StringArray, RedimensioningKeepsABlockThatFitsAndEmptiesIt) {
  StringArray array;
  array.Dimension(100);
  EXPECT_EQ(array.capacity, 128);
  for (int32_t i = 0; i < 100; ++i) array.At(i).Assign(std::to_string(i).c_str());
  const BasicString* block = array.data;
  const uint32_t elementCapacity = array.data[5].Capacity();

  // Ten elements fit in the 128 already held, so the block stays; used elements lose their text
  // but keep their buffers.
  array.Dimension(10);
  EXPECT_EQ(array.data, block);
  EXPECT_EQ(array.capacity, 128);
  for (int32_t n = 0; n < 64; ++n) {
    EXPECT_EQ(array.data[n].Length(), 0u) << n;
  }
  EXPECT_EQ(array.data[5].Capacity(), elementCapacity);  // buffers kept
  EXPECT_TRUE(array.data[100].UsesSharedEmpty());       // never used: no buffer given

  array.Dimension(200);
  EXPECT_EQ(array.capacity, 256);
  for (int32_t n = 0; n < 256; ++n) EXPECT_TRUE(array.data[n].UsesSharedEmpty());

  array.Dimension(0);  // a reset takes a fresh block of 64
  EXPECT_EQ(array.capacity, 64);
  EXPECT_EQ(array.size[0], 0);
}

using StringArrayDeath = FatalErrorTest;

// Error 9 comes before any Dimension, and for an index equal to its size, a third index or a
// negative one; 1e5 × 1e5 elements gives error 7.
TEST_F(StringArrayDeath, BadIndicesAndImpossibleSizesEndTheProgram) {
  StringArray array;
  EXPECT_FATAL_ERROR(array.At(0), "9");
  array.Dimension(4, 3);
  EXPECT_FATAL_ERROR(array.At(4, 0), "9");
  EXPECT_FATAL_ERROR(array.At(0, 0, 1), "9");
  EXPECT_FATAL_ERROR(array.At(0, -1), "9");
  EXPECT_FATAL_ERROR(array.Dimension(1e5, 1e5), "7");
}

}  // namespace
