#pragma once
// The HTTP answer as one plain pass over the whole response reads it: what
// the fuzz targets hold the engine's scanner, chunk decoder and download to.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/http_chunked_body.h"
#include "net/http_header_scanner.h"

namespace http_reference {

// The answer as one pass over the whole response reads it, line by line:
// a status line and each length or coding line are judged by their first
// 256 bytes (what the scanner keeps of a line); a length or coding line
// with more than that, carriage returns aside, is not read whole.
struct Answer {
  bool ended = false;
  bool tooLong = false;  // no end within the header's bound
  bool succeeded = false;
  bool hasLength = false;
  bool unreadable = false;
  uint64_t length = 0;
  bool hasCoding = false;
  size_t codings = 0;
  bool otherCoding = false;
  std::string body;
};

inline constexpr size_t kKept = 256;
inline constexpr char kBlanks[] = " \t\r";

inline bool AllOf(const std::string& text, const char* set) {
  return text.find_first_not_of(set) == std::string::npos;
}

inline bool Cut(const std::string& line) {
  return line.find_first_not_of('\r', kKept) != std::string::npos;
}

inline std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return text;
}

inline std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(kBlanks);
  const size_t last = text.find_last_not_of(kBlanks);
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

inline bool SuccessLine(const std::string& line) {
  const std::string kept = line.substr(0, kKept);
  if (kept.compare(0, 5, "HTTP/") != 0) return false;
  const size_t dot = kept.find('.', 5);
  const size_t space = kept.find(' ', 5);
  if (dot == std::string::npos || space == std::string::npos || dot == 5 || space <= dot + 1 ||
      !AllOf(kept.substr(5, dot - 5), "0123456789") ||
      !AllOf(kept.substr(dot + 1, space - dot - 1), "0123456789")) {
    return false;
  }
  const size_t code = kept.find_first_not_of(kBlanks, space);
  if (code == std::string::npos || kept.size() < code + 3) return false;
  const std::string digits = kept.substr(code, 3);
  const bool endsThere =
      kept.size() == code + 3 || std::string(kBlanks).find(kept[code + 3]) != std::string::npos;
  return AllOf(digits, "0123456789") && digits[0] == '2' && endsThere;
}

// The value of a line of the field (lower-case name), or false for a line
// of another.
inline bool FieldValue(const std::string& kept, const std::string& name, std::string& value) {
  if (Lower(kept.substr(0, name.size())) != name) return false;
  const size_t colon = kept.find_first_not_of(kBlanks, name.size());
  if (colon == std::string::npos || kept[colon] != ':') return false;
  value = kept.substr(colon + 1);
  return true;
}

inline void LengthLine(const std::string& line, const std::string& field, Answer& a) {
  const std::string value = Trim(field);
  // Below 2^53, leading zeros aside.
  const size_t significant = std::min(value.find_first_not_of('0'), value.size());
  const std::string digits = value.substr(significant);
  const bool readable = !Cut(line) && !value.empty() && AllOf(value, "0123456789") &&
                        (digits.size() < 16 || (digits.size() == 16 && digits <= "9007199254740991"));
  const uint64_t length = readable && !digits.empty() ? std::stoull(digits) : 0;
  if (!readable || (a.hasLength && length != a.length)) {
    a.unreadable = true;
    return;
  }
  a.hasLength = true;
  a.length = length;
}

inline void CodingLine(const std::string& line, const std::string& field, Answer& a) {
  a.hasCoding = true;
  if (Cut(line)) {
    a.otherCoding = true;
    return;
  }
  size_t start = 0;
  for (;;) {
    const size_t comma = field.find(',', start);
    const size_t itemEnd = comma == std::string::npos ? field.size() : comma;
    const std::string item = Trim(field.substr(start, itemEnd - start));
    if (!item.empty()) {
      ++a.codings;
      if (Lower(item) != "chunked") a.otherCoding = true;
    }
    if (comma == std::string::npos) return;
    start = comma + 1;
  }
}

inline Answer ReadAnswer(const std::string& response) {
  Answer a;
  int lineEnds = 0;
  size_t lineStart = 0;
  bool first = true;
  // The header's end must come within the bound.
  const size_t end = std::min<size_t>(response.size(), kHttpHeaderLimit);
  for (size_t i = 0; i < end; ++i) {
    if (response[i] != '\n') {
      if (response[i] != '\r') lineEnds = 0;
      continue;
    }
    if (++lineEnds == 2) {
      a.ended = true;
      a.body = response.substr(i + 1);
      return a;
    }
    const std::string line = response.substr(lineStart, i - lineStart);
    const std::string kept = line.substr(0, kKept);
    std::string field;
    if (first) {
      a.succeeded = SuccessLine(line);
    } else if (FieldValue(kept, "content-length", field)) {
      LengthLine(line, field, a);
    } else if (FieldValue(kept, "transfer-encoding", field)) {
      CodingLine(line, field, a);
    }
    first = false;
    lineStart = i + 1;
  }
  a.tooLong = response.size() >= kHttpHeaderLimit;
  return a;
}

// The header names the chunked coding alone.
inline bool Chunked(const Answer& a) { return a.hasCoding && a.codings == 1 && !a.otherCoding; }

// The data of a chunked body, read whole: each chunk a size line (hex
// digits below 2^60, blanks, extensions after ";"; no carriage return but
// one before its line feed; at most the size line's bound) and its data
// followed by a line end; whole at the last chunk and its trailer's first
// empty line (carriage returns aside) within the header's bound.
struct Chunks {
  bool whole = false;
  std::string data;  // of the chunks up to the end or the first fault
};

inline Chunks Dechunk(const std::string& body) {
  Chunks c;
  size_t at = 0;
  for (;;) {
    const size_t feed = body.find('\n', at);
    if (feed == std::string::npos || feed - at + 1 > HttpChunkedBody::kSizeLineLimit) return c;
    std::string line = body.substr(at, feed - at);
    at = feed + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t digitsEnd =
        std::min(line.find_first_not_of("0123456789abcdefABCDEF"), line.size());
    const size_t significant = std::min(line.find_first_not_of('0'), digitsEnd);
    const size_t extensions = std::min(line.find(';', digitsEnd), line.size());
    if (digitsEnd == 0 || digitsEnd - significant > 15 || line.find('\r') != std::string::npos ||
        !AllOf(line.substr(digitsEnd, extensions - digitsEnd), " \t")) {
      return c;
    }
    const std::string digits = line.substr(significant, digitsEnd - significant);
    const uint64_t size = digits.empty() ? 0 : std::stoull(digits, nullptr, 16);
    if (size == 0) break;
    c.data += body.substr(at, size);
    if (body.size() - at < size) return c;
    at += size;
    if (body.compare(at, 2, "\r\n") == 0) {
      at += 2;
    } else if (body.compare(at, 1, "\n") == 0) {
      at += 1;
    } else {
      return c;
    }
  }
  // The trailer: the size line's end counts as its first line end.
  int lineEnds = 1;
  for (size_t i = at; i < body.size() && i - at < kHttpHeaderLimit; ++i) {
    if (body[i] == '\n') {
      if (++lineEnds == 2) {
        c.whole = true;
        return c;
      }
    } else if (body[i] != '\r') {
      lineEnds = 0;
    }
  }
  return c;
}

}  // namespace http_reference
