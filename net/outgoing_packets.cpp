#include "net/outgoing_packets.h"

namespace {

constexpr size_t kSizeBytes = 2;
// A buffer emptied keeps up to this much room for the next packets.
constexpr size_t kRoomKept = 64 * 1024;

}  // namespace

bool OutgoingPackets::Append(const NetPacket& packet, size_t bound) {
  if (!HasRoomFor(packet, bound)) return false;
  uint8_t wire[kNetPacketSize];
  const int32_t size = EncodeNetPacket(packet, wire);
  if (start_ > 0 && start_ >= bytes_.size() / 2) {
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
  }
  bytes_.push_back(static_cast<uint8_t>(size >> 8));
  bytes_.push_back(static_cast<uint8_t>(size));
  bytes_.insert(bytes_.end(), wire, wire + size);
  waiting_ += static_cast<size_t>(size);
  return true;
}

bool OutgoingPackets::HasRoomFor(const NetPacket& packet, size_t bound) const {
  return packet.length >= 0 && packet.length <= kNetPayloadSize &&
         waiting_ + static_cast<size_t>(kNetHeaderSize + packet.length) <= bound;
}

OutgoingPackets::Flushed OutgoingPackets::Flush(NlSocket socket) {
  Flushed flushed;
  while (!Empty()) {
    const uint8_t* front = bytes_.data() + start_;
    const int32_t size = front[0] << 8 | front[1];
    const PacketWrite written = WritePacketBytes(socket, front + kSizeBytes, size);
    if (written == PacketWrite::kBusy) return flushed;
    if (written == PacketWrite::kFailed) {
      flushed.broken = true;
      return flushed;
    }
    ++flushed.taken;
    start_ += kSizeBytes + static_cast<size_t>(size);
    waiting_ -= static_cast<size_t>(size);
  }
  bytes_.clear();
  start_ = 0;
  if (bytes_.capacity() > kRoomKept) bytes_.shrink_to_fit();
  return flushed;
}

void OutgoingPackets::Clear() {
  bytes_.clear();
  bytes_.shrink_to_fit();
  start_ = 0;
  waiting_ = 0;
}
