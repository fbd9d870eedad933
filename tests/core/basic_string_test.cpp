/*
 * Tests BasicString, a text buffer whose default state points at one shared empty buffer and whose
 * other constructions allocate 512 bytes. Growth rounds the needed bytes, text plus NUL, up to the
 * next multiple of 512, and the capacity never shrinks on a shorter assign. Numbers turn into text
 * in a fixed format, and appends or assigns taken from the string's own text stay correct when the
 * buffer moves. Reads and writes by index stay within the text, and trimming drops trailing
 * control bytes only.
 */
#include "core/basic_string.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>

namespace {

TEST(BasicString, DefaultStringSharesTheEmptyBuffer) {
  BasicString a;
  BasicString b;
  EXPECT_TRUE(a.UsesSharedEmpty());
  EXPECT_STREQ(a.GetText(), "");
  EXPECT_EQ(a.Length(), 0u);
  EXPECT_EQ(a.Capacity(), 0u);
  // Both defaults give the same pointer: one shared empty buffer.
  EXPECT_EQ(a.GetText(), b.GetText());
  // Writes never reach the shared buffer.
  a.SetCharAt(0, 'x');
  a.TruncateAt(0);
  a.TrimTrailingControl();
  EXPECT_TRUE(a.UsesSharedEmpty());
  EXPECT_STREQ(b.GetText(), "");
}

TEST(BasicString, EveryOtherConstructionHoldsAHeapBuffer) {
  const BasicString none;
  const BasicString fromEmptyText("");
  const BasicString fromNull(static_cast<const char*>(nullptr));
  const BasicString copyOfEmpty(none);
  const BasicString fromInt(7);
  const BasicString fromDouble(0.5);
  for (const BasicString* s : {&fromEmptyText, &fromNull, &copyOfEmpty, &fromInt, &fromDouble}) {
    EXPECT_FALSE(s->UsesSharedEmpty());
    // A null or empty text, a copy of a default string and each number all get a 512-byte buffer.
    EXPECT_EQ(s->Capacity(), 512u);
  }
  EXPECT_STREQ(fromNull.GetText(), "");
  EXPECT_EQ(fromNull.Length(), 0u);
}

TEST(BasicString, EmptyTextOfAHeapBufferIsTheStaticEmptyText) {
  BasicString s;
  s.Assign("");
  EXPECT_EQ(s.Capacity(), 512u);
  EXPECT_STREQ(s.GetText(), "");
  // An empty text reads as a static "", not as the buffer, though the buffer of 512 bytes is held.
  EXPECT_NE(s.GetText(), s.GetBuffer(0));
}

TEST(BasicString, ReserveRoundsUpToTheNextStepOf512) {
  struct {
    uint32_t before;  // reserved first; 0 for a new string
    uint32_t n;
    uint32_t capacity;
  } cases[] = {{0, 0, 512}, {0, 511, 512}, {0, 512, 1024}, {0, 1000, 1024},
               {1024, 100, 1024}, {1024, 1023, 1024}, {1024, 1024, 1536}};
  for (const auto& c : cases) {
    BasicString s;
    // Reserving before - 1 gives a capacity of exactly before, e.g. 1023 gives 1024; reserving
    // 1024 then needs 1025 bytes and grows by one step to 1536.
    if (c.before > 0) s.Reserve(c.before - 1);
    s.Reserve(c.n);
    EXPECT_EQ(s.Capacity(), c.capacity) << c.before << " then " << c.n;
  }
}

TEST(BasicString, GrowthKeepsTheTextAndNeverShrinks) {
  const std::string text(511, 'x');
  BasicString s(text.c_str());
  EXPECT_EQ(s.Capacity(), 512u);
  // 511 characters and the NUL fill 512 bytes; one more character needs 513, hence 1024.
  s.Append("y");
  EXPECT_EQ(s.Capacity(), 1024u);
  EXPECT_EQ(s.Length(), 512u);
  EXPECT_EQ(std::string(s.GetText()), text + "y");

  s.Assign("short");
  EXPECT_EQ(s.Capacity(), 1024u);
  s.Assign("");
  EXPECT_EQ(s.Capacity(), 1024u);
  EXPECT_EQ(s.Length(), 0u);
}

TEST(BasicString, AppendsOfItsOwnTextSurviveGrowth) {
  const std::string text(300, 'a');
  BasicString s((text + "bcd").c_str());
  // 303 + 303 = 606 characters plus the NUL need 607 bytes, rounded to 1024.
  s.Append(s);  // 606 bytes: the buffer moves while its own text is read
  EXPECT_EQ(s.Capacity(), 1024u);
  EXPECT_EQ(std::string(s.GetText()), text + "bcd" + text + "bcd");

  const std::string longer(500, 'a');
  BasicString t((longer + "xyz").c_str());
  // From offset 490 of the 503-character text the tail is 10 'a's and "xyz", so 516 characters
  // result.
  t.Append(t.GetText() + 490);  // a tail of its own text, again across growth
  EXPECT_EQ(t.Capacity(), 1024u);
  EXPECT_EQ(std::string(t.GetText()), longer + "xyz" + std::string(10, 'a') + "xyz");

  BasicString u("hello world");
  u.Assign(u.GetText() + 6);
  EXPECT_STREQ(u.GetText(), "world");
  u.Assign(u);
  EXPECT_STREQ(u.GetText(), "world");
}

TEST(BasicString, AssignExactTakesTheTextLengthPlusOne) {
  BasicString s("something longer");
  // AssignExact takes length + 1 bytes: 4 for "abc", 5 for "cdef", 1 for nullptr.
  s.AssignExact("abc");
  EXPECT_EQ(s.Capacity(), 4u);
  EXPECT_STREQ(s.GetText(), "abc");
  const char* buffer = s.GetText();
  s.Reserve(3);
  EXPECT_EQ(s.GetText(), buffer);
  s.Append("d");  // needs room for 4 bytes and the NUL
  // Once the exact buffer is outgrown, the need of 5 bytes rounds to 512, not to a step above 4.
  EXPECT_EQ(s.Capacity(), 512u);
  EXPECT_STREQ(s.GetText(), "abcd");

  BasicString t("abcdef");
  t.AssignExact(t.GetText() + 2);  // its own text
  EXPECT_STREQ(t.GetText(), "cdef");
  EXPECT_EQ(t.Capacity(), 5u);
  t.AssignExact(nullptr);
  EXPECT_EQ(t.Capacity(), 1u);
  EXPECT_STREQ(t.GetText(), "");
}

TEST(BasicString, NumbersBecomeTheirText) {
  struct {
    BasicString text;
    const char* expected;
  } cases[] = {{BasicString(0.0), "0"},
               {BasicString(1.0), "1"},
               {BasicString(100.0), "100"},
               {BasicString(0.5), "0.5"},
               {BasicString(-0.25), "-0.25"},
               {BasicString(1.0 / 3), "0.3333333333"},
               {BasicString(1e20), "1.e+020"},
               {BasicString(0.05), "5.e-002"},
               {BasicString(1234567890.0), "1234567890"},
               {BasicString(0.1f), "0.1000000015"},
               {BasicString(int32_t{0}), "0"},
               {BasicString(int32_t{-2147483647 - 1}), "-2147483648"},
               {BasicString(int32_t{42}), "42"}};
  for (const auto& c : cases) {
    // Doubles show up to ten decimals with trailing zeros dropped; 1e20 and 0.05 come out in
    // exponent form with three exponent digits, and 0.1f shows the float's own error once widened.
    EXPECT_STREQ(c.text.GetText(), c.expected);
    EXPECT_EQ(c.text.Capacity(), 512u);
  }
  BasicString s("x=");
  // Each Append returns the string, so calls chain: 0.5, -3 and 2.5 give "x=0.5-32.5".
  s.Append(0.5).Append(int32_t{-3}).Append(2.5f);
  EXPECT_STREQ(s.GetText(), "x=0.5-32.5");
  s.Assign(1e20);
  EXPECT_STREQ(s.GetText(), "1.e+020");
  s.Assign(int32_t{12});
  EXPECT_STREQ(s.GetText(), "12");
}

TEST(BasicString, TrimTrailingControlRemovesControlBytesOnly) {
  struct {
    const char* text;
    const char* trimmed;
  } cases[] = {{"abc\r\n", "abc"},         {"caf\xC3\xA9", "caf\xC3\xA9"},  // UTF-8 stays
               {"caf\xC3\xA9\r\n", "caf\xC3\xA9"}, {"\r\n\t\x01", ""},
               {"", ""},                   {"a b ", "a b "},
               {"x\x1F\x80\xFF", "x\x1F\x80\xFF"}, {"x\x7F\x1F", "x\x7F"}};
  for (const auto& c : cases) {
    BasicString s(c.text);
    s.TrimTrailingControl();
    EXPECT_STREQ(s.GetText(), c.trimmed);
    EXPECT_EQ(s.Length(), std::string(c.trimmed).size());
  }
}

TEST(BasicString, BytesReadSignedAndWritesStayInsideTheText) {
  BasicString empty("");
  EXPECT_EQ(empty.CharAt(0), 0);
  BasicString s("a\xC8z");
  // Bytes read as signed chars: 0xC8 gives -56.
  EXPECT_EQ(s.CharAt(1), -56);
  EXPECT_EQ(s.CharAt(3), 0);  // the NUL position and beyond read 0
  // 0x141 keeps its low byte 0x41, 'A'.
  s.SetCharAt(2, 0x141);      // low 8 bits
  EXPECT_STREQ(s.GetText(), "a\xC8" "A");
  // Index 3 is the NUL; the write is ignored and the length stays 3.
  s.SetCharAt(3, 'q');
  EXPECT_EQ(s.Length(), 3u);
  s.TruncateAt(1);
  EXPECT_STREQ(s.GetText(), "a");
  EXPECT_EQ(s.Length(), 1u);
  s.TruncateAt(5);  // beyond the text: ignored
  EXPECT_EQ(s.Length(), 1u);
}

TEST(BasicString, RawWritesAndUpdateLength) {
  BasicString s;
  char* raw = s.GetBuffer(10);
  std::snprintf(raw, 11, "%s", "0123456789");
  s.UpdateLength();
  EXPECT_EQ(s.Length(), 10u);

  // A raw write that leaves no NUL: the whole capacity counts as text.
  raw = s.GetBuffer(0);
  // Every byte of the 512 is filled, no NUL among them.
  for (uint32_t i = 0; i < s.Capacity(); ++i) raw[i] = 'r';
  s.UpdateLength();
  EXPECT_EQ(s.Length(), 512u);
  // Index 512 lies outside the 512-byte buffer, so nothing is written.
  s.TruncateAt(512);  // no NUL can be written past the buffer
  EXPECT_EQ(s.Length(), 512u);
  s.Append("!");
  EXPECT_EQ(s.Capacity(), 1024u);
  EXPECT_EQ(std::string(s.GetText()), std::string(512, 'r') + "!");
}

TEST(BasicString, ReadsAndComparesAsNumbersAndBytes) {
  // ToNumber reads the leading number, skipping leading spaces and stopping at the first byte that
  // does not fit: "12abc" is 12, " -3.5e1x" is -35, empty is 0.
  EXPECT_EQ(BasicString("12abc").ToNumber(), 12.0);
  EXPECT_EQ(BasicString(" -3.5e1x").ToNumber(), -35.0);
  EXPECT_EQ(BasicString().ToNumber(), 0.0);
  EXPECT_LT(BasicString("abc").CompareText("abd"), 0);
  // Bytes compare unsigned, so 0xE9 sorts after 'z'; a null text equals an empty one.
  EXPECT_GT(BasicString("\xE9").CompareText("z"), 0);
  EXPECT_EQ(BasicString().CompareText(nullptr), 0);
  // CompareNumber gives -1, 0 or 1 for the text's value against the number; "abc" reads as 0, and
  // NaN compares as 0.
  EXPECT_EQ(BasicString("10").CompareNumber(9), 1);
  EXPECT_EQ(BasicString("abc").CompareNumber(1), -1);
  EXPECT_EQ(BasicString("5").CompareNumber(5), 0);
  EXPECT_EQ(BasicString("5").CompareNumber(std::nan("")), 0);
}

TEST(BasicString, CopiesOwnTheirBuffersAndMovesLeaveTheEmptyBuffer) {
  BasicString a("text");
  BasicString b(a);
  b.SetCharAt(0, 'n');
  EXPECT_STREQ(a.GetText(), "text");
  EXPECT_STREQ(b.GetText(), "next");
  BasicString c(std::move(a));
  EXPECT_STREQ(c.GetText(), "text");
  // The moved-from string falls back to the shared empty buffer rather than keeping a pointer to
  // the moved one.
  EXPECT_TRUE(a.UsesSharedEmpty());  // NOLINT: moved-from state is specified
  a = std::move(c);
  EXPECT_STREQ(a.GetText(), "text");
  b = a;
  EXPECT_STREQ(b.GetText(), "text");
}

}  // namespace
