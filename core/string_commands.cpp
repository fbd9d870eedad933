/*
 * Implements the BASIC text commands on BasicString bytes: lengths, character codes, case changes,
 * searches, cuts, replacement, number formatting, splitting and hex text. Helpers in the anonymous
 * namespace turn byte views into strings, shift a range of byte values, map a not-found position
 * to -1 and append fields to a growable list. SPLITTEXT gathers its fields in that list first,
 * then dimensions the caller's StringArray to the final count and moves each field in.
 */
#include "core/string_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/basic_number.h"
#include "core/grow_array.h"
#include "core/number_text.h"
#include "core/runtime_error.h"

namespace {

constexpr uint32_t kFormatReserve = 256;
// Widths and decimal counts beyond this ask for texts of megabytes (a NaN
// width reads as -2147483648); they are taken as this much.
constexpr int32_t kFormatFieldLimit = 1 << 20;

BasicString FromBytes(std::string_view bytes) {
  BasicString text;
  text.AppendBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return text;
}

// A copy of text with the bytes in first..last moved by shift.
BasicString ShiftLetters(const BasicString& text, char first, char last, int shift) {
  // The copy is edited through its buffer, so the caller's text stays as it was; 'a' shifted by
  // 'A' - 'a' gives 'A'.
  BasicString result(text);
  char* bytes = result.GetBuffer(result.Length());
  for (uint32_t i = 0; i < result.Length(); ++i) {
    if (bytes[i] >= first && bytes[i] <= last) bytes[i] = static_cast<char>(bytes[i] + shift);
  }
  return result;
}

int32_t PositionOrNone(size_t position) {
  return position == std::string_view::npos ? -1 : static_cast<int32_t>(position);
}

void AddField(GrowArray<BasicString>& list, std::string_view bytes) {
  // The list grows before the write; a failed growth goes to FatalRuntimeError with
  // kErrorOutOfRange rather than writing past the items.
  if (!list.Ensure(list.count + 1)) FatalRuntimeError(kErrorOutOfRange);
  list.items[list.count++].AppendBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

}  // namespace

double TEXTLENGTH(const BasicString& text) { return text.Length(); }

double NUMBERTEXTLENGTH(double value) {
  char text[kNumberTextSize];
  return static_cast<double>(std::strlen(WriteNumberText(value, text)));
}

double CHARCODE(const BasicString& text) {
  // Read through uint8_t, so a byte such as 0xE9 gives 233 rather than a negative value.
  return text.Length() == 0 ? 0.0 : static_cast<uint8_t>(text.GetText()[0]);
}

BasicString CHARFROMCODE(double code) {
  const int32_t value = ToInt32(code);
  if (value < -32768 || value > 32767) return BasicString();
  // Only the low 8 bits are kept: 321 gives 65 ("A") and -1 gives 255.
  const char text[2] = {static_cast<char>(value & 0xFF), '\0'};
  return BasicString(text);  // a zero byte gives ""
}

BasicString UPPERTEXT(const BasicString& text) { return ShiftLetters(text, 'a', 'z', 'A' - 'a'); }

BasicString LOWERTEXT(const BasicString& text) { return ShiftLetters(text, 'A', 'Z', 'a' - 'A'); }

double FindText(std::string_view haystack, std::string_view needle) {
  return PositionOrNone(haystack.find(needle));
}

BasicString SUBTEXT(const BasicString& text, double start, double count) {
  const double length = text.Length();
  // Count is cut at the text's end: for "HELLO", start 3 and count 10 give count 2 and "LO"; start
  // 6 gives count -1 and so "".
  if (std::trunc(start + count) > length) count = length - start;
  // Compared as doubles, so NaN and huge values give "" too.
  if (!(count > 0) || !(start >= 0) || start > length) return BasicString();
  // Past the checks, start lies within the text and count is positive, so substr gets an offset
  // inside the view.
  const uint32_t from = static_cast<uint32_t>(ToInt32(start));
  const uint32_t bytes = static_cast<uint32_t>(ToInt32(count));
  return FromBytes(text.View().substr(from, bytes));
}

BasicString REPLACETEXT(const BasicString& text, const BasicString& find,
                        const BasicString& replacement) {
  const std::string_view source = text.View();
  const std::string_view pattern = find.View();
  const std::string_view insert = replacement.View();
  // An empty find would be found everywhere, forever.
  if (pattern.empty()) return BasicString(text);
  BasicString result(text);
  // Equal lengths let the copy be overwritten in place; matches are found in the untouched source,
  // each search starting past the last match, so "aaa" with "aa" to "bb" gives "bba".
  if (pattern.size() == insert.size()) {
    char* bytes = result.GetBuffer(result.Length());
    for (size_t at = source.find(pattern); at != std::string_view::npos;
         at = source.find(pattern, at + pattern.size())) {
      std::memcpy(bytes + at, insert.data(), insert.size());
    }
    return result;
  }
  // The search goes on behind each replacement, never into it: one pass
  // over the source gives the same text.
  result.TruncateAt(0);
  size_t done = 0;
  for (size_t at = source.find(pattern); at != std::string_view::npos;
       at = source.find(pattern, done)) {
    result.AppendBytes(source.data() + done, static_cast<uint32_t>(at - done));
    result.AppendBytes(insert.data(), static_cast<uint32_t>(insert.size()));
    done = at + pattern.size();
  }
  result.AppendBytes(source.data() + done, static_cast<uint32_t>(source.size() - done));
  return result;
}

BasicString FORMATNUMBER(double width, double decimals, double value) {
  const int32_t field = ToInt32(width);
  const bool left = field < 0;
  // A width below -2^20 is capped before it is negated, so -2147483648 never overflows; -8 gives
  // magnitude 8, justified left.
  const int magnitude = left ? (field < -kFormatFieldLimit ? kFormatFieldLimit : -field)
                             : std::min(field, kFormatFieldLimit);
  const int precision = std::clamp(ToInt32(decimals), 0, kFormatFieldLimit);
  const char* format = left ? "%-*.*f" : "%*.*f";
  BasicString result;
  result.Reserve(kFormatReserve);
  // The text is measured first and the buffer sized to it.
  const int needed = std::snprintf(nullptr, 0, format, magnitude, precision, value);
  // A negative count from snprintf leaves the result empty.
  if (needed < 0) return result;
  char* out = result.GetBuffer(static_cast<uint32_t>(needed));
  // The size passed counts the terminating NUL; UpdateLength then takes the length from the
  // written text.
  std::snprintf(out, static_cast<size_t>(needed) + 1, format, magnitude, precision, value);
  result.UpdateLength();
  return result;
}

double SPLITTEXT(const BasicString& text, StringArray& fields, const BasicString& delimiters) {
  // Dimensioning to 0 first empties the caller's array before fields are gathered.
  fields.Dimension(0, 0, 0, 0);
  GrowArray<BasicString> list(128, 512);
  const std::string_view source = text.View();
  const std::string_view set = delimiters.View();
  size_t position = 0;
  for (;;) {
    // Delimiters before a field are skipped; a run of them at the end is
    // not, so each closes one more (empty) field.
    const int32_t start = FindFirstNotOf(source.substr(position), set);
    if (start >= 0) position += static_cast<size_t>(start);
    const int32_t end = FindFirstOf(source.substr(position), set);
    // With ",", "a,,b" gives "a", skips the second comma and leaves "b" as the tail; "a,," gives
    // "a" and "". Empty delimiters make the whole text one field; empty text gives 0 fields.
    if (end < 0) break;
    AddField(list, source.substr(position, static_cast<size_t>(end)));
    position += static_cast<size_t>(end) + 1;
  }
  if (position < source.size()) AddField(list, source.substr(position));
  const int32_t count = list.count;
  fields.Dimension(count, 0, 0, 0);
  // Each field is moved out of the list before Release frees its items.
  for (int32_t i = 0; i < count; ++i) fields.At(i, 0, 0, 0) = std::move(list.items[i]);
  list.Release();
  return count;
}

int32_t FindFirstOf(std::string_view text, std::string_view set) {
  return PositionOrNone(text.find_first_of(set));
}

int32_t FindFirstNotOf(std::string_view text, std::string_view set) {
  return PositionOrNone(text.find_first_not_of(set));
}

BasicString BytesToHexText(const void* bytes, int32_t count) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  BasicString text;
  if (count <= 0) return text;
  const auto* in = static_cast<const uint8_t*>(bytes);
  const uint32_t length = static_cast<uint32_t>(count) * 2u;
  char* out = text.GetBuffer(length);
  for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
    // High half first: byte 0x3C writes '3' then 'C'.
    out[2 * i] = kDigits[in[i] >> 4];
    out[2 * i + 1] = kDigits[in[i] & 0x0F];
  }
  out[length] = '\0';
  text.UpdateLength();
  return text;
}
