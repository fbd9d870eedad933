/*
 * Checks the three number-text routines against fixed tables: the desktop writer, the handheld
 * writer with a digit count, and the reader of a decimal prefix. Each table row is one gtest
 * parameter. On failure, the PrintTo overloads print the row as value and expected text. The
 * desktop rows keep at most ten significant digits and switch to a three-digit exponent. The
 * handheld rows drop the zero before the point and use a two-digit exponent.
 */
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>

namespace {

struct NumberCase {
  double value;
  const char* text;
};

// gtest finds this overload by argument-dependent lookup in the same namespace, so a failing row
// prints as "value -> text" instead of raw bytes.
void PrintTo(const NumberCase& c, std::ostream* out) { *out << c.value << " -> " << c.text; }

class DesktopNumberText : public ::testing::TestWithParam<NumberCase> {};

TEST_P(DesktopNumberText, MatchesTenDigitRules) {
  char out[kNumberTextSize];
  // The returned pointer is compared as text, so the writer must return a string that ends inside
  // out.
  EXPECT_STREQ(WriteDesktopNumberText(GetParam().value, out), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DesktopNumberText,
    ::testing::Values(NumberCase{0, "0"}, NumberCase{-0.0, "0"}, NumberCase{0.5, "0.5"},
                      NumberCase{1, "1"}, NumberCase{100, "100"}, NumberCase{-0.25, "-0.25"},
                      NumberCase{1.0 / 3, "0.3333333333"}, NumberCase{2.0 / 3, "0.6666666667"},
                      NumberCase{1234567890, "1234567890"},
                      NumberCase{12345678901.0, "1.23456789e+010"}, NumberCase{1e20, "1.e+020"},
                      NumberCase{0.05, "5.e-002"}, NumberCase{0.00001, "1.e-005"},
                      NumberCase{static_cast<double>(0.1f), "0.1000000015"},
                      NumberCase{-1234.5, "-1234.5"}, NumberCase{1e10, "1.e+010"},
                      NumberCase{9999999999.0, "9999999999"}, NumberCase{0.1, "0.1"},
                      NumberCase{-2147483648.0, "-2147483648"}, NumberCase{1e300, "1.e+300"},
                      NumberCase{-1.5e-7, "-1.5e-007"}, NumberCase{16.7, "16.7"}));

struct HandheldCase {
  double value;
  int32_t precision;
  const char* text;
};

void PrintTo(const HandheldCase& c, std::ostream* out) {
  *out << c.value << " at " << c.precision << " -> " << c.text;
}

class HandheldNumberText : public ::testing::TestWithParam<HandheldCase> {};

TEST_P(HandheldNumberText, FollowsTheHandheldDigits) {
  char out[kNumberTextSize];
  const HandheldCase& c = GetParam();
  // NumberToText must hand back the same buffer it was given.
  EXPECT_EQ(NumberToText(c.value, c.precision, out), out);
  EXPECT_STREQ(out, c.text);
}

// Zero is written ".0", not "". With precision 1, 10 cannot show in one digit and becomes "1e+01".
// Values of ten digits or fewer, such as 1234567890, stay in plain form.
INSTANTIATE_TEST_SUITE_P(
    Table, HandheldNumberText,
    ::testing::Values(HandheldCase{100, 10, "100"}, HandheldCase{1.5, 10, "1.5"},
                      HandheldCase{0.5, 10, ".5"}, HandheldCase{-0.25, 10, "-.25"},
                      HandheldCase{0.05, 10, ".05"}, HandheldCase{0, 10, ".0"},
                      HandheldCase{-2, 10, "-2"}, HandheldCase{1234567890, 10, "1234567890"},
                      HandheldCase{1e10, 10, "1.000000000e+10"},
                      HandheldCase{0.00001, 10, "1.000000000e-05"},
                      HandheldCase{1e20, 10, "1.000000000e+20"}, HandheldCase{2.5, 10, "2.5"},
                      HandheldCase{-0.5, 10, "-.5"}, HandheldCase{3.0, 1, "3"},
                      HandheldCase{10, 1, "1e+01"}, HandheldCase{0.0001, 10, ".0001"},
                      HandheldCase{1.0 / 3, 10, ".3333333333"}, HandheldCase{10, 10, "10"},
                      HandheldCase{-1.5e-7, 10, "-1.500000000e-07"}));

// Asking for 200 digits forces more text than the buffer holds. The '#' fill past kNumberTextSize
// shows whether anything was written beyond it.
TEST(HandheldNumberText, LongTextsAreCutToTheBuffer) {
  char out[kNumberTextSize + 8];
  std::memset(out, '#', sizeof out);
  NumberToText(1.0 / 3, 200, out);
  EXPECT_LT(std::strlen(out), kNumberTextSize);
  EXPECT_EQ(out[kNumberTextSize], '#');
}

TEST(ReadNumberText, ReadsDecimalPrefixOnly) {
  struct {
    const char* text;
    double value;
  } cases[] = {{"12abc", 12},  {"", 0},        {" 3.5", 3.5},     {"abc", 0},    {"-2e3x", -2000},
               {"+7", 7},      {".5", 0.5},    {"5.", 5},         {"1e", 1},     {"1e+", 1},
               {"0x1A", 0},    {"inf", 0},     {"nan", 0},        {"\t\n-0.25", -0.25},
               {".", 0},       {"-", 0},       {"1,5", 1},        {"1e400", HUGE_VAL}};
  for (const auto& c : cases) EXPECT_EQ(ReadNumberText(c.text), c.value) << c.text;
  // A null pointer reads as 0 rather than being dereferenced.
  EXPECT_EQ(ReadNumberText(nullptr), 0.0);
}

}  // namespace
