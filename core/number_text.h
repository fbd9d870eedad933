#pragma once
// The text a BASIC number becomes: 10 significant digits.

#include <cstddef>
#include <cstdint>

// Smallest buffer the writers below need.
inline constexpr size_t kNumberTextSize = 64;

// Writes the number text of value into out (at least kNumberTextSize bytes)
// and returns out. The desktop and handheld programs differ in the digits;
// the build chooses which rules apply.
char* WriteNumberText(double value, char* out);

// The desktop rules, whatever the build: fixed form for exponents -1..9,
// else one digit, a point, up to nine digits and a three-digit exponent.
char* WriteDesktopNumberText(double value, char* out);

// The handheld program's digits: "%-#.*g" at the given precision, then a
// "0" before a leading point dropped, trailing zeros dropped when there is
// no exponent (never the first two characters), and a point before the
// exponent or at the end dropped. out holds at least kNumberTextSize bytes;
// a longer text is cut there.
char* NumberToText(double value, int32_t precision, char* out);

// Decimal text to number as the C library's atof reads it, independent of
// the locale: leading white space, sign, digits, fraction, exponent; no
// hexadecimal, infinity or NaN forms. 0 when no number leads the text.
double ReadNumberText(const char* text);
