#pragma once
// OutgoingPackets: the packets waiting for one connection's socket, in
// the order they are to go, within a bound of bytes. The worker appends
// to it while it serves and writes from it what the socket takes, so that
// no send ever waits for a peer. The packets lie in chunks that are freed
// as the socket takes them, so what a buffer holds stays near what waits
// in it, however it was filled and emptied.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

#include "net/net_packet.h"

class OutgoingPackets {
 public:
  // Bytes of a chunk: big enough that its unused tail (less than one
  // packet) costs little; an emptied buffer keeps one.
  static constexpr size_t kChunkBytes = 32 * 1024;
  // Bytes a packet takes in a chunk ahead of its wire bytes: their count.
  static constexpr size_t kSizeBytes = 2;

  // Appends the packet unless its wire bytes would take the buffer past
  // bound bytes (then nothing is appended and the answer is false).
  bool Append(const NetPacket& packet, size_t bound);
  // Whether Append would take the packet now.
  bool HasRoomFor(const NetPacket& packet, size_t bound) const;

  struct Flushed {
    int32_t taken = 0;    // packets the socket took
    bool broken = false;  // a write failed: the connection is gone
  };
  // Writes the packets in order while the socket takes them whole.
  Flushed Flush(NlSocket socket);

  bool Empty() const { return waiting_ == 0; }
  // The wire bytes waiting.
  size_t Bytes() const { return waiting_; }
  void Clear();

 private:
  // Packets, each its wire size in kSizeBytes and then its wire bytes,
  // whole within one chunk: the last ends at kChunkBytes at the most.
  struct Chunk {
    std::unique_ptr<uint8_t[]> bytes;
    size_t end = 0;
  };
  std::deque<Chunk> chunks_;
  size_t start_ = 0;  // in the first chunk, the first packet not yet written
  size_t waiting_ = 0;
};
