/*
 * Checks the text commands on BasicString: lengths and character codes, case changes, search,
 * cutting, replacing, number formatting and splitting into a StringArray, plus the byte-set scans
 * and the hex writer. Most tests run a table of cases, each printing its inputs when it fails.
 */
#include "core/string_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

TEST(StringCommands, LengthsAndCodes) {
  EXPECT_EQ(TEXTLENGTH(BasicString()), 0.0);
  EXPECT_EQ(TEXTLENGTH(BasicString("abc")), 3.0);
  // A number's text length counts its printed form: 0.5 is three bytes and 1e20 prints as seven.
  EXPECT_EQ(NUMBERTEXTLENGTH(0.5), 3.0);
  EXPECT_EQ(NUMBERTEXTLENGTH(1e20), 7.0);
  EXPECT_EQ(CHARCODE(BasicString("")), 0.0);
  // Only the first byte counts, read unsigned, so 0xE9 gives 233; the empty text gives 0.
  EXPECT_EQ(CHARCODE(BasicString("\xE9xyz")), 233.0);
  EXPECT_EQ(CHARCODE(BasicString("A")), 65.0);
}

TEST(StringCommands, CharFromCodeTakesTheLowByteOf16Bits) {
  struct {
    double code;
    const char* text;
  } cases[] = {{65, "A"},      {321, "A"},     {0, ""},      {256, ""},      {65.9, "A"},
               {-1, "\xFF"},   {40000, ""},    {32767, "\xFF"}, {-32768, ""}, {-32769, ""},
               {std::nan(""), ""}, {1e12, ""}};
  // The code is cut to a whole number (65.9 gives 65) and its low byte taken, so 321 also gives A;
  // a low byte of zero, codes outside the 16-bit range such as 40000 and −32769, NaN and 1e12 give
  // the empty text, while −1 and 32767 give byte 0xFF.
  for (const auto& c : cases) EXPECT_STREQ(CHARFROMCODE(c.code).GetText(), c.text) << c.code;
}

TEST(StringCommands, CaseChangesTouchOnlyAsciiLetters) {
  EXPECT_STREQ(UPPERTEXT(BasicString("abc-xyz")).GetText(), "ABC-XYZ");
  EXPECT_STREQ(LOWERTEXT(BasicString("ABC-XYZ@[`{")).GetText(), "abc-xyz@[`{");
  EXPECT_STREQ(UPPERTEXT(BasicString("\xE9\xFF" "a`{")).GetText(), "\xE9\xFF" "A`{");
  EXPECT_STREQ(UPPERTEXT(BasicString()).GetText(), "");
  const BasicString original("mixed Case");
  EXPECT_STREQ(LOWERTEXT(original).GetText(), "mixed case");
  // LOWERTEXT returns a new string and leaves its argument as it was.
  EXPECT_STREQ(original.GetText(), "mixed Case");
}

TEST(StringCommands, FindTextInEveryPairing) {
  const BasicString abc("abc");
  EXPECT_EQ(FINDTEXT(abc, BasicString("")), 0.0);
  // The answer is the zero-based position of the first match, −1 when there is none; an empty find
  // matches at 0, even in an empty text.
  EXPECT_EQ(FINDTEXT(abc, "c"), 2.0);
  EXPECT_EQ(FINDTEXT("abc", BasicString("abcd")), -1.0);
  EXPECT_EQ(FINDTEXT("abcbc", "bc"), 1.0);
  EXPECT_EQ(FINDTEXT("", ""), 0.0);
  EXPECT_EQ(FINDTEXT(BasicString(), "a"), -1.0);
  EXPECT_EQ(FINDTEXT("x\xE9y", "\xE9"), 1.0);
}

TEST(StringCommands, SubTextClampsToTheText) {
  const BasicString text("abcdef");
  struct {
    double start;
    double count;
    const char* part;
  } cases[] = {{0, 3, "abc"},  {4, 10, "ef"},  {6, 1, ""},      {7, 1, ""},
               {-1, 3, ""},    {2, 0, ""},     {2, 100, "cdef"}, {0, 6, "abcdef"},
               {0, 1e12, "abcdef"}, {1.7, 2.9, "bc"}, {2, -1, ""}, {std::nan(""), 2, ""},
               {1, std::nan(""), ""}, {-1e12, 1e12, ""}, {5, 1, "f"}};
  for (const auto& c : cases) {
    // Start and count are cut to whole numbers, so (1.7, 2.9) reads as (1, 2) and gives bc; a
    // count past the end is clipped, while a negative start or count, NaN, or a start at or past
    // the end gives the empty text.
    EXPECT_STREQ(SUBTEXT(text, c.start, c.count).GetText(), c.part) << c.start << " " << c.count;
  }
}

TEST(StringCommands, ReplaceTextGoesOnBehindEachReplacement) {
  struct {
    const char* text;
    const char* find;
    const char* replacement;
    const char* result;
  } cases[] = {{"a-b-c", "-", "+", "a+b+c"},   {"a-b-c", "-", "--", "a--b--c"},
               {"a-b-c", "x", "y", "a-b-c"},   {"abb", "ab", "a", "ab"},
               {"aa", "a", "aa", "aaaa"},      {"xabcbc", "abc", "", "xbc"},
               {"aaa", "aa", "b", "ba"},       {"", "a", "b", ""},
               {"abc", "abc", "xyz", "xyz"},   {"abab", "ab", "ba", "baba"}};
  for (const auto& c : cases) {
    // The search resumes after each inserted replacement, so aa with a → aa gives aaaa without
    // looping, and abb with ab → a gives ab; matches never overlap, so aaa with aa → b gives ba.
    EXPECT_STREQ(REPLACETEXT(BasicString(c.text), BasicString(c.find), BasicString(c.replacement))
                     .GetText(),
                 c.result)
        << c.text << " " << c.find << " " << c.replacement;
  }
}

TEST(StringCommands, ReplaceTextWithAnEmptyFindReturnsTheText) {
  EXPECT_STREQ(REPLACETEXT(BasicString("abc"), BasicString(""), BasicString("x")).GetText(), "abc");
  EXPECT_STREQ(REPLACETEXT(BasicString(), BasicString(), BasicString()).GetText(), "");
}

TEST(StringCommands, ReplaceTextAcrossGrowth) {
  const std::string text(600, '.');
  const BasicString result = REPLACETEXT(BasicString(text.c_str()), BasicString("."),
                                         BasicString("<>"));
  // Six hundred one-byte matches each become two bytes, growing the result well past its first
  // buffer to 1200.
  EXPECT_EQ(result.Length(), 1200u);
  EXPECT_EQ(std::string(result.GetText(), 4), "<><>");
}

TEST(StringCommands, FormatNumberBuildsAPrintfField) {
  struct {
    double width;
    double decimals;
    double value;
    const char* text;
  } cases[] = {{8, 2, 3.14159, "    3.14"}, {-8, 2, 3.14159, "3.14    "}, {0, 3, 3.14159, "3.142"},
               {1, 0, -2.5, "-2"},         {5.9, 1.9, 1.24, "  1.2"},  {0, -2, 3.7, "4"},
               {0, 2, std::nan(""), "nan"}};
  for (const auto& c : cases) {
    // A negative width left-aligns; width and decimals are cut to whole numbers, negative decimals
    // act as none, and −2.5 at no decimals prints as −2.
    EXPECT_STREQ(FORMATNUMBER(c.width, c.decimals, c.value).GetText(), c.text)
        << c.width << " " << c.decimals << " " << c.value;
  }
}

TEST(StringCommands, FormatNumberSizesLongTexts) {
  // Far beyond the 511 bytes of the first buffer.
  const BasicString wide = FORMATNUMBER(2000, 2, 1.5);
  EXPECT_EQ(wide.Length(), 2000u);
  EXPECT_EQ(std::string(wide.GetText()).substr(1996), "1.50");
  const BasicString precise = FORMATNUMBER(0, 1000, 0.5);
  EXPECT_EQ(precise.Length(), 1002u);
  // 1e300 prints as 301 digits starting with 1, padded on the right to 700.
  const BasicString huge = FORMATNUMBER(-700, 0, 1e300);
  EXPECT_EQ(huge.Length(), 700u);
  EXPECT_EQ(huge.GetText()[0], '1');
  EXPECT_EQ(FORMATNUMBER(3, 2, 1.0).Capacity(), 512u);
  // Absurd fields are capped at 2^20 instead of asking for gigabytes.
  EXPECT_EQ(FORMATNUMBER(std::nan(""), 0, 1).Length(), 1u << 20);
  // 1e9 decimals meet the same cap, plus the two bytes 0. before the digits, and so does a width
  // of 3e9.
  EXPECT_EQ(FORMATNUMBER(1, 1e9, 0.5).Length(), (1u << 20) + 2);
  EXPECT_EQ(FORMATNUMBER(3e9, 0, 1).Length(), 1u << 20);
}

std::vector<std::string> Split(const char* text, const char* delimiters, double* count) {
  StringArray fields;
  *count = SPLITTEXT(BasicString(text), fields, BasicString(delimiters));
  // Runs SPLITTEXT, checks that the count it returns matches the first size of the array it
  // filled, then copies the fields out in order.
  EXPECT_EQ(fields.size[0], static_cast<int32_t>(*count));
  std::vector<std::string> out;
  for (int32_t i = 0; i < fields.size[0]; ++i) out.emplace_back(fields.At(i).GetText());
  return out;
}

TEST(StringCommands, SplitTextFields) {
  using Fields = std::vector<std::string>;
  struct {
    const char* text;
    const char* delimiters;
    Fields fields;
  } cases[] = {{"a,b,c", ",", {"a", "b", "c"}}, {"a,,b", ",", {"a", "b"}},
               {",a", ",", {"a"}},              {"a,", ",", {"a"}},
               {"a,,", ",", {"a", ""}},         {"a,,,", ",", {"a", "", ""}},
               {",,,", ",", {"", "", ""}},      {"", ",", {}},
               {"x y;z", " ;", {"x", "y", "z"}}, {"a,b", "", {"a,b"}},
               {"", "", {}},                    {"one", ",", {"one"}}};
  for (const auto& c : cases) {
    double count = -1;
    // Runs of delimiters between fields give no empty field and ,a gives only a, yet each trailing
    // delimiter after the first adds an empty field, so a,,, gives a and two empties and ,,, gives
    // three; no delimiters leave the text whole, and empty text gives no field.
    EXPECT_EQ(Split(c.text, c.delimiters, &count), c.fields) << c.text;
    EXPECT_EQ(count, static_cast<double>(c.fields.size())) << c.text;
  }
}

TEST(StringCommands, SplitTextRedimensionsTheArray) {
  StringArray fields;
  fields.Dimension(3, 3);
  fields.At(2, 2).Assign("old");
  // The 3 × 3 array is redimensioned to one dimension holding only the new fields.
  EXPECT_EQ(SPLITTEXT(BasicString("p q"), fields, BasicString(" ")), 2.0);
  EXPECT_EQ(fields.dimensionCount, 1);
  EXPECT_STREQ(fields.At(0).GetText(), "p");
  EXPECT_STREQ(fields.At(1).GetText(), "q");
  // More fields than one block of 64.
  std::string many;
  for (int i = 0; i < 200; ++i) many += std::to_string(i) + ",";
  // Two hundred fields, the trailing comma adding none, need the 256-element block.
  EXPECT_EQ(SPLITTEXT(BasicString(many.c_str()), fields, BasicString(",")), 200.0);
  EXPECT_STREQ(fields.At(199).GetText(), "199");
  EXPECT_EQ(fields.capacity, 256);
}

TEST(StringCommands, ScansForBytesOfASet) {
  EXPECT_EQ(FindFirstOf("abc,d", ",;"), 3);
  EXPECT_EQ(FindFirstOf("abc", ",;"), -1);
  EXPECT_EQ(FindFirstOf("", ","), -1);
  EXPECT_EQ(FindFirstOf("abc", ""), -1);
  EXPECT_EQ(FindFirstNotOf(",;,x", ",;"), 3);
  EXPECT_EQ(FindFirstNotOf(",;,", ",;"), -1);
  EXPECT_EQ(FindFirstNotOf("", ","), -1);
  // Both scans answer the index of the first byte in, or not in, the set, and −1 when there is
  // none; an empty set matches nothing, so the not-of scan stops at 0.
  EXPECT_EQ(FindFirstNotOf("abc", ""), 0);
}

TEST(StringCommands, BytesToHexTextWritesHighHalfFirst) {
  const uint8_t bytes[] = {0x00, 0x1F, 0xA0, 0xFF};
  // Each byte becomes two upper-case hex digits, high half first; a count of zero or below gives
  // the empty text.
  EXPECT_STREQ(BytesToHexText(bytes, 4).GetText(), "001FA0FF");
  EXPECT_STREQ(BytesToHexText(bytes, 1).GetText(), "00");
  EXPECT_STREQ(BytesToHexText(bytes, 0).GetText(), "");
  EXPECT_STREQ(BytesToHexText(bytes, -3).GetText(), "");
  const std::vector<uint8_t> block(300, 0xAB);
  const BasicString text = BytesToHexText(block.data(), 300);
  EXPECT_EQ(text.Length(), 600u);
  // Six hundred digits outgrow the first 512-byte buffer, so capacity reaches 1024.
  EXPECT_EQ(text.Capacity(), 1024u);
}

}  // namespace
