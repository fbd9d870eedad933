// The frame parser of framed connections: the input, fed in pieces of
// sizes drawn from its first bytes, must give the messages (and the break)
// that one pass over the whole input gives.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "net/nl/nl_frame_buffer.h"

namespace {

struct Parsed {
  std::vector<std::string> messages;
  bool broken = false;
};

Parsed OnePass(const uint8_t* data, size_t size) {
  Parsed parsed;
  size_t at = 0;
  while (at < size) {
    if (data[at] != 'N' || (at + 1 < size && data[at + 1] != 'L')) {
      parsed.broken = true;
      break;
    }
    if (size - at < 4) break;
    // The length is big-endian over bytes 2 and 3: bytes 0x01 0x02 give 258.
    const size_t length = static_cast<size_t>(data[at + 2]) << 8 | data[at + 3];
    if (length > static_cast<size_t>(kNlMaxMessage)) {
      parsed.broken = true;
      break;
    }
    // A payload not yet all there ends the pass without a break.
    if (size - at - 4 < length) break;
    parsed.messages.emplace_back(reinterpret_cast<const char*>(data + at + 4), length);
    at += 4 + length;
  }
  return parsed;
}

Parsed InPieces(const uint8_t* data, size_t size, const uint8_t* pieces, size_t pieceCount) {
  NlFrameBuffer buffer;
  Parsed parsed;
  size_t at = 0;
  size_t piece = 0;
  while (at < size && !parsed.broken) {
    uint8_t* room = buffer.Room();
    // Piece sizes run from 1 up to 1 + 255 * 37 = 9436; a piece byte of 2 gives 75. With no piece
    // bytes the rest of the input goes in at once.
    size_t take = pieceCount > 0 ? 1 + pieces[piece++ % pieceCount] * 37u : size;
    // The piece is also clipped to what is left and to the buffer's free room.
    take = std::min({take, size - at, static_cast<size_t>(buffer.RoomSize())});
    std::memcpy(room, data + at, take);
    buffer.Received(static_cast<uint32_t>(take));
    at += take;
    for (;;) {
      const uint8_t* message = nullptr;
      uint32_t length = 0;
      const NlFrameBuffer::Front front = buffer.Peek(&message, &length);
      // A break is recorded, and the outer loop then stops feeding.
      if (front == NlFrameBuffer::Front::kBroken) parsed.broken = true;
      if (front != NlFrameBuffer::Front::kMessage) break;
      parsed.messages.emplace_back(reinterpret_cast<const char*>(message), length);
      buffer.Pop();
    }
  }
  return parsed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // At most 15 piece bytes, and never more than follow the first byte.
  const size_t pieceCount = std::min<size_t>(data[0] % 16, size - 1);
  const uint8_t* pieces = data + 1;
  const uint8_t* stream = data + 1 + pieceCount;
  const size_t streamSize = size - 1 - pieceCount;
  const Parsed whole = OnePass(stream, streamSize);
  const Parsed parts = InPieces(stream, streamSize, pieces, pieceCount);
  if (whole.broken != parts.broken || whole.messages != parts.messages) std::abort();
  return 0;
}
