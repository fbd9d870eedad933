/*
 * Keeps one connection's encoded packets in a deque of fixed-size chunks, each packet stored as a
 * two-byte size followed by its wire bytes. Append encodes into the last chunk, or into a new one
 * when the packet does not fit. Flush writes from start_ in the first chunk, drops chunks as they
 * drain, and stops at the first busy or failed write. waiting_ counts wire bytes only, not the
 * size prefixes, and it is what the bound and Empty look at.
 */
#include "net/outgoing_packets.h"

#include <algorithm>

bool OutgoingPackets::Append(const NetPacket& packet, size_t bound) {
  if (!HasRoomFor(packet, bound)) return false;
  uint8_t wire[kNetPacketSize];
  const int32_t size = EncodeNetPacket(packet, wire);
  const size_t whole = kSizeBytes + static_cast<size_t>(size);
  // A packet never spans two chunks. For example, with end at 32700 and whole at 100, the sum
  // passes 32768, so a new chunk opens and the old chunk's last 68 bytes stay unused.
  if (chunks_.empty() || chunks_.back().end + whole > kChunkBytes) {
    chunks_.push_back({std::make_unique_for_overwrite<uint8_t[]>(kChunkBytes), 0});
  }
  Chunk& last = chunks_.back();
  // The size is stored high byte first and read back the same way in Flush.
  last.bytes[last.end] = static_cast<uint8_t>(size >> 8);
  last.bytes[last.end + 1] = static_cast<uint8_t>(size);
  std::copy(wire, wire + size, last.bytes.get() + last.end + kSizeBytes);
  last.end += whole;
  waiting_ += static_cast<size_t>(size);
  return true;
}

bool OutgoingPackets::HasRoomFor(const NetPacket& packet, size_t bound) const {
  // The bound is checked against the header plus the payload length, and a length outside
  // 0..kNetPayloadSize is refused before any arithmetic.
  return packet.length >= 0 && packet.length <= kNetPayloadSize &&
         waiting_ + static_cast<size_t>(kNetHeaderSize + packet.length) <= bound;
}

OutgoingPackets::Flushed OutgoingPackets::Flush(NlSocket socket) {
  Flushed flushed;
  while (!Empty()) {
    Chunk& first = chunks_.front();
    // The first chunk is drained, so it is freed and start_ points into the next one.
    if (start_ == first.end) {
      chunks_.pop_front();
      start_ = 0;
      continue;
    }
    const uint8_t* front = first.bytes.get() + start_;
    const int32_t size = front[0] << 8 | front[1];
    const PacketWrite written = WritePacketBytes(socket, front + kSizeBytes, size);
    // A busy write leaves the packet at start_, so a later Flush sends it whole and in order.
    if (written == PacketWrite::kBusy) return flushed;
    if (written == PacketWrite::kFailed) {
      flushed.broken = true;
      return flushed;
    }
    ++flushed.taken;
    start_ += kSizeBytes + static_cast<size_t>(size);
    waiting_ -= static_cast<size_t>(size);
  }
  // All went: the last chunk serves again.
  while (chunks_.size() > 1) chunks_.pop_front();
  if (!chunks_.empty()) chunks_.front().end = 0;
  start_ = 0;
  return flushed;
}

void OutgoingPackets::Clear() {
  chunks_.clear();
  start_ = 0;
  waiting_ = 0;
}
