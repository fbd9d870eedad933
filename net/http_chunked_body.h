#pragma once
// Undoes the chunked transfer coding of a response's body as its bytes
// arrive, in reads of any size. Each chunk is a size line (hexadecimal
// digits, blanks, then extensions after a ";", which are not read) and that
// many bytes of data; each line ends in a line feed, with or without a
// carriage return before it. The body is whole at the last chunk (size 0)
// and the end of its trailer, header lines up to an empty one; what follows
// belongs to nothing. Any other shape breaks the body.

#include <cstdint>

class HttpChunkedBody {
 public:
  // What a size line may take, its end included: a size and the
  // extensions servers send come far within it.
  static constexpr uint32_t kSizeLineLimit = 4096;
  // Sizes stay below this: sixteen times one cannot wrap.
  static constexpr uint64_t kSizeLimit = UINT64_C(1) << 60;

  // Takes count bytes of the coded body and moves the data among them to
  // the front of bytes, in order; answers how many. Nothing once the body
  // is whole or broken.
  uint32_t Decode(uint8_t* bytes, uint32_t count);
  // The last chunk and the end of its trailer came.
  bool Whole() const { return state_ == State::kWhole; }
  // A frame out of shape, a size too large, or a size line or a trailer
  // past its bound (the trailer's is the header's).
  bool Broken() const { return state_ == State::kBroken; }

 private:
  enum class State {
    kSize,        // the size's digits
    kSizeEnd,     // blanks after them, up to ";" or the line's end
    kExtensions,  // up to the line's end
    kSizeFeed,    // the size line's line feed after its carriage return
    kData,        // the chunk's bytes
    kDataEnd,     // the line end after them
    kDataFeed,    // its line feed after a carriage return
    kTrailer,     // lines up to the first empty one
    kWhole,
    kBroken,
  };

  void TakeSizeLine(uint8_t byte);
  void EndSizeLine();
  void TakeDataEnd(uint8_t byte);
  void TakeTrailer(uint8_t byte);
  void StartSizeLine();

  State state_ = State::kSize;
  uint64_t size_ = 0;  // the size line's number, then the chunk's bytes left
  bool sizeRead_ = false;  // a digit of it came
  uint32_t lineBytes_ = 0;  // of the size line or the trailer so far
  int32_t lineEnds_ = 0;  // the trailer's line ends in a row
};
