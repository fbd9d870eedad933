#pragma once
// Finds the end of an HTTP response's header as its bytes arrive, in reads
// of any size: a line feed counts a line end, a carriage return changes
// nothing, any other byte starts a line; two line ends in a row end the
// header. On the way it reads what tells a whole answer: the status line's
// code, the transfer coding and the body's length, where a
// Transfer-Encoding or a Content-Length line gives one.

#include <cstdint>

// A header may take this many bytes, its empty line included; one that
// runs past it is no answer. A game's answers need far less.
inline constexpr uint32_t kHttpHeaderLimit = 100 * 1024;

// The transfer coding a header names: none, the chunked coding alone, or
// one the engine does not undo (another, a list of them, one that is not
// read whole).
enum class HttpCoding { kNone, kChunked, kOther };

// What ends the body of an answer whole: nothing (not a success, a coding
// not undone, a length that cannot be read), the last chunk of a chunked
// body, its length, or else the server's close. The coding rules over a
// length.
enum class HttpBodyEnd { kNothing, kLastChunk, kLength, kClose };

class HttpHeaderScanner {
 public:
  // How many of the count bytes still belong to the header; the bytes after
  // them are body. 0 once the header has ended or run past its bound.
  uint32_t Scan(const uint8_t* bytes, uint32_t count);
  bool Ended() const { return ended_; }
  // Whether the header ran past kHttpHeaderLimit without its end: nothing
  // more is scanned.
  bool TooLong() const { return tooLong_; }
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
  // The transfer coding of the body: every Transfer-Encoding line's list
  // together.
  HttpCoding Coding() const;
  HttpBodyEnd BodyEnd() const;

 private:
  // What a line keeps: a status line's code, a length line's number and a
  // coding line's list come well within it.
  static constexpr uint32_t kLineKept = 256;

  void TakeLine();
  void TakeLength(const char* value, const char* end);
  void TakeCodings(const char* value, const char* end);

  int32_t lineEnds_ = 0;
  bool ended_ = false;
  bool tooLong_ = false;
  uint32_t size_ = 0;
  uint32_t linesTaken_ = 0;
  char line_[kLineKept] = {};
  uint32_t lineSize_ = 0;
  bool lineCut_ = false;
  bool succeeded_ = false;
  bool hasLength_ = false;
  bool lengthUnreadable_ = false;
  uint64_t length_ = 0;
  bool hasCoding_ = false;  // a Transfer-Encoding line came
  uint32_t codings_ = 0;  // the codings its lists name
  bool otherCoding_ = false;  // one of them is not chunked, or not read whole
};
