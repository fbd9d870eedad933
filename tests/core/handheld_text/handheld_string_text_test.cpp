/*
 * Checks that numbers become the handheld's text both through the BasicString constructor and
 * through WriteNumberText, that appends and joins give that same text, and that the desktop rules
 * can still be called.
 */
#include <gtest/gtest.h>

#include "core/basic_string.h"
#include "core/number_text.h"

namespace {

// The handheld's number text: its own digits, then the string type's two
// fix-ups (".0" becomes "0", a trailing point goes).
TEST(HandheldStringText, NumbersTakeTheHandheldDigits) {
  struct {
    double value;
    const char* text;
  } cases[] = {{100, "100"},
               {1.5, "1.5"},
               {0.5, ".5"},
               {-0.25, "-.25"},
               {0.05, ".05"},
               {0, "0"},
               {-0.0, "0"},  // once "-"
               {-2, "-2"},
               {1234567890, "1234567890"},
               {1e10, "1.000000000e+10"},
               {0.00001, "1.000000000e-05"},
               {1e20, "1.000000000e+20"},
               {static_cast<double>(0.1f), ".1000000015"}};
  // Each case goes through both paths, so the string type and the plain writer must agree digit
  // for digit.
  for (const auto& c : cases) {
    EXPECT_STREQ(BasicString(c.value).GetText(), c.text) << c.value;
    char out[kNumberTextSize];
    EXPECT_STREQ(WriteNumberText(c.value, out), c.text) << c.value;
  }
}

TEST(HandheldStringText, JoinsAndAppendsUseTheSameText) {
  BasicString s("x=");
  // The calls chain: 0.5 adds ".5", then the int -7 adds "-7".
  s.Append(0.5).Append(int32_t{-7});
  EXPECT_STREQ(s.GetText(), "x=.5-7");
  EXPECT_STREQ(BasicString::Concat(0.25f, "!").GetText(), ".25!");
}

TEST(HandheldStringText, TheDesktopRulesStayAvailable) {
  char out[kNumberTextSize];
  // The desktop rules keep the leading zero the handheld form drops, ".5" there.
  EXPECT_STREQ(WriteDesktopNumberText(0.5, out), "0.5");
}

}  // namespace
