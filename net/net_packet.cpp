/*
 * Converts session packets and player records to and from their little-endian wire layouts, and
 * moves packets over nl sockets. Writes and reads each make one attempt that never waits, with a
 * single retry for a failed write, and map the layer's results onto PacketWrite and PacketRead.
 */
#include "net/net_packet.h"

#include <algorithm>
#include <cstring>

#include "core/little_endian.h"

namespace {

constexpr char kMagic[4] = {'K', 'L', 'V', 'N'};

int32_t LoadInt32(const uint8_t* bytes) { return static_cast<int32_t>(LoadLe32(bytes)); }

void StoreInt32(uint8_t* bytes, int32_t value) { StoreLe32(bytes, static_cast<uint32_t>(value)); }

}  // namespace

int32_t EncodeNetPacket(const NetPacket& packet, uint8_t* out) {
  if (packet.length < 0 || packet.length > kNetPayloadSize) return 0;
  // Header bytes: magic 0–3, type 4, length 5–8, recipient 9–12, sender 13–16; the payload follows
  // at 17.
  std::memcpy(out, kMagic, sizeof kMagic);
  out[4] = packet.type;
  StoreInt32(out + 5, packet.length);
  StoreInt32(out + 9, packet.recipient);
  StoreInt32(out + 13, packet.sender);
  std::memcpy(out + kNetHeaderSize, packet.payload, static_cast<size_t>(packet.length));
  return kNetHeaderSize + packet.length;
}

bool DecodeNetPacket(const uint8_t* bytes, int32_t size, NetPacket* packet) {
  if (size < kNetHeaderSize || std::memcmp(bytes, kMagic, sizeof kMagic) != 0) return false;
  const int32_t length = LoadInt32(bytes + 5);
  // The length must fit both the bytes received and kNetMaxText, so the terminator at
  // payload[length] stays inside the 1024-byte area: a 30-byte message allows at most 13.
  if (length < 0 || length > std::min(size - kNetHeaderSize, kNetMaxText)) return false;
  std::memcpy(packet->magic, bytes, sizeof packet->magic);
  packet->type = bytes[4];
  packet->length = length;
  packet->recipient = LoadInt32(bytes + 9);
  packet->sender = LoadInt32(bytes + 13);
  std::memcpy(packet->payload, bytes + kNetHeaderSize, static_cast<size_t>(length));
  packet->payload[length] = 0;
  return true;
}

int32_t PacketInteger(const NetPacket& packet) { return LoadInt32(packet.payload); }

void SetPacketInteger(NetPacket& packet, int32_t value) {
  StoreInt32(packet.payload, value);
  packet.length = 4;
}

void SetPacketText(NetPacket& packet, const char* text) {
  // A 2000-character text keeps 1023 bytes, and its terminator lands at payload[1023].
  const size_t length = std::min(std::strlen(text), static_cast<size_t>(kNetMaxText));
  std::memcpy(packet.payload, text, length);
  packet.payload[length] = 0;
  packet.length = static_cast<int32_t>(length);
}

// Record bytes: socket 0–3, id 4–7, hidden 8, reserved 9, name 10–139, three queue words 140–151,
// 152 in all.
void EncodePlayerRecord(const PlayerRecord& record, uint8_t out[kPlayerRecordSize]) {
  StoreInt32(out, record.socket);
  StoreInt32(out + 4, record.id);
  out[8] = record.hidden;
  out[9] = record.reserved;
  std::memcpy(out + 10, record.name, kPlayerNameSize);
  for (int i = 0; i < 3; ++i) StoreLe32(out + 140 + 4 * i, record.queue[i]);
}

PlayerRecord DecodePlayerRecord(const uint8_t bytes[kPlayerRecordSize]) {
  PlayerRecord record;
  record.socket = LoadInt32(bytes);
  record.id = LoadInt32(bytes + 4);
  record.hidden = bytes[8];
  record.reserved = bytes[9];
  const char* name = reinterpret_cast<const char*>(bytes + 10);
  // strnlen stops at 127 bytes, so a name with no terminator on the wire is cut there; the rest of
  // record.name stays zero.
  const size_t length = strnlen(name, kPlayerNameLimit);
  std::memcpy(record.name, name, length);
  record.name[length] = '\0';
  for (int i = 0; i < 3; ++i) record.queue[i] = LoadLe32(bytes + 140 + 4 * i);
  return record;
}

void CopyPlayerName(char out[kPlayerNameSize], const char* name) {
  const size_t length = strnlen(name, kPlayerNameLimit);
  // Zeroing first leaves at least three zero bytes after a name of up to 127, so the field is
  // always terminated.
  std::memset(out, 0, kPlayerNameSize);
  std::memcpy(out, name, length);
}

PacketWrite WritePacketBytes(NlSocket socket, const uint8_t* bytes, int32_t size) {
  const int32_t written = nlWrite(socket, bytes, size);
  if (written == size) return PacketWrite::kTaken;
  if (written < 0) {  // once more, then given up
    return nlWrite(socket, bytes, size) == size ? PacketWrite::kTaken : PacketWrite::kFailed;
  }
  // 0: earlier messages still wait for the system. A message goes whole or
  // not at all, so anything else is a failure.
  return written == 0 ? PacketWrite::kBusy : PacketWrite::kFailed;
}

PacketWrite WritePacket(NlSocket socket, const NetPacket& packet) {
  uint8_t bytes[kNetPacketSize];
  const int32_t size = EncodeNetPacket(packet, bytes);
  // 0 from the encoder means the length was out of range; nothing is written.
  if (size == 0) return PacketWrite::kFailed;
  return WritePacketBytes(socket, bytes, size);
}

PacketRead ReadPacket(NlSocket socket, NetPacket* packet, int32_t* error) {
  // A buffer of the framing's largest message, so that no message is ever
  // too long to be taken off the connection.
  uint8_t message[kNlMaxMessage];
  const int32_t size = nlRead(socket, message, sizeof message);
  if (size < 0) {
    if (error) *error = nlGetError();
    return PacketRead::kFailed;
  }
  if (size == 0) {
    if (error) *error = nlGetError();  // nothing, or part of a message
    return PacketRead::kNothing;
  }
  // Messages longer than 1044 bytes were still taken off the socket, and come back as kInvalid.
  if (size > kNetLongestMessage) return PacketRead::kInvalid;
  return DecodeNetPacket(message, size, packet) ? PacketRead::kPacket : PacketRead::kInvalid;
}
