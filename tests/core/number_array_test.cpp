/*
 * Tests NumberArray, a numeric array of up to four dimensions. Dimension turns four double sizes
 * into truncated integer sizes, strides and an element capacity, keeps small arrays in
 * inlineElements and larger ones in a heap block, and clears every element. Elements lie with the
 * first index varying fastest, and At ends the program with error 9 when an index is out of range.
 * CopyFrom, Resize and SetFromList are checked for what they keep and what they clear, and element
 * counts past 32 bits end with error 7.
 */
#include "core/number_array.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "tests/core/scratch_temp_folder.h"

namespace {

// One table row: d is what Dimension is given, and the other fields are what it must leave in
// size, dimensionCount, stride1 to stride3, capacity, and whether data points at inlineElements.
struct Shape {
  double d[4];
  int32_t size[4];
  int32_t dimensionCount;
  int32_t stride[3];
  int32_t capacity;
  bool inlineStorage;
};

// Lets gtest name a failing row by the sizes it was given.
void PrintTo(const Shape& shape, std::ostream* out) {
  *out << shape.d[0] << " x " << shape.d[1] << " x " << shape.d[2] << " x " << shape.d[3];
}

class NumberArrayShapes : public ::testing::TestWithParam<Shape> {};

TEST_P(NumberArrayShapes, DimensionSetsSizesStridesAndCapacity) {
  const Shape& shape = GetParam();
  NumberArray array;
  array.Dimension(shape.d[0], shape.d[1], shape.d[2], shape.d[3]);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(array.size[k], shape.size[k]) << k;
  EXPECT_EQ(array.dimensionCount, shape.dimensionCount);
  EXPECT_EQ(array.stride1, shape.stride[0]);
  EXPECT_EQ(array.stride2, shape.stride[1]);
  EXPECT_EQ(array.stride3, shape.stride[2]);
  EXPECT_EQ(array.capacity, shape.capacity);
  EXPECT_EQ(array.data == array.inlineElements, shape.inlineStorage);
  // Every element up to capacity must read 0, not just the counted ones.
  for (int32_t n = 0; n < array.capacity; ++n) EXPECT_EQ(array.data[n], 0.0);
}

// Rows worked through: 2 x 3 x 4 x 5 gives strides 2, 6 and 24, and its 120 elements take a
// capacity of 128 on the heap. 3 x 4 needs 12 and fits inline at 16, while 4 x 4 needs 16 and
// takes 24 on the heap. A first size that truncates to 0 (0.5 or NaN) leaves no dimensions, yet a
// later 0.5 still counts toward dimensionCount.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberArrayShapes,
    ::testing::Values(Shape{{5, 0, 0, 0}, {5, 0, 0, 0}, 1, {5, 0, 0}, 8, true},
                      Shape{{3, 4, 0, 0}, {3, 4, 0, 0}, 2, {3, 12, 0}, 16, true},
                      Shape{{4, 4, 0, 0}, {4, 4, 0, 0}, 2, {4, 16, 0}, 24, false},
                      Shape{{0, 0, 0, 0}, {0, 0, 0, 0}, 0, {0, 0, 0}, 8, true},
                      Shape{{0.5, 0, 0, 0}, {0, 0, 0, 0}, 0, {0, 0, 0}, 8, true},
                      Shape{{2, 0.5, 0, 0}, {2, 0, 0, 0}, 2, {2, 0, 0}, 8, true},
                      Shape{{8, 0, 0, 0}, {8, 0, 0, 0}, 1, {8, 0, 0}, 16, true},
                      Shape{{2, 3, 4, 5}, {2, 3, 4, 5}, 4, {2, 6, 24}, 128, false},
                      Shape{{2.9, 3.9, 0, 0}, {2, 3, 0, 0}, 2, {2, 6, 0}, 16, true},
                      Shape{{2, 0, 0, 3}, {2, 0, 0, 3}, 4, {2, 0, 0}, 8, true},
                      Shape{{std::nan(""), 0, 0, 0}, {0, 0, 0, 0}, 0, {0, 0, 0}, 8, true}));

// An element's place is i + j * stride1 + k * stride2 + l * stride3. In 3 x 4, At(1, 2) is 1 + 2 *
// 3 = 7, and in 2 x 3 x 4 x 5, At(1, 2, 3, 4) is 1 + 4 + 18 + 96 = 119, the last of 120.
TEST(NumberArray, FirstIndexVariesFastest) {
  NumberArray array;
  array.Dimension(3, 4);
  array.At(1, 2) = 42;
  EXPECT_EQ(array.data[7], 42.0);
  NumberArray cube;
  cube.Dimension(2, 3, 4, 5);
  cube.At(1, 2, 3, 4) = 9;
  EXPECT_EQ(cube.data[1 + 2 * 2 + 3 * 6 + 4 * 24], 9.0);
  EXPECT_EQ(&cube.At(1, 2, 3, 4) - cube.data, 119);  // the last element
}

// For whole sizes, capacity is the next multiple of 8 above the element count (100 gives 104, 200
// gives 208). A smaller shape keeps the block and only clears it.
TEST(NumberArray, CapacityIsReusedAndRedimensioningClears) {
  NumberArray array;
  array.Dimension(100);
  EXPECT_EQ(array.capacity, 104);
  double* block = array.data;
  array.At(99) = 1;
  array.Dimension(50);  // fits: same block, cleared
  EXPECT_EQ(array.data, block);
  EXPECT_EQ(array.capacity, 104);
  array.Dimension(100);
  EXPECT_EQ(array.At(99), 0.0);
  array.Dimension(0);  // a reset: back inside the record
  EXPECT_EQ(array.data, array.inlineElements);
  EXPECT_EQ(array.capacity, 8);
  array.Dimension(200);
  EXPECT_EQ(array.capacity, 208);
}

// SizeOf numbers dimensions from 0: 1.9 truncates to 1, while 3, 4, -1 and NaN name none of the
// three dimensions set, so they answer 0.
TEST(NumberArray, SizeOfTruncatesTheDimensionNumber) {
  NumberArray array;
  array.Dimension(3, 7, 2);
  struct {
    double k;
    double size;
  } cases[] = {{0, 3}, {1, 7}, {1.9, 7}, {2, 2}, {3, 0}, {4, 0}, {-1, 0}, {std::nan(""), 0}};
  for (const auto& c : cases) EXPECT_EQ(array.SizeOf(c.k), c.size) << c.k;
}

// The copy drops its own shape and takes 5 x 4, whose 20 elements round up to capacity 24. Copying
// a never-dimensioned array leaves it empty.
TEST(NumberArray, CopyFromTakesShapeAndElements) {
  NumberArray source;
  source.Dimension(5, 4);
  for (int32_t n = 0; n < 20; ++n) source.data[n] = n + 1;
  NumberArray copy;
  copy.Dimension(2);
  copy.CopyFrom(source);
  EXPECT_EQ(copy.size[0], 5);
  EXPECT_EQ(copy.size[1], 4);
  EXPECT_EQ(copy.capacity, 24);
  EXPECT_EQ(copy.At(4, 3), 20.0);
  EXPECT_EQ(copy.At(0, 0), 1.0);
  NumberArray empty;
  copy.CopyFrom(empty);
  EXPECT_EQ(copy.size[0], 0);
  EXPECT_EQ(copy.dimensionCount, 0);
}

TEST(NumberArray, CopyOntoItselfLeavesTheArrayAsItIs) {
  // 3 x 4 is 12 elements and 5 x 4 is 20, which needs capacity 24, past what inline storage holds.
  for (double rows : {3.0, 5.0}) {  // inline elements, then a heap block
    NumberArray array;
    array.Dimension(rows, 4);
    const int32_t count = array.size[0] * array.size[1];
    for (int32_t n = 0; n < count; ++n) array.data[n] = n + 1;
    array.CopyFrom(array);
    EXPECT_EQ(array.size[0], static_cast<int32_t>(rows));
    EXPECT_EQ(array.size[1], 4);
    for (int32_t n = 0; n < count; ++n) EXPECT_EQ(array.data[n], n + 1) << rows << " " << n;
  }
}

// A 3 x 3 array holding 1..9 in storage order.
void FillNineByStorageOrder(NumberArray& array) {
  array.Dimension(3, 3);
  // With the first index fastest, At(i, j) holds i + 3 * j + 1.
  for (int32_t n = 0; n < 9; ++n) array.data[n] = n + 1;
}

TEST(NumberArray, ResizeKeepsTheCommonElements) {
  NumberArray array;
  FillNineByStorageOrder(array);
  // Only elements whose indices fit both shapes carry over: (1, 2) keeps 8, while the new column j
  // = 3 reads 0.
  array.Resize(2, 4);
  EXPECT_EQ(array.size[0], 2);
  EXPECT_EQ(array.size[1], 4);
  const double expected[4][2] = {{1, 2}, {4, 5}, {7, 8}, {0, 0}};
  for (int32_t j = 0; j < 4; ++j) {
    for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(array.At(i, j), expected[j][i]) << i << "," << j;
  }
  array.Resize(0, 0, 0, 0);
  EXPECT_EQ(array.dimensionCount, 0);
  EXPECT_EQ(array.size[0], 0);
}

TEST(NumberArray, ResizeBetweenHeapBlocksAndInlineStorage) {
  NumberArray array;
  FillNineByStorageOrder(array);
  // At(2, 2) keeps its 9 from the fill through each step. 20 x 10 is 200 elements, so capacity is
  // 208. A never-dimensioned array has nothing to keep, so Resize then acts as Dimension.
  array.Resize(10, 10);  // inline to heap
  EXPECT_NE(array.data, array.inlineElements);
  EXPECT_EQ(array.At(2, 2), 9.0);
  EXPECT_EQ(array.At(9, 9), 0.0);
  array.At(9, 9) = 100;
  array.Resize(20, 10);  // heap to heap: the blocks are traded
  EXPECT_EQ(array.capacity, 208);
  EXPECT_EQ(array.At(9, 9), 100.0);
  EXPECT_EQ(array.At(1, 0), 2.0);
  array.Resize(2, 2);  // heap to a shape that fits inside
  EXPECT_EQ(array.At(1, 1), 5.0);
  NumberArray fresh;
  fresh.Resize(4);  // never dimensioned: nothing to keep
  EXPECT_EQ(fresh.size[0], 4);
  EXPECT_EQ(fresh.At(3), 0.0);
}

TEST(NumberArray, ResizeToOneDimensionKeepsTheFirstColumn) {
  NumberArray array;
  FillNineByStorageOrder(array);
  // Going to one dimension keeps column j = 0, so At(i) holds i + 1.
  array.Resize(3);
  EXPECT_EQ(array.dimensionCount, 1);
  EXPECT_EQ(array.At(0), 1.0);
  EXPECT_EQ(array.At(2), 3.0);
}

TEST(NumberArray, SetFromListFillsOneDimension) {
  const double list[] = {1.5, -2, 3e10};
  NumberArray array;
  // SetFromList takes a count and that many values, and a count of 0 with nullptr leaves the array
  // empty.
  array.SetFromList(3, list);
  EXPECT_EQ(array.dimensionCount, 1);
  EXPECT_EQ(array.size[0], 3);
  EXPECT_EQ(array.At(2), 3e10);
  array.SetFromList(0, nullptr);
  EXPECT_EQ(array.size[0], 0);
}

using NumberArrayDeath = FatalErrorTest;

TEST_F(NumberArrayDeath, BadIndicesEndWithError9) {
  NumberArray array;
  EXPECT_FATAL_ERROR(array.At(0), "9");  // never dimensioned
  array.Dimension(5);
  EXPECT_FATAL_ERROR(array.At(5), "9");
  EXPECT_FATAL_ERROR(array.At(-1), "9");
  EXPECT_FATAL_ERROR(array.At(0, 1), "9");  // a dimension of size 0
  EXPECT_FATAL_ERROR(array.At(0, 0, 0, 1), "9");
  array.Dimension(0.5);
  EXPECT_FATAL_ERROR(array.At(0), "9");
  array.Dimension(2, 0.5);
  EXPECT_FATAL_ERROR(array.At(0, 1), "9");
  array.Dimension(3, 4);
  // On 3 x 4, j must be below 4, and a third index of 1 meets a third size of 0.
  EXPECT_FATAL_ERROR(array.At(0, 4), "9");
  EXPECT_FATAL_ERROR(array.At(2, 3, 1), "9");
  array.Dimension(3, -2);  // a negative size admits no index
  EXPECT_FATAL_ERROR(array.At(0, 0), "9");
  array.Dimension(2, 2, 2, std::nan(""));  // nor does a NaN size
  EXPECT_EQ(array.dimensionCount, 4);
  EXPECT_FATAL_ERROR(array.At(0, 0, 0, 0), "9");
}

TEST_F(NumberArrayDeath, ElementCountsBeyond32BitsEndWithError7) {
  NumberArray array;
  // 65536 x 65536 is 2^32 elements. 2147483647 itself fits in 32 bits, but rounding it up to a
  // multiple of 8 reaches 2^31.
  EXPECT_FATAL_ERROR(array.Dimension(65536, 65536), "7");
  EXPECT_FATAL_ERROR(array.Dimension(2147483648.0), "7");
  EXPECT_FATAL_ERROR(array.Dimension(2147483647.0), "7");  // its capacity would not fit
  EXPECT_FATAL_ERROR(array.Dimension(1.0 / 0.0), "7");
}

}  // namespace
