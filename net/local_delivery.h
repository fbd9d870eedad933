#pragma once
// Messages handed to this program's own players. A player's queue takes
// them while it has room; a message that finds it full is dropped and
// counted, so that one player whose game does not read costs only that
// player: the connection the message came on goes on being read for the
// others, and memory stays bounded. A hidden query player's queue takes
// nothing, since no game reads it. The worker's; the session's mutex is
// held for every call.

#include "net/net_session.h"

enum class Delivery {
  kQueued,   // in the player's queue
  kDropped,  // its queue was full, or the player is hidden: freed and counted
  kNotMine,  // no joined local player has the recipient's id; the node is the caller's still
};

// Hands a MsgData addressed to one player (not -1) to the joined local
// player with that id.
Delivery DeliverToLocalPlayer(NetSession& session, PacketNode* node);
// Whether a joined local player has the id.
bool HasLocalPlayer(const NetSession& session, int32_t id);
