#pragma once
// RemotePlayers: the server's players, kept in the order they joined (the
// order the player queries count in), and found by id, counted per
// connection, per address of a peer and when visible without walking the
// list.

#include <cstdint>
#include <unordered_map>

#include "net/session_records.h"

class RemotePlayers {
 public:
  RemotePlayers() = default;
  ~RemotePlayers() { Clear(); }
  RemotePlayers(const RemotePlayers&) = delete;
  RemotePlayers& operator=(const RemotePlayers&) = delete;

  // In the order they joined; changed only through the calls below.
  const PlayerList& List() const { return list_; }
  int32_t Count() const { return list_.count; }
  // The player with that id, null when none (the server never gives an id
  // twice, so there is at most one).
  NetPlayer* Find(int32_t id) const;
  // Players that joined on the connection.
  int32_t CountOn(NlSocket connection) const;
  // Hidden players that joined on the connection.
  int32_t HiddenOn(NlSocket connection) const;
  // Players that are not hidden.
  int32_t VisibleCount() const { return visible_; }

  // The address a peer's connection comes from, told before its players
  // join; a connection without one (the host's own) counts for no address.
  void SetAddress(NlSocket connection, uint32_t ip);
  void ForgetAddress(NlSocket connection);
  // The address of a connection; false when it has none.
  bool AddressOf(NlSocket connection, uint32_t* ip) const;
  // Players that joined on connections from the address.
  int32_t CountFrom(uint32_t ip) const;

  // Appends a player, whose id no other player has; the list owns it.
  void Add(NetPlayer* player);
  // Unlinks and frees a player of the list.
  void Remove(NetPlayer* player);
  // Removes every player that joined on the connection.
  void RemoveConnection(NlSocket connection);
  void Clear();

 private:
  PlayerList list_;
  std::unordered_map<int32_t, NetPlayer*> byId_;
  std::unordered_map<NlSocket, int32_t> perConnection_;
  std::unordered_map<NlSocket, int32_t> hiddenPerConnection_;
  std::unordered_map<NlSocket, uint32_t> addresses_;
  std::unordered_map<uint32_t, int32_t> perAddress_;
  int32_t visible_ = 0;
};
