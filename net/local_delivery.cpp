#include "net/local_delivery.h"

#include "net/session_lists.h"

namespace {

// The joined local player with the id, null when none.
NetPlayer* JoinedLocalPlayer(const NetSession& session, int32_t id) {
  return id >= kFirstPlayerId ? FindPlayer(session.localPlayers, id) : nullptr;
}

}  // namespace

Delivery DeliverToLocalPlayer(NetSession& session, PacketNode* node) {
  NetPlayer* player = JoinedLocalPlayer(session, node->recipient);
  if (!player) return Delivery::kNotMine;
  if (player->hidden != 0 || player->queue.count >= kMaxQueuedMessages) {
    // The newest go: what the queue holds stays in the order it came.
    ++player->droppedMessages;
    FreePacketNode(node);
    return Delivery::kDropped;
  }
  AppendNode(player->queue, node);
  return Delivery::kQueued;
}

bool HasLocalPlayer(const NetSession& session, int32_t id) {
  return JoinedLocalPlayer(session, id) != nullptr;
}
