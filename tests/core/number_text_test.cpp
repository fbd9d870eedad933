#include "core/number_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct NumberCase {
  double value;
  const char* text;
};

class DesktopNumberText : public ::testing::TestWithParam<NumberCase> {};

TEST_P(DesktopNumberText, MatchesTenDigitRules) {
  char out[kNumberTextSize];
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

TEST(ReadNumberText, ReadsDecimalPrefixOnly) {
  struct {
    const char* text;
    double value;
  } cases[] = {{"12abc", 12},  {"", 0},        {" 3.5", 3.5},     {"abc", 0},    {"-2e3x", -2000},
               {"+7", 7},      {".5", 0.5},    {"5.", 5},         {"1e", 1},     {"1e+", 1},
               {"0x1A", 0},    {"inf", 0},     {"nan", 0},        {"\t\n-0.25", -0.25},
               {".", 0},       {"-", 0},       {"1,5", 1},        {"1e400", HUGE_VAL}};
  for (const auto& c : cases) EXPECT_EQ(ReadNumberText(c.text), c.value) << c.text;
  EXPECT_EQ(ReadNumberText(nullptr), 0.0);
}

}  // namespace
