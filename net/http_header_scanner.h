#pragma once
// Finds the end of an HTTP response's header as its bytes arrive, in reads
// of any size: a line feed counts a line end, a carriage return changes
// nothing, any other byte starts a line; two line ends in a row end the
// header. The status line and header lines are not looked at.

#include <cstdint>

class HttpHeaderScanner {
 public:
  // How many of the count bytes still belong to the header; the bytes after
  // them are body. 0 once the header has ended.
  uint32_t Scan(const uint8_t* bytes, uint32_t count);
  bool Ended() const { return ended_; }

 private:
  int32_t lineEnds_ = 0;
  bool ended_ = false;
};
