#include "core/data_list.h"

#include <gtest/gtest.h>

#include "tests/core/scratch_temp_folder.h"

namespace {

const DataEntry kMixed[] = {{1.5, nullptr}, {0, "7x"}, {2, nullptr}};
const DataEntry kTexts[] = {{0, ""}, {0, " -3e2"}};

// The lists live as long as the program, as the translated program's do:
// the current list stays selected after a test.
DataList mixed{kMixed, 3, 0};
DataList texts{kTexts, 2, 0};
DataList none{nullptr, 0, 0};

TEST(DataList, EntriesReadEitherWay) {
  DataList& list = mixed;
  DATARESET(list);
  double number = -1;
  DATAREADNUMBER(number);
  EXPECT_EQ(number, 1.5);
  DATAREADNUMBER(number);
  EXPECT_EQ(number, 7.0);
  DATAREADNUMBER(number);
  EXPECT_EQ(number, 2.0);
  EXPECT_EQ(list.readIndex, 3);

  DATARESET(list);
  BasicString text;
  const char* expected[] = {"1.5", "7x", "2"};
  for (const char* e : expected) {
    DATAREADTEXT(text);
    EXPECT_STREQ(text.GetText(), e);
  }
}

TEST(DataList, EachListKeepsItsPositionUntilSelectedAgain) {
  double number = -1;
  DATARESET(mixed);
  DATAREADNUMBER(number);
  DATARESET(texts);
  DATAREADNUMBER(number);
  EXPECT_EQ(number, 0.0);  // "" reads as 0
  DATAREADNUMBER(number);
  EXPECT_EQ(number, -300.0);
  EXPECT_EQ(mixed.readIndex, 1);
  DATARESET(mixed);
  EXPECT_EQ(mixed.readIndex, 0);
}

using DataListDeath = FatalErrorTest;

TEST_F(DataListDeath, ReadingPastTheEndOrWithoutAListEndsWithError20) {
  double number = 0;
  BasicString text;
  // No list selected yet: only a freshly started child shows that state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_FATAL_ERROR(DATAREADNUMBER(number), "20");
  GTEST_FLAG_SET(death_test_style, "fast");
  DATARESET(mixed);
  for (int i = 0; i < 3; ++i) DATAREADNUMBER(number);
  EXPECT_FATAL_ERROR(DATAREADTEXT(text), "20");
  EXPECT_FATAL_ERROR(DATAREADNUMBER(number), "20");
  DATARESET(none);
  EXPECT_FATAL_ERROR(DATAREADTEXT(text), "20");
}

}  // namespace
