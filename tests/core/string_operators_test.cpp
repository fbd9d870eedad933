/*
 * Checks the string operators: BasicString::Concat for each pairing of text with text or a number,
 * and the six comparisons, which compare texts byte by byte and compare a text with a number by
 * the text's numeric value. Compile-time checks pin which operand types the operators accept.
 */
#include "core/string_operators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// All six relations of one pairing, in the order equal, unequal, less,
// greater, at most, at least.
template <typename Left, typename Right>
std::string Relations(const Left& left, const Right& right) {
  // Each relation must answer exactly 1.0 or 0.0; the six are written as a string of 1 and 0
  // digits to compare with the patterns below.
  const double flags[6] = {IsEqual(left, right), IsUnequal(left, right), IsLess(left, right),
                           IsGreater(left, right), IsAtMost(left, right), IsAtLeast(left, right)};
  std::string text;
  for (double flag : flags) {
    EXPECT_TRUE(flag == 1.0 || flag == 0.0);
    text += flag == 1.0 ? '1' : '0';
  }
  return text;
}

// Joins and comparisons exist for every pairing with text on a side and
// for no other.
static_assert(MixedOperands<const char*, double> && MixedOperands<float, BasicString> &&
              MixedOperands<char[4], BasicString> && MixedOperands<BasicString, int32_t>);
static_assert(!MixedOperands<int32_t, double> && !MixedOperands<float, float>);
// Wider, unsigned and bool integers are not operands.
static_assert(!BasicOperand<long long> && !BasicOperand<unsigned> && !BasicOperand<bool>);

// Digits follow the order of Relations: less is unequal, less and at most; a NaN operand leaves
// only unequal true.
constexpr const char* kLess = "011010";
constexpr const char* kGreater = "010101";
constexpr const char* kEqual = "100011";
constexpr const char* kNotANumber = "010000";

TEST(StringOperators, JoinsEveryPairingWithText) {
  const BasicString s("s");
  const char* t = "t";
  const int32_t i = 5;
  const float f = 0.1f;
  const double d = 0.5;
  EXPECT_STREQ(BasicString::Concat(t, t).GetText(), "tt");
  EXPECT_STREQ(BasicString::Concat(t, s).GetText(), "ts");
  EXPECT_STREQ(BasicString::Concat(t, i).GetText(), "t5");
  // A float joins as 0.1000000015, showing its single-precision value, while the double 0.5 joins
  // as 0.5.
  EXPECT_STREQ(BasicString::Concat(t, f).GetText(), "t0.1000000015");
  EXPECT_STREQ(BasicString::Concat(t, d).GetText(), "t0.5");
  EXPECT_STREQ(BasicString::Concat(s, t).GetText(), "st");
  EXPECT_STREQ(BasicString::Concat(s, s).GetText(), "ss");
  EXPECT_STREQ(BasicString::Concat(s, i).GetText(), "s5");
  EXPECT_STREQ(BasicString::Concat(s, f).GetText(), "s0.1000000015");
  EXPECT_STREQ(BasicString::Concat(s, d).GetText(), "s0.5");
  EXPECT_STREQ(BasicString::Concat(i, t).GetText(), "5t");
  EXPECT_STREQ(BasicString::Concat(i, s).GetText(), "5s");
  EXPECT_STREQ(BasicString::Concat(f, t).GetText(), "0.1000000015t");
  EXPECT_STREQ(BasicString::Concat(f, s).GetText(), "0.1000000015s");
  EXPECT_STREQ(BasicString::Concat(d, t).GetText(), "0.5t");
  EXPECT_STREQ(BasicString::Concat(d, s).GetText(), "0.5s");
}

TEST(StringOperators, JoinsOfTheEdgeCases) {
  EXPECT_STREQ(BasicString::Concat(int32_t{5}, "a").GetText(), "5a");
  EXPECT_STREQ(BasicString::Concat("x=", 0.5).GetText(), "x=0.5");
  EXPECT_STREQ(BasicString::Concat(BasicString(""), 1e20).GetText(), "1.e+020");
  EXPECT_STREQ(BasicString::Concat(0.1f, "").GetText(), "0.1000000015");

  const BasicString empty = BasicString::Concat(BasicString(), "");
  EXPECT_STREQ(empty.GetText(), "");
  // Even an empty join returns a string of capacity 512.
  EXPECT_EQ(empty.Capacity(), 512u);

  const BasicString word("abc");
  const BasicString twice = BasicString::Concat(word, word);
  EXPECT_STREQ(twice.GetText(), "abcabc");
  // Joining a string with itself leaves that string untouched.
  EXPECT_STREQ(word.GetText(), "abc");

  const std::string big(400, 'b');
  const BasicString grown = BasicString::Concat(big.c_str(), BasicString(big.c_str()));
  EXPECT_EQ(grown.Length(), 800u);
  // Eight hundred bytes grow the capacity to 1024; a null pointer joins as the empty text.
  EXPECT_EQ(grown.Capacity(), 1024u);
  EXPECT_EQ(std::string(BasicString::Concat(static_cast<const char*>(nullptr), "z").GetText()),
            "z");
}

TEST(StringOperators, TextsCompareByUnsignedBytesInEveryPairing) {
  const BasicString abc("abc");
  const BasicString abd("abd");
  EXPECT_EQ(Relations(abc, abd), kLess);
  EXPECT_EQ(Relations(abc, "abd"), kLess);
  EXPECT_EQ(Relations("abc", abd), kLess);
  EXPECT_EQ(Relations("abc", "abd"), kLess);
  EXPECT_EQ(Relations(abd, abc), kGreater);
  EXPECT_EQ(Relations(abc, BasicString("abc")), kEqual);
  EXPECT_EQ(Relations("abc", abc), kEqual);
  // Bytes compare unsigned, so 0xE9 sorts after z, and a prefix sorts before its longer text.
  EXPECT_EQ(Relations("\xE9", "z"), kGreater);
  EXPECT_EQ(Relations(BasicString("\xE9"), BasicString("z")), kGreater);
  EXPECT_EQ(Relations(BasicString("ab"), "abc"), kLess);
  // Empty strings, shared buffer or not, are the empty text.
  EXPECT_EQ(Relations(BasicString(), ""), kEqual);
  EXPECT_EQ(Relations(BasicString(), BasicString("")), kEqual);
  // A default string, an empty one and a null pointer all equal the empty text.
  EXPECT_EQ(Relations(static_cast<const char*>(nullptr), BasicString()), kEqual);
}

TEST(StringOperators, StringEqualityComparesLengthsFirst) {
  // A raw write makes the length disagree with the NUL: two strings of
  // different lengths are unequal even when their texts read the same.
  BasicString raw;
  // The bytes are written straight into the buffer; UpdateLength then counts them, giving length
  // 1, so the string equals a.
  raw.GetBuffer(0)[0] = 'a';
  raw.GetBuffer(0)[1] = '\0';
  raw.UpdateLength();
  BasicString shorter("a");
  EXPECT_EQ(IsEqual(raw, shorter), 1.0);
  raw.SetCharAt(0, 0);  // text "" but length 1
  // The NUL written at 0 leaves the length at 1, so against the empty string the lengths differ,
  // while against a const char* only the bytes count.
  EXPECT_EQ(IsEqual(raw, BasicString()), 0.0);
  EXPECT_EQ(IsEqual(raw, ""), 1.0);  // text against text: bytes only
}

TEST(StringOperators, TextsCompareWithNumbersByValue) {
  EXPECT_EQ(Relations("10", int32_t{9}), kGreater);
  EXPECT_EQ(Relations(int32_t{9}, "10"), kLess);
  // The text is read for its leading number: 12abc reads 12, leading blanks are skipped, and text
  // without a number reads as 0.
  EXPECT_EQ(Relations(BasicString("12abc"), 12.0), kEqual);
  EXPECT_EQ(Relations(12.0f, BasicString("12abc")), kEqual);
  EXPECT_EQ(Relations(BasicString(" 3.5"), int32_t{3}), kGreater);
  EXPECT_EQ(Relations("abc", 1.0f), kLess);
  for (const char* zero : {"", "abc", "0.0", " 0"}) {
    EXPECT_EQ(Relations(BasicString(zero), int32_t{0}), kEqual) << zero;
    EXPECT_EQ(Relations(0.0, zero), kEqual) << zero;
  }
  EXPECT_EQ(Relations(BasicString(), 0.0), kEqual);
  const double nan = std::nan("");
  EXPECT_EQ(Relations(BasicString("1"), nan), kNotANumber);
  EXPECT_EQ(Relations(nan, "1"), kNotANumber);
  EXPECT_EQ(Relations(std::nanf(""), BasicString()), kNotANumber);
  // 1e400 overflows to infinity, which is greater than 1e308.
  EXPECT_EQ(Relations("1e400", 1e308), kGreater);  // the text reads as infinity
}

}  // namespace
