/*
 * Keeps packets and players in linked lists. Each packet node carries its text in the same
 * allocation, right after the node; queues take, append and free such nodes in order. Player lists
 * own their players, each with its own queue of packets.
 */
#include "net/session_lists.h"

#include <algorithm>
#include <cstring>
#include <new>

NetPacket PacketNode::Packet() const {
  NetPacket packet;
  packet.type = type;
  packet.length = length;
  packet.recipient = recipient;
  packet.sender = sender;
  // Copies length + 1 bytes: the text and the terminating zero that NewPacketNode stores after it.
  std::memcpy(packet.payload, Payload(), static_cast<size_t>(length) + 1);
  return packet;
}

PacketNode* NewPacketNode(const NetPacket& packet, NlSocket connection, uint64_t pass) {
  // A packet's length is checked when it is read or built; the clamp keeps
  // a node from reading past the record whatever it says.
  const int32_t length = std::clamp(packet.length, 0, kNetMaxText);
  // One block holds the node and its text plus a zero, so a length of 5 takes sizeof(PacketNode) +
  // 6 bytes.
  void* memory = ::operator new(sizeof(PacketNode) + static_cast<size_t>(length) + 1);
  auto* node = new (memory) PacketNode;
  node->connection = connection;
  node->pass = pass;
  node->type = packet.type;
  node->length = length;
  node->recipient = packet.recipient;
  node->sender = packet.sender;
  std::memcpy(node->Payload(), packet.payload, static_cast<size_t>(length));
  node->Payload()[length] = 0;
  return node;
}

void FreePacketNode(PacketNode* node) {
  if (!node) return;
  // The node was built by placement new in raw memory, so it is destroyed and its memory released
  // as two steps rather than with delete.
  node->~PacketNode();
  ::operator delete(node);
}

PacketNode* TakeFirstPacket(PacketQueue& queue) {
  PacketNode* node = queue.first;
  if (node) UnlinkNode(queue, node);
  return node;
}

void AppendPacket(PacketQueue& queue, const NetPacket& packet, NlSocket connection,
                  uint64_t pass) {
  AppendNode(queue, NewPacketNode(packet, connection, pass));
}

void FreeQueue(PacketQueue& queue) {
  for (PacketNode* node = queue.first; node;) {
    PacketNode* next = node->next;
    FreePacketNode(node);
    node = next;
  }
  // Leaves an empty queue behind, ready to be used again.
  queue = PacketQueue{};
}

void RemovePlayer(PlayerList& list, NetPlayer* player) {
  UnlinkNode(list, player);
  // The messages still waiting for the player are freed with it.
  FreeQueue(player->queue);
  delete player;
}

void FreePlayers(PlayerList& list) {
  for (NetPlayer* player = list.first; player;) {
    NetPlayer* next = player->next;
    FreeQueue(player->queue);
    delete player;
    player = next;
  }
  list = PlayerList{};
}

NetPlayer* FindPlayer(const PlayerList& list, int32_t id) {
  for (NetPlayer* player = list.first; player; player = player->next) {
    if (player->id == id) return player;
  }
  return nullptr;
}
