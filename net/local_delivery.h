#pragma once
// Messages handed to this program's own players: into a player's queue
// while it has room, else held for the connection they came on, which is
// then not read until they are in (the connection's flow control holds
// the sender back meanwhile, so nothing is lost and memory stays bounded).
// The worker's; the session's mutex is held for every call that takes it.

#include <vector>

#include "net/net_session.h"

enum class Delivery {
  kQueued,   // in the player's queue
  kFull,     // the player's queue is full; the node is the caller's still
  kNotMine,  // no local player has the recipient's id
};

// Hands a MsgData addressed to one player (not -1) to the local player
// with that id. Needs the mutex.
Delivery DeliverToLocalPlayer(NetSession& session, PacketNode* node);
// Whether a joined local player has the id. Needs the mutex.
bool HasLocalPlayer(const NetSession& session, int32_t id);

class HeldMessages {
 public:
  HeldMessages() = default;
  ~HeldMessages() { Clear(); }
  HeldMessages(const HeldMessages&) = delete;
  HeldMessages& operator=(const HeldMessages&) = delete;

  // Whether the connection has messages waiting for room.
  bool Holds(NlSocket connection) const;
  // Keeps a message that found its player's queue full, behind those the
  // connection holds already.
  void Hold(NlSocket connection, PacketNode* node);
  // Delivers what fits now, in each connection's order; a message whose
  // player is gone is dropped. Needs the mutex.
  void DeliverWhatFits(NetSession& session);
  // Frees what a connection holds.
  void Drop(NlSocket connection);
  void Clear();
  // Messages held, all connections together.
  int32_t Count() const;

 private:
  struct Held {
    NlSocket connection;
    PacketQueue messages;
  };
  std::vector<Held> held_;
};
