/*
 * Encodes frame headers and splits received bytes into messages. Bytes land at tail_ through Room
 * and Received. Peek judges the frame at head_, and Pop moves head_ past one whole message. When
 * the buffer drains, Pop resets both ends to 0, so the next Room has nothing to move.
 */
#include "net/nl/nl_frame_buffer.h"

#include <cstring>

void WriteNlFrameHeader(uint32_t size, uint8_t out[kNlFrameHeader]) {
  out[0] = 'N';
  out[1] = 'L';
  // Example: 300 bytes gives 0x01 then 0x2C, the length big-endian.
  out[2] = static_cast<uint8_t>(size >> 8);
  out[3] = static_cast<uint8_t>(size);
}

uint8_t* NlFrameBuffer::Room() {
  if (!bytes_) bytes_ = std::make_unique<uint8_t[]>(kNlFrameBufferSize);
  if (head_ > 0) {
    // Only a partial frame is left here, so moving it is cheap.
    std::memmove(bytes_.get(), bytes_.get() + head_, tail_ - head_);
    tail_ -= head_;
    head_ = 0;
  }
  return bytes_.get() + tail_;
}

NlFrameBuffer::Front NlFrameBuffer::Peek(const uint8_t** message, uint32_t* size) const {
  const uint32_t have = tail_ - head_;
  const uint8_t* at = bytes_.get() + head_;
  // The prefix is checked byte by byte as it arrives, so a wrong first byte breaks the connection
  // without waiting for all four header bytes.
  if (have >= 1 && at[0] != 'N') return Front::kBroken;
  if (have >= 2 && at[1] != 'L') return Front::kBroken;
  if (have < kNlFrameHeader) return Front::kIncomplete;
  const uint32_t length = static_cast<uint32_t>(at[2]) << 8 | at[3];
  if (length > static_cast<uint32_t>(kNlMaxMessage)) return Front::kBroken;
  if (have - kNlFrameHeader < length) return Front::kIncomplete;
  *message = at + kNlFrameHeader;
  *size = length;
  return Front::kMessage;
}

void NlFrameBuffer::Pop() {
  const uint8_t* message = nullptr;
  uint32_t size = 0;
  if (Peek(&message, &size) != Front::kMessage) return;
  head_ += kNlFrameHeader + size;
  if (head_ == tail_) head_ = tail_ = 0;
}
