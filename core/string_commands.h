#pragma once
// The commands that measure, search, cut, convert and split text. Text is
// bytes: positions count from 0, a failed search gives -1, case changes
// touch only the 26 ASCII letters.

#include <cstdint>
#include <string_view>

#include "core/basic_string.h"
#include "core/string_array.h"
#include "core/string_operators.h"

double TEXTLENGTH(const BasicString& text);
double NUMBERTEXTLENGTH(double value);

// The first byte, 0..255; 0 for an empty string.
double CHARCODE(const BasicString& text);

// One byte: the low 8 bits of code truncated to 16 bits; "" for a zero
// byte and for codes outside -32768..32767.
BasicString CHARFROMCODE(double code);

BasicString UPPERTEXT(const BasicString& text);
BasicString LOWERTEXT(const BasicString& text);

// Position of needle's first occurrence in haystack; an empty needle is
// found at 0.
double FindText(std::string_view haystack, std::string_view needle);

template <TextKind Haystack, TextKind Needle>
double FINDTEXT(const Haystack& haystack, const Needle& needle) {
  return FindText(TextView(haystack), TextView(needle));
}

// count bytes of text from byte start, cut at the end of the text.
BasicString SUBTEXT(const BasicString& text, double start, double count);

// A copy with every occurrence of find replaced, left to right; the search
// goes on behind each replacement. An empty find changes nothing.
BasicString REPLACETEXT(const BasicString& text, const BasicString& find,
                        const BasicString& replacement);

// The value as printf's "%<width>.<decimals>f" writes it; a negative width
// justifies left, negative decimals count as 0, and both count at most
// 2^20. The text is as long as it needs to be.
BasicString FORMATNUMBER(double width, double decimals, double value);

// Splits text at every byte of delimiters into fields, dimensioned fresh
// into fields; answers the field count.
double SPLITTEXT(const BasicString& text, StringArray& fields, const BasicString& delimiters);

// Position of the first byte of text that is (not) in set; -1 for none.
int32_t FindFirstOf(std::string_view text, std::string_view set);
int32_t FindFirstNotOf(std::string_view text, std::string_view set);

// Two upper-case hexadecimal digits per byte, high half first; "" for a
// count of 0 or less.
BasicString BytesToHexText(const void* bytes, int32_t count);
