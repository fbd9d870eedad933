#include "net/remote_players.h"

#include "net/session_lists.h"

NetPlayer* RemotePlayers::Find(int32_t id) const {
  const auto found = byId_.find(id);
  return found == byId_.end() ? nullptr : found->second;
}

int32_t RemotePlayers::CountOn(NlSocket connection) const {
  const auto found = perConnection_.find(connection);
  return found == perConnection_.end() ? 0 : found->second;
}

void RemotePlayers::Add(NetPlayer* player) {
  AppendNode(list_, player);
  byId_[player->id] = player;
  ++perConnection_[player->socket];
  if (player->hidden == 0) ++visible_;
}

void RemotePlayers::Remove(NetPlayer* player) {
  byId_.erase(player->id);
  const auto on = perConnection_.find(player->socket);
  if (on != perConnection_.end() && --on->second <= 0) perConnection_.erase(on);
  if (player->hidden == 0) --visible_;
  RemovePlayer(list_, player);
}

void RemotePlayers::RemoveConnection(NlSocket connection) {
  if (CountOn(connection) == 0) return;
  for (NetPlayer* player = list_.first; player;) {
    NetPlayer* next = player->next;
    if (player->socket == connection) Remove(player);
    player = next;
  }
}

void RemotePlayers::Clear() {
  FreePlayers(list_);
  byId_.clear();
  perConnection_.clear();
  visible_ = 0;
}
