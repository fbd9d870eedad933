#pragma once
// The records a session keeps: packets in queues and players in lists,
// both linked both ways. The lists' functions are in session_lists.h.

#include <cstdint>

#include "net/net_packet.h"
#include "net/nl/nl.h"

// A queued packet: the header's fields and only the payload bytes the
// packet carries, with a terminator, in one allocation right behind the
// node (NewPacketNode and FreePacketNode make and free it).
struct PacketNode {
  PacketNode* prev = nullptr;
  PacketNode* next = nullptr;
  NlSocket connection = kNlInvalid;  // the connection it came on
  uint64_t pass = 0;                 // the worker pass that read it
  uint8_t type = 0;
  int32_t length = 0;
  int32_t recipient = 0;
  int32_t sender = 0;

  const uint8_t* Payload() const { return reinterpret_cast<const uint8_t*>(this + 1); }
  uint8_t* Payload() { return reinterpret_cast<uint8_t*>(this + 1); }
  // The whole packet record, its payload terminated.
  NetPacket Packet() const;
};

struct PacketQueue {
  PacketNode* first = nullptr;
  PacketNode* last = nullptr;
  int32_t count = 0;
};

// Messages a local player's queue holds; a message that finds it full is
// dropped (and counted in the player's droppedMessages).
inline constexpr int32_t kMaxQueuedMessages = 1024;

// Local player ids besides joined ones (kFirstPlayerId and up).
inline constexpr int32_t kPlayerNew = -1;         // join not yet sent
inline constexpr int32_t kPlayerGivenUp = -2;     // the worker drops it
inline constexpr int32_t kPlayerJoinSent = -3;    // waiting for its reply
inline constexpr int32_t kPlayerJoinRefused = -4; // the server had no room

struct NetPlayer {
  NetPlayer* prev = nullptr;
  NetPlayer* next = nullptr;
  // A remote player's connection; -1 for a local player.
  NlSocket socket = kNlInvalid;
  // A local player's id: one of the states above, else joined.
  int32_t id = kPlayerNew;
  uint8_t hidden = 0;
  uint8_t reserved = 0;
  char name[kPlayerNameSize] = {};
  PacketQueue queue;  // messages waiting for a local player
  // A local player's place among the joins sent on the own connection,
  // from 1; 0 while its join has not gone out.
  uint64_t joinTicket = 0;
  // A local player's messages dropped: its queue was full, or it is hidden.
  uint64_t droppedMessages = 0;
};

struct PlayerList {
  NetPlayer* first = nullptr;
  NetPlayer* last = nullptr;
  int32_t count = 0;
};
