#pragma once
// The session's lists: players and packet queues, linked both ways, owned
// by the session. Callers hold the session's mutex where it guards them.

#include "net/session_records.h"

template <typename List, typename Node>
void AppendNode(List& list, Node* node) {
  node->prev = list.last;
  node->next = nullptr;
  if (list.last) {
    list.last->next = node;
  } else {
    list.first = node;
  }
  list.last = node;
  ++list.count;
}

template <typename List, typename Node>
void UnlinkNode(List& list, Node* node) {
  (node->prev ? node->prev->next : list.first) = node->next;
  (node->next ? node->next->prev : list.last) = node->prev;
  node->prev = node->next = nullptr;
  --list.count;
}

// A node of the packet sized by its payload; FreePacketNode frees it.
PacketNode* NewPacketNode(const NetPacket& packet, NlSocket connection, uint64_t pass = 0);
void FreePacketNode(PacketNode* node);

// The first packet, taken out of the queue; null when it is empty.
PacketNode* TakeFirstPacket(PacketQueue& queue);
void AppendPacket(PacketQueue& queue, const NetPacket& packet, NlSocket connection,
                  uint64_t pass = 0);
void FreeQueue(PacketQueue& queue);

// Unlinks and frees a player with its queue.
void RemovePlayer(PlayerList& list, NetPlayer* player);
void FreePlayers(PlayerList& list);
// The first player with that id, null when none.
NetPlayer* FindPlayer(const PlayerList& list, int32_t id);
