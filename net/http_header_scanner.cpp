#include "net/http_header_scanner.h"

#include <cstring>

#include "core/ascii_case.h"

namespace {

constexpr char kLengthName[] = "content-length";
constexpr uint64_t kLengthLimit = UINT64_C(1) << 53;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

const char* SkipBlanks(const char* p, const char* end) {
  while (p < end && IsBlank(*p)) ++p;
  return p;
}

const char* SkipDigits(const char* p, const char* end) {
  while (p < end && IsDigit(*p)) ++p;
  return p;
}

// "HTTP/" digits "." digits, blanks, a code of three digits, then a blank
// or the line's end; the code's first digit 2.
bool IsSuccessStatus(const char* p, const char* end) {
  if (end - p < 5 || std::memcmp(p, "HTTP/", 5) != 0) return false;
  const char* major = p + 5;
  const char* dot = SkipDigits(major, end);
  if (dot == major || dot == end || *dot != '.') return false;
  const char* minor = dot + 1;
  const char* afterVersion = SkipDigits(minor, end);
  if (afterVersion == minor || afterVersion == end || *afterVersion != ' ') return false;
  const char* code = SkipBlanks(afterVersion, end);
  const char* afterCode = SkipDigits(code, end);
  return afterCode - code == 3 && *code == '2' && (afterCode == end || IsBlank(*afterCode));
}

// The value after "Content-Length" and its colon (blanks allowed before the
// colon), or null for any other line.
const char* LengthValue(const char* p, const char* end) {
  const size_t nameSize = sizeof kLengthName - 1;
  if (static_cast<size_t>(end - p) < nameSize || !EqualIgnoringAsciiCase(p, kLengthName, nameSize)) {
    return nullptr;
  }
  const char* colon = SkipBlanks(p + nameSize, end);
  return colon < end && *colon == ':' ? colon + 1 : nullptr;
}

}  // namespace

uint32_t HttpHeaderScanner::Scan(const uint8_t* bytes, uint32_t count) {
  if (ended_) return 0;
  for (uint32_t i = 0; i < count; ++i) {
    const char c = static_cast<char>(bytes[i]);
    if (c != '\n') {
      if (c != '\r') lineEnds_ = 0;
      if (lineSize_ < kLineKept) {
        line_[lineSize_++] = c;
      } else {
        lineCut_ = true;
      }
      continue;
    }
    if (++lineEnds_ == 2) {
      ended_ = true;
      return i + 1;
    }
    TakeLine();
  }
  return count;
}

void HttpHeaderScanner::TakeLine() {
  const char* end = line_ + lineSize_;
  if (linesTaken_++ == 0) {
    succeeded_ = IsSuccessStatus(line_, end);
  } else if (const char* value = LengthValue(line_, end)) {
    // A length whose line was cut is not known whole.
    if (lineCut_) {
      lengthUnreadable_ = true;
    } else {
      TakeLength(value, end);
    }
  }
  lineSize_ = 0;
  lineCut_ = false;
}

void HttpHeaderScanner::TakeLength(const char* value, const char* end) {
  const char* digits = SkipBlanks(value, end);
  const char* afterDigits = SkipDigits(digits, end);
  uint64_t length = 0;
  bool readable = afterDigits > digits && SkipBlanks(afterDigits, end) == end;
  for (const char* p = digits; readable && p < afterDigits; ++p) {
    length = length * 10 + static_cast<uint64_t>(*p - '0');
    readable = length < kLengthLimit;
  }
  if (!readable || (hasLength_ && length != length_)) {
    lengthUnreadable_ = true;
    return;
  }
  hasLength_ = true;
  length_ = length;
}
