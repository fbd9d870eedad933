/*
 * Checks that ByteArray::Dimension clears every byte of the capacity it settles on (128 for 100
 * elements, 64 for 63), keeps a block already large enough, and indexes with the last index
 * varying fastest; bad indices and impossible sizes end the program with a fatal error.
 */
#include "core/byte_array.h"

#include <gtest/gtest.h>

#include "tests/core/scratch_temp_folder.h"

namespace {

TEST(ByteArray, EveryDimensioningClearsTheCapacityAsked) {
  ByteArray array;
  array.Dimension(100);
  EXPECT_EQ(array.capacity, 128);
  for (int32_t n = 0; n < 128; ++n) EXPECT_EQ(array.data[n], 0) << n;
  for (int32_t i = 0; i < 100; ++i) array.At(i) = static_cast<uint8_t>(i + 1);
  const uint8_t* block = array.data;
  array.Dimension(7, 9);  // 63 elements: capacity 64
  EXPECT_EQ(array.data, block);
  for (int32_t n = 0; n < 64; ++n) EXPECT_EQ(array.data[n], 0) << n;
  EXPECT_EQ(array.data[70], 71);  // beyond the new capacity: left alone
  // Row 6 of rows of 9, column 8: 6 * 9 + 8 = 62.
  array.At(6, 8) = 0xFF;
  EXPECT_EQ(array.data[62], 0xFF);
  array.Dimension(2, 2, 2, 2);
  EXPECT_EQ(array.stride3, 8);
  // With stride3 at 8, element (1,1,1,1) sits at 8 + 4 + 2 + 1 = 15.
  EXPECT_EQ(&array.At(1, 1, 1, 1) - array.data, 15);
}

using ByteArrayDeath = FatalErrorTest;

TEST_F(ByteArrayDeath, BadIndicesAndImpossibleSizesEndTheProgram) {
  ByteArray array;
  EXPECT_FATAL_ERROR(array.At(0), "9");
  array.Dimension(16);
  EXPECT_FATAL_ERROR(array.At(16), "9");
  EXPECT_FATAL_ERROR(array.At(3, 1), "9");
  EXPECT_FATAL_ERROR(array.Dimension(3e9), "7");
}

}  // namespace
