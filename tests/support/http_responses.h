#pragma once
// Pieces of HTTP answers for the download tests of both programs.

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace http_test {

// A page of count lines "line 0000\n", "line 0001\n", ...: ten bytes each.
inline std::string PageOfLines(int count) {
  std::string page;
  char line[16];
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "line %04d\n", i % 10000);
    page += line;
  }
  return page;
}

// The page in the chunked coding, in chunks of size bytes (the last one
// shorter), then the last chunk and an empty trailer.
inline std::string Chunked(const std::string& page, size_t size) {
  std::string coded;
  char line[24];
  for (size_t at = 0; at < page.size(); at += size) {
    const size_t take = std::min(size, page.size() - at);
    std::snprintf(line, sizeof line, "%zx\r\n", take);
    coded += line + page.substr(at, take) + "\r\n";
  }
  return coded + "0\r\n\r\n";
}

// Header lines "X-Filler: xxx...\r\n" that together take size bytes
// (size at least 12).
inline std::string FillerLines(size_t size) {
  std::string lines;
  while (lines.size() < size) {
    const size_t left = size - lines.size();
    // Lines of 100 bytes, the last two sharing what is left.
    const size_t line = left >= 112 ? 100 : (left > 100 ? left - 12 : left);
    lines += "X-Filler: " + std::string(line - 12, 'x') + "\r\n";
  }
  return lines;
}

// A success status line and header lines that end the header at exactly
// size bytes, its empty line included.
inline std::string HeaderOfSize(size_t size) {
  const std::string status = "HTTP/1.0 200 OK\r\n";
  return status + FillerLines(size - status.size() - 2) + "\r\n";
}

// What a server that never stops sending starts with, and the filler it
// then repeats: the download must end where the answer ends, or where it can
// no longer be whole, never read on.
struct EndlessAnswer {
  const char* name;
  std::string start;
  std::string filler;
  bool whole;
  std::string page;  // the file after an answer of 1
};

inline std::vector<EndlessAnswer> EndlessAnswers() {
  const std::string ok = "HTTP/1.0 200 OK\r\n";
  const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::string page = PageOfLines(880);
  return {
      {"header lines past the header's bound", ok, "X-Filler: xxxxxxxxxxxxxxxxxxxx\r\n", false,
       ""},
      {"a header line past the header's bound", ok + "X-Filler: ", "x", false, ""},
      {"an error page", "HTTP/1.0 404 Not Found\r\n\r\n", "<p>gone</p>\n", false, ""},
      {"another coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n", "\x1f\x8b", false,
       ""},
      {"a chunk longer than its size", chunked + "5\r\nhello", "world", false, ""},
      {"a size line past its bound", chunked + "5;", "x", false, ""},
      {"a trailer past its bound", chunked + "0\r\n", "Expires: never\r\n", false, ""},
      {"the last chunk, then more chunks", chunked + Chunked(page, 1000), "5\r\nworld\r\n", true,
       page},
      {"the length, then more", ok + "Content-Length: 8800\r\n\r\n" + page, "more\r\n", true,
       page},
  };
}

}  // namespace http_test
