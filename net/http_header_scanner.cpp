#include "net/http_header_scanner.h"

#include <cstring>

#include "core/ascii_case.h"

namespace {

constexpr char kLengthName[] = "content-length";
constexpr char kCodingName[] = "transfer-encoding";
constexpr char kChunked[] = "chunked";
constexpr uint64_t kLengthLimit = UINT64_C(1) << 53;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

const char* SkipBlanks(const char* p, const char* end) {
  while (p < end && IsBlank(*p)) ++p;
  return p;
}

const char* SkipBlanksBack(const char* begin, const char* p) {
  while (p > begin && IsBlank(p[-1])) --p;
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

// The value after the field's name and its colon (blanks allowed before
// the colon), or null for a line of another field.
template <size_t kNameSize>
const char* FieldValue(const char* p, const char* end, const char (&name)[kNameSize]) {
  const size_t nameSize = kNameSize - 1;
  if (static_cast<size_t>(end - p) < nameSize || !EqualIgnoringAsciiCase(p, name, nameSize)) {
    return nullptr;
  }
  const char* colon = SkipBlanks(p + nameSize, end);
  return colon < end && *colon == ':' ? colon + 1 : nullptr;
}

}  // namespace

uint32_t HttpHeaderScanner::Scan(const uint8_t* bytes, uint32_t count) {
  if (ended_ || tooLong_) return 0;
  for (uint32_t i = 0; i < count; ++i) {
    const char c = static_cast<char>(bytes[i]);
    if (c != '\n') {
      if (c != '\r') lineEnds_ = 0;
      if (lineSize_ < kLineKept) {
        line_[lineSize_++] = c;
      } else if (c != '\r') {
        // A carriage return past the kept bytes reads as a blank: it cuts
        // nothing.
        lineCut_ = true;
      }
    } else if (++lineEnds_ == 2) {
      ended_ = true;
      return i + 1;
    } else {
      TakeLine();
    }
    // The bound's last byte did not end the header.
    if (++size_ == kHttpHeaderLimit) {
      tooLong_ = true;
      return count;
    }
  }
  return count;
}

HttpCoding HttpHeaderScanner::Coding() const {
  if (!hasCoding_) return HttpCoding::kNone;
  return codings_ == 1 && !otherCoding_ ? HttpCoding::kChunked : HttpCoding::kOther;
}

HttpBodyEnd HttpHeaderScanner::BodyEnd() const {
  if (!succeeded_) return HttpBodyEnd::kNothing;
  switch (Coding()) {
    case HttpCoding::kChunked:
      return HttpBodyEnd::kLastChunk;
    case HttpCoding::kOther:
      return HttpBodyEnd::kNothing;
    case HttpCoding::kNone:
      break;
  }
  if (lengthUnreadable_) return HttpBodyEnd::kNothing;
  return hasLength_ ? HttpBodyEnd::kLength : HttpBodyEnd::kClose;
}

void HttpHeaderScanner::TakeLine() {
  const char* end = line_ + lineSize_;
  if (linesTaken_++ == 0) {
    succeeded_ = IsSuccessStatus(line_, end);
  } else if (const char* value = FieldValue(line_, end, kLengthName)) {
    // A length whose line was cut is not known whole.
    if (lineCut_) {
      lengthUnreadable_ = true;
    } else {
      TakeLength(value, end);
    }
  } else if (const char* codings = FieldValue(line_, end, kCodingName)) {
    hasCoding_ = true;
    // Nor is a list of codings.
    if (lineCut_) {
      otherCoding_ = true;
    } else {
      TakeCodings(codings, end);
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

// A list of codings split by commas, blanks around each; empty items are
// no coding.
void HttpHeaderScanner::TakeCodings(const char* value, const char* end) {
  const size_t chunkedSize = sizeof kChunked - 1;
  for (const char* item = value; item < end;) {
    const char* comma = static_cast<const char*>(std::memchr(item, ',', end - item));
    const char* itemEnd = comma ? comma : end;
    const char* first = SkipBlanks(item, itemEnd);
    const char* last = SkipBlanksBack(first, itemEnd);
    if (first < last) {
      ++codings_;
      const bool chunked = static_cast<size_t>(last - first) == chunkedSize &&
                           EqualIgnoringAsciiCase(first, kChunked, chunkedSize);
      if (!chunked) otherCoding_ = true;
    }
    item = comma ? comma + 1 : end;
  }
}
