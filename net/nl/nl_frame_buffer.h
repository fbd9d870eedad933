#pragma once
// The receiving side of framed connections: bytes as they come from the
// system, messages as they leave. It holds at most one frame's worth
// (kNlFrameHeader + kNlMaxMessage bytes), so a peer that never finishes a
// frame costs no more than that.

#include <cstdint>
#include <memory>

#include "net/nl/nl.h"

inline constexpr uint32_t kNlFrameBufferSize = kNlFrameHeader + kNlMaxMessage;

// The frame header of a message of size bytes (at most kNlMaxMessage).
void WriteNlFrameHeader(uint32_t size, uint8_t out[kNlFrameHeader]);

class NlFrameBuffer {
 public:
  enum class Front { kMessage, kIncomplete, kBroken };

  // Room for received bytes: a partial frame is first moved to the start.
  // Never empty while the front is not a whole message.
  uint8_t* Room();
  uint32_t RoomSize() const { return kNlFrameBufferSize - tail_; }
  void Received(uint32_t count) { tail_ += count; }

  // The message at the front: whole, not yet whole, or a frame that breaks
  // the connection (bad prefix or a length over kNlMaxMessage).
  Front Peek(const uint8_t** message, uint32_t* size) const;
  // Drops the whole message at the front.
  void Pop();
  bool Empty() const { return head_ == tail_; }

 private:
  std::unique_ptr<uint8_t[]> bytes_;  // made on first use: listeners need none
  uint32_t head_ = 0;
  uint32_t tail_ = 0;
};
