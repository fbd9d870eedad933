#include "core/number_text.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

namespace {

// Decimal exponent of the value as written, before any rounding to ten
// digits. Eighteen significant digits cannot round a double up to the next
// power of ten, so the exponent read back is exact.
int DecimalExponent(double magnitude) {
  if (magnitude == 0.0) return -1;
  char text[40];
  std::snprintf(text, sizeof text, "%.17e", magnitude);
  const char* e = std::strchr(text, 'e');
  return e ? std::atoi(e + 1) : 0;
}

void StripTrailingZeros(char* text) {
  const char* point = std::strchr(text, '.');
  if (!point) return;
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == '0') text[--n] = '\0';
}

void WriteExponentForm(double value, char* out) {
  char text[40];
  std::snprintf(text, sizeof text, "%.9e", value);
  char* e = std::strchr(text, 'e');
  const int exponent = std::atoi(e + 1);
  *e = '\0';
  StripTrailingZeros(text);  // keeps the point: "1."
  std::snprintf(out, kNumberTextSize, "%se%c%03d", text, exponent < 0 ? '-' : '+',
                exponent < 0 ? -exponent : exponent);
}

void WriteFixedForm(double value, int exponent, char* out) {
  const int decimals = 9 - exponent;
  std::snprintf(out, kNumberTextSize, "%.*f", decimals, value);
  if (decimals > 0) StripTrailingZeros(out);
}

void ApplyFixUps(char* text) {
  if (std::strcmp(text, ".0") == 0) {
    std::strcpy(text, "0");
    return;
  }
  const size_t n = std::strlen(text);
  if (n > 0 && text[n - 1] == '.') text[n - 1] = '\0';
}

bool WriteNonFinite(double value, char* out) {
  if (std::isnan(value)) {
    std::strcpy(out, "nan");
    return true;
  }
  if (std::isinf(value)) {
    std::strcpy(out, value < 0 ? "-inf" : "inf");
    return true;
  }
  return false;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

locale_t ClassicLocale() {
  static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return classic;
}

}  // namespace

char* WriteDesktopNumberText(double value, char* out) {
  if (WriteNonFinite(value, out)) return out;
  if (value == 0.0) value = 0.0;  // no "-0"
  const int exponent = DecimalExponent(std::fabs(value));
  if (exponent < -1 || exponent > 9) {
    WriteExponentForm(value, out);
  } else {
    WriteFixedForm(value, exponent, out);
  }
  ApplyFixUps(out);
  return out;
}

char* NumberToText(double value, int32_t precision, char* out) {
  // Negative zero is written as zero: its digits would all be cut away,
  // leaving "-".
  if (value == 0.0) value = 0.0;
  std::snprintf(out, kNumberTextSize, "%-#.*g", static_cast<int>(precision), value);
  char* digits = out[0] == '-' ? out + 1 : out;
  if (digits[0] == '0' && digits[1] == '.') std::memmove(digits, digits + 1, std::strlen(digits));
  char* e = std::strchr(out, 'e');
  if (e) {
    if (e > out && e[-1] == '.') std::memmove(e - 1, e, std::strlen(e) + 1);
    return out;
  }
  size_t n = std::strlen(out);
  while (n > 2 && out[n - 1] == '0') out[--n] = '\0';
  if (n > 0 && out[n - 1] == '.') out[n - 1] = '\0';
  return out;
}

#ifdef QUORRAL_HANDHELD
char* WriteNumberText(double value, char* out) {
  NumberToText(value, 10, out);
  ApplyFixUps(out);
  return out;
}
#else
char* WriteNumberText(double value, char* out) { return WriteDesktopNumberText(value, out); }
#endif

double ReadNumberText(const char* text) {
  if (!text) return 0.0;
  const char* p = text;
  while (IsSpace(*p)) ++p;
  const char* start = p;
  if (*p == '+' || *p == '-') ++p;
  int digits = 0;
  while (IsDigit(*p)) ++p, ++digits;
  if (*p == '.') {
    ++p;
    while (IsDigit(*p)) ++p, ++digits;
  }
  if (digits == 0) return 0.0;
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (IsDigit(*q)) {
      while (IsDigit(*q)) ++q;
      p = q;
    }
  }
  // Only the validated decimal span reaches the converter, so it can take
  // no other form; the C locale fixes the decimal point.
  const std::string number(start, p);
  return strtod_l(number.c_str(), nullptr, ClassicLocale());
}
