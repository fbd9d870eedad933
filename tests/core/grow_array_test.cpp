#include "core/grow_array.h"

#include <gtest/gtest.h>

#include "core/basic_string.h"

namespace {

TEST(GrowArray, CapacitiesFollowStepAndMinimum) {
  GrowArray<int> common(128, 512);
  EXPECT_TRUE(common.Ensure(1));
  EXPECT_EQ(common.capacity, 512);
  EXPECT_TRUE(common.Ensure(511));
  EXPECT_EQ(common.capacity, 512);  // one below capacity: no growth
  EXPECT_TRUE(common.Ensure(512));
  EXPECT_EQ(common.capacity, 640);
  EXPECT_TRUE(common.Ensure(700));
  EXPECT_EQ(common.capacity, 768);

  GrowArray<int> small(16, 8);
  int seen[4] = {};
  for (int i = 0, k = 0; i < 40; ++i) {
    const int before = small.capacity;
    small.Push(i);
    if (small.capacity != before && k < 4) seen[k++] = small.capacity;
  }
  EXPECT_EQ(seen[0], 8);
  EXPECT_EQ(seen[1], 16);
  EXPECT_EQ(seen[2], 32);
  EXPECT_EQ(seen[3], 48);
}

TEST(GrowArray, GrowthKeepsElementsAndLeavesTheRestEmpty) {
  GrowArray<BasicString> list(2, 2);
  list.Push(BasicString("alpha"));
  list.Push(BasicString("beta"));
  ASSERT_EQ(list.capacity, 4);
  EXPECT_STREQ(list[0].GetText(), "alpha");
  EXPECT_STREQ(list[1].GetText(), "beta");
  EXPECT_EQ(list.items[2].Length(), 0u);
  list.Release();
  EXPECT_EQ(list.items, nullptr);
  EXPECT_EQ(list.capacity, 0);
  EXPECT_EQ(list.step, 2);
}

TEST(GrowArray, RefusesWhatItCannotGrowTo) {
  GrowArray<int> list(128, 512);
  ASSERT_TRUE(list.Push(5));
  EXPECT_FALSE(list.Ensure(INT32_MAX));  // beyond 32 bits after rounding up
  EXPECT_EQ(list.capacity, 512);
  EXPECT_EQ(list[0], 5);

  // A step of 0 is refused at construction; a record whose step was
  // cleared afterwards still never divides by it.
  list.step = 0;
  EXPECT_TRUE(list.Ensure(100));  // within the capacity: nothing to grow
  EXPECT_FALSE(list.Ensure(512));
  EXPECT_EQ(list.capacity, 512);
}

#ifndef NDEBUG
TEST(GrowArrayDeath, AStepOfZeroIsRefusedAtConstruction) {
  EXPECT_DEATH(GrowArray<int>(0, 8), "growth step");
}
#endif

}  // namespace
