#include "net/local_delivery.h"

#include <algorithm>

#include "net/session_lists.h"

namespace {

// The joined local player with the id, null when none.
NetPlayer* JoinedLocalPlayer(const NetSession& session, int32_t id) {
  return id >= kFirstPlayerId ? FindPlayer(session.localPlayers, id) : nullptr;
}

bool IsFull(const NetPlayer* player) { return player->queue.count >= kMaxQueuedMessages; }

}  // namespace

Delivery DeliverToLocalPlayer(NetSession& session, PacketNode* node) {
  NetPlayer* player = JoinedLocalPlayer(session, node->recipient);
  if (!player) return Delivery::kNotMine;
  if (IsFull(player)) return Delivery::kFull;
  AppendNode(player->queue, node);
  return Delivery::kQueued;
}

bool HasLocalPlayer(const NetSession& session, int32_t id) {
  return JoinedLocalPlayer(session, id) != nullptr;
}

bool HeldMessages::Holds(NlSocket connection) const {
  return std::any_of(held_.begin(), held_.end(),
                     [connection](const Held& held) { return held.connection == connection; });
}

void HeldMessages::Hold(NlSocket connection, PacketNode* node) {
  auto found = std::find_if(held_.begin(), held_.end(),
                            [connection](const Held& held) { return held.connection == connection; });
  if (found == held_.end()) {
    held_.push_back({connection, PacketQueue{}});
    found = held_.end() - 1;
  }
  AppendNode(found->messages, node);
}

void HeldMessages::DeliverWhatFits(NetSession& session) {
  for (Held& held : held_) {
    // In order: the first that still finds no room holds the rest back.
    while (PacketNode* node = held.messages.first) {
      const NetPlayer* player = JoinedLocalPlayer(session, node->recipient);
      if (player && IsFull(player)) break;
      UnlinkNode(held.messages, node);
      if (DeliverToLocalPlayer(session, node) != Delivery::kQueued) FreePacketNode(node);
    }
  }
  std::erase_if(held_, [](const Held& held) { return held.messages.count == 0; });
}

void HeldMessages::Drop(NlSocket connection) {
  for (Held& held : held_) {
    if (held.connection == connection) FreeQueue(held.messages);
  }
  std::erase_if(held_, [](const Held& held) { return held.messages.count == 0; });
}

void HeldMessages::Clear() {
  for (Held& held : held_) FreeQueue(held.messages);
  held_.clear();
}

int32_t HeldMessages::Count() const {
  int32_t count = 0;
  for (const Held& held : held_) count += held.messages.count;
  return count;
}
