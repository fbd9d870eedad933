#pragma once
// Finds the end of an HTTP response's header as its bytes arrive, in reads
// of any size: a line feed counts a line end, a carriage return changes
// nothing, any other byte starts a line; two line ends in a row end the
// header. On the way it reads what tells a whole answer: the status line's
// code and the body's length, where a Content-Length line gives one.

#include <cstdint>

class HttpHeaderScanner {
 public:
  // How many of the count bytes still belong to the header; the bytes after
  // them are body. 0 once the header has ended.
  uint32_t Scan(const uint8_t* bytes, uint32_t count);
  bool Ended() const { return ended_; }
  // Whether the first line is a status line ("HTTP/<n>.<n> <code>") of a
  // 2xx code.
  bool Succeeded() const { return succeeded_; }
  // Whether the header gives the body's length, and that length.
  bool HasLength() const { return hasLength_; }
  uint64_t Length() const { return length_; }
  // Whether a length line could not be read as one: no number, a number
  // cut or too large, or two lines that give different lengths. Such a
  // header frames no body.
  bool LengthUnreadable() const { return lengthUnreadable_; }

 private:
  // What a line keeps: a status line's code and a length line's number
  // come well within it.
  static constexpr uint32_t kLineKept = 256;

  void TakeLine();
  void TakeLength(const char* value, const char* end);

  int32_t lineEnds_ = 0;
  bool ended_ = false;
  uint32_t linesTaken_ = 0;
  char line_[kLineKept] = {};
  uint32_t lineSize_ = 0;
  bool lineCut_ = false;
  bool succeeded_ = false;
  bool hasLength_ = false;
  bool lengthUnreadable_ = false;
  uint64_t length_ = 0;
};
