#pragma once
// NetSession: the program's one network session: its players, the packets
// between the worker thread and the commands, and the two sockets.

#include <cstdint>
#include <mutex>

inline constexpr int32_t kNetPacketSize = 1041;
inline constexpr int32_t kNetHeaderSize = 17;
inline constexpr uint8_t kPacketLeave = 4;

struct PacketNode {
  PacketNode* prev;
  PacketNode* next;
  uint8_t packet[kNetPacketSize];
};

struct PacketQueue {
  PacketNode* first = nullptr;
  PacketNode* last = nullptr;
  int32_t count = 0;
};

struct NetPlayer {
  NetPlayer* prev;
  NetPlayer* next;
  int32_t socket;
  int32_t id;  // negative until the server gives one
  uint8_t hidden;
  uint8_t reserved;
  char name[130];
  PacketQueue queue;
};

struct PlayerList {
  NetPlayer* first = nullptr;
  NetPlayer* last = nullptr;
  int32_t count = 0;
};

struct NetSession {
  int32_t nextId = 101;
  int32_t queryPlayerId = -1;
  uint8_t isHost = 0;
  int32_t listenSocket = -1;
  int32_t ownSocket = -1;
  PlayerList localPlayers;
  PlayerList remotePlayers;
  int32_t networkType = 0;
  int32_t connectionType = 0;
  uint8_t stopRequested = 1;
  uint8_t threadRunning = 0;
  std::mutex mutex;
  PacketQueue incoming;
  PacketQueue replies;
};

// The session as start-up makes it: no players, no sockets, no worker.
NetSession* CreateNetSession();

// The 17-byte leave notice of a player: "KLVN", type 4, length 0,
// recipient 0 (the server), sender = the player, little-endian.
void BuildLeaveNotice(int32_t playerId, uint8_t out[kNetHeaderSize]);

// Writes all bytes, continuing partial writes; after a failed write the
// rest is tried once more and then given up.
void WriteLeaveNotice(int32_t socket, const uint8_t* bytes, int32_t count);

// Shutdown: leave notices for the joined local players, the worker stopped,
// sockets closed, the network library released, everything freed.
void DestroyNetSession(NetSession* session);
