#pragma once
// SessionClient: the side of the session worker that every program runs,
// on its own connection to the server. It sends a join for each new local
// player and takes what the server sends back: messages into the local
// players' queues, join replies matched to the joins in the order they
// were sent, and answers matched to the requests (PendingQueries).

#include <cstdint>
#include <vector>

#include "net/net_session.h"

class SessionClient {
 public:
  explicit SessionClient(NetSession& session) : session_(session) {}

  // Frees the players given up, then sends a MsgJoin for each new one,
  // in their order, while the own connection takes them; the rest wait
  // for the next call.
  void SendJoins();
  // Reads the own connection until nothing whole waits there. A message
  // whose player's queue is full is dropped (local_delivery.h).
  void ReadOwnConnection();

 private:
  // Takes one packet the server sent.
  void Take(const NetPacket& packet, NlSocket own);
  void TakeJoinReply(int32_t id);
  void TakeAnswer(const NetPacket& packet);
  // A MsgLeave for each id the server gave a player that gave up, while
  // the own connection takes them.
  void LeaveUnwanted();

  NetSession& session_;
  NetPacket packet_;
  std::vector<int32_t> unwanted_;
};
