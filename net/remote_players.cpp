/*
 * Keeps the players' list together with counts derived from it: by id, per connection, hidden per
 * connection, per peer address, and visible. Add and Remove update all of these together, so they
 * stay right only while players change through these calls. The address a player counts under is
 * looked up at Add and again at Remove.
 */
#include "net/remote_players.h"

#include "net/session_lists.h"

NetPlayer* RemotePlayers::Find(int32_t id) const {
  const auto found = byId_.find(id);
  return found == byId_.end() ? nullptr : found->second;
}

namespace {

template <typename Key>
void CountDown(std::unordered_map<Key, int32_t>& counts, Key key) {
  const auto found = counts.find(key);
  // A key is erased when its count reaches zero, so CountOf answers 0 for it and closed
  // connections leave no entries behind.
  if (found != counts.end() && --found->second <= 0) counts.erase(found);
}

template <typename Key>
int32_t CountOf(const std::unordered_map<Key, int32_t>& counts, Key key) {
  const auto found = counts.find(key);
  return found == counts.end() ? 0 : found->second;
}

}  // namespace

int32_t RemotePlayers::CountOn(NlSocket connection) const { return CountOf(perConnection_, connection); }

int32_t RemotePlayers::HiddenOn(NlSocket connection) const {
  return CountOf(hiddenPerConnection_, connection);
}

void RemotePlayers::SetAddress(NlSocket connection, uint32_t ip) { addresses_[connection] = ip; }

void RemotePlayers::ForgetAddress(NlSocket connection) {
  // The players are removed before the address is erased, so their per-address counts come off the
  // address they were added under.
  RemoveConnection(connection);
  addresses_.erase(connection);
}

bool RemotePlayers::AddressOf(NlSocket connection, uint32_t* ip) const {
  const auto found = addresses_.find(connection);
  if (found == addresses_.end()) return false;
  *ip = found->second;
  return true;
}

int32_t RemotePlayers::CountFrom(uint32_t ip) const { return CountOf(perAddress_, ip); }

void RemotePlayers::Add(NetPlayer* player) {
  AppendNode(list_, player);
  byId_[player->id] = player;
  ++perConnection_[player->socket];
  if (player->hidden != 0) ++hiddenPerConnection_[player->socket];
  uint32_t ip = 0;
  // A connection with no address, such as the host's own, adds to no address count.
  if (AddressOf(player->socket, &ip)) ++perAddress_[ip];
  if (player->hidden == 0) ++visible_;
}

void RemotePlayers::Remove(NetPlayer* player) {
  byId_.erase(player->id);
  CountDown(perConnection_, player->socket);
  if (player->hidden != 0) CountDown(hiddenPerConnection_, player->socket);
  uint32_t ip = 0;
  if (AddressOf(player->socket, &ip)) CountDown(perAddress_, ip);
  if (player->hidden == 0) --visible_;
  RemovePlayer(list_, player);
}

void RemotePlayers::RemoveConnection(NlSocket connection) {
  // Returns early so that a connection with no players costs no walk of the list.
  if (CountOn(connection) == 0) return;
  for (NetPlayer* player = list_.first; player;) {
    // The next player is saved first, because Remove frees the current one.
    NetPlayer* next = player->next;
    if (player->socket == connection) Remove(player);
    player = next;
  }
}

void RemotePlayers::Clear() {
  // The players are freed first, and then the maps that point at them are cleared.
  FreePlayers(list_);
  byId_.clear();
  perConnection_.clear();
  hiddenPerConnection_.clear();
  addresses_.clear();
  perAddress_.clear();
  visible_ = 0;
}
