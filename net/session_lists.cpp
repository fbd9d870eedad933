#include "net/session_lists.h"

PacketNode* TakeFirstPacket(PacketQueue& queue) {
  PacketNode* node = queue.first;
  if (node) UnlinkNode(queue, node);
  return node;
}

void AppendPacket(PacketQueue& queue, const NetPacket& packet, NlSocket connection,
                  uint64_t pass) {
  auto* node = new PacketNode;
  node->packet = packet;
  node->connection = connection;
  node->pass = pass;
  AppendNode(queue, node);
}

void FreeQueue(PacketQueue& queue) {
  for (PacketNode* node = queue.first; node;) {
    PacketNode* next = node->next;
    delete node;
    node = next;
  }
  queue = PacketQueue{};
}

void RemovePlayer(PlayerList& list, NetPlayer* player) {
  UnlinkNode(list, player);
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
