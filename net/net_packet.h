#pragma once
// The session protocol's packet: a 17-byte header ("KLVN", type, length,
// recipient, sender; integers little-endian) and up to 1024 payload bytes,
// one packet per framed message. Both programs send 17 + length bytes.

#include <cstdint>

#include "net/nl/nl.h"

inline constexpr int32_t kNetHeaderSize = 17;
inline constexpr int32_t kNetPayloadSize = 1024;
// The packet record: header and a full payload area.
inline constexpr int32_t kNetPacketSize = kNetHeaderSize + kNetPayloadSize;
// Texts travel without their terminator, which must fit the payload area.
inline constexpr int32_t kNetMaxText = kNetPayloadSize - 1;
// Longer messages are no packets of ours; up to this long they are, so a
// peer that sends a few bytes more than its length is still heard.
inline constexpr int32_t kNetLongestMessage = 1044;
inline constexpr int32_t kPlayerRecordSize = 152;
inline constexpr int32_t kPlayerNameSize = 130;
inline constexpr int32_t kPlayerNameLimit = 127;

// Player ids the protocol reserves.
inline constexpr int32_t kEveryPlayer = -1;
inline constexpr int32_t kServerId = 0;
inline constexpr int32_t kFirstPlayerId = 101;

enum NetMessageType : uint8_t {
  MsgJoin = 1,
  MsgJoinReply = 2,
  MsgData = 3,
  MsgLeave = 4,
  MsgCountPlayers = 101,
  MsgPlayerIdAt = 102,
  MsgPlayerName = 103,
  MsgHello = 104,
};

// Answers to requests are packets of the request's type, from here up.
inline constexpr uint8_t kFirstRequestType = 100;

struct NetPacket {
  uint8_t magic[4] = {'K', 'L', 'V', 'N'};  // always sent as "KLVN"
  uint8_t type = 0;
  int32_t length = 0;
  int32_t recipient = 0;
  int32_t sender = 0;
  // A received packet's payload is terminated at payload[length].
  uint8_t payload[kNetPayloadSize] = {};
};

// The payload of a MsgJoin.
struct PlayerRecord {
  int32_t socket = -1;
  int32_t id = -1;
  uint8_t hidden = 0;
  uint8_t reserved = 0;
  char name[kPlayerNameSize] = {};
  uint32_t queue[3] = {};
};

// The wire bytes of a packet (kNetHeaderSize + length) into out, which
// holds kNetPacketSize bytes; 0 when length is outside 0..kNetPayloadSize.
int32_t EncodeNetPacket(const NetPacket& packet, uint8_t* out);
// A received message as a packet: at least the header, the magic, and
// 0 <= length <= min(size - header, kNetMaxText); bytes past the length
// are ignored. The payload is terminated after length bytes.
bool DecodeNetPacket(const uint8_t* bytes, int32_t size, NetPacket* packet);

// The one integer of a payload (length 4).
int32_t PacketInteger(const NetPacket& packet);
void SetPacketInteger(NetPacket& packet, int32_t value);
// Text as the payload, cut at kNetMaxText characters, with its terminator.
void SetPacketText(NetPacket& packet, const char* text);

void EncodePlayerRecord(const PlayerRecord& record, uint8_t out[kPlayerRecordSize]);
// The name is cut at kPlayerNameLimit characters and terminated.
PlayerRecord DecodePlayerRecord(const uint8_t bytes[kPlayerRecordSize]);
// Copies a name into a record's name field, cut and terminated.
void CopyPlayerName(char out[kPlayerNameSize], const char* name);

// What one write of a packet came to.
enum class PacketWrite {
  kTaken,   // the whole packet, as one message
  kBusy,    // the connection's backlog is full: nothing taken, try later
  kFailed,  // the write failed twice: the connection is broken
};

// Writes the packet as one message, now or not at all: it never waits. A
// failed write (-1) is tried once more and then given up.
PacketWrite WritePacket(NlSocket socket, const NetPacket& packet);
// The same for a packet's wire bytes (kNetHeaderSize + length).
PacketWrite WritePacketBytes(NlSocket socket, const uint8_t* bytes, int32_t size);

enum class PacketRead {
  kPacket,   // a valid packet
  kInvalid,  // a message that is no packet of ours, consumed
  kNothing,  // nothing (whole) waiting
  kFailed,   // the read failed; error tells why
};

// Reads one message from socket as a packet. error receives the layer's
// error code for kFailed, and for kNothing whether part of a message
// waits (kNlPartialMessage) or nothing (kNlNothingWaiting).
PacketRead ReadPacket(NlSocket socket, NetPacket* packet, int32_t* error);
