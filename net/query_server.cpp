/*
 * Sends requests as a hidden query player and polls session.replies, which the worker fills on its
 * own thread. Each step holds the session lock only briefly and sleeps outside it. The query
 * player must have joined first, so that the request carries a real sender id. SendRequest records
 * a request as pending before writing it, so an answer read meanwhile finds it.
 */
#include "net/query_server.h"

#include "net/session_control.h"
#include "net/session_lists.h"

namespace {

// On failure queryPlayerId is set to -1, so the next QueryServer tries the join again.
bool JoinQueryPlayer(NetSession& session) {
  auto* player = new NetPlayer;
  player->hidden = 1;
  {
    SessionLock hold(session);
    AppendNode(session.localPlayers, player);
  }
  int32_t id = -1;
  if (!WaitForJoin(session, player, &id)) {
    session.queryPlayerId = -1;
    return false;
  }
  session.queryPlayerId = id;
  return true;
}

// Sends a request, among the pending ones before its answer can come.
void SendRequest(NetSession& session, const NetPacket& request, bool waited) {
  {
    SessionLock hold(session);
    session.queries.Sending(request.type, waited);
  }
  // When the write is busy or failed, the pending record is withdrawn, because no answer will
  // come.
  if (WriteOwnConnection(session, request) == PacketWrite::kTaken) return;
  SessionLock hold(session);
  session.queries.NotSent();
}

// The answer in replies into packet; the caller holds the mutex.
bool TakeAnswerHeld(NetSession& session, NetPacket& packet) {
  PacketNode* node = TakeFirstPacket(session.replies);
  if (!node) return false;
  packet = node->Packet();
  FreePacketNode(node);
  return true;
}

}  // namespace

bool WaitForJoin(NetSession& session, NetPlayer* player, int32_t* id) {
  // The player's id is checked up to checkCount + 1 times, with a sleep between checks. For
  // example, a checkCount of 3 gives checks at 0, 1, 2 and 3 with three sleeps.
  for (int32_t check = 0;; ++check) {
    {
      SessionLock hold(session);
      if (player->id >= 0) {
        *id = player->id;
        return true;
      }
      if (player->id == kPlayerJoinRefused || check >= session.timings.checkCount ||
          session.ownConnectionGone) {
        player->id = kPlayerGivenUp;  // the worker drops it
        return false;
      }
    }
    SleepMilliseconds(session.timings.checkSleepMs);
  }
}

void SendQuery(NetSession& session, NetPacket& packet) {
  packet.sender = session.queryPlayerId;
  packet.recipient = kServerId;
  {
    SessionLock hold(session);
    // Replies left from earlier requests are dropped, so none of them is taken as this request's
    // answer.
    FreeQueue(session.replies);
  }
  // A failed send shows as no answer.
  SendRequest(session, packet, true);
}

bool TakeAnswer(NetSession& session, NetPacket& packet) {
  SessionLock hold(session);
  return TakeAnswerHeld(session, packet);
}

bool TakeAnswerOrGiveUp(NetSession& session, NetPacket& packet) {
  bool settle = false;
  {
    SessionLock hold(session);
    // One last look for the answer before the request is given up.
    if (TakeAnswerHeld(session, packet)) return true;
    settle = session.queries.GiveUp();
  }
  if (settle) {
    NetPacket hello;
    hello.type = MsgHello;
    hello.sender = session.queryPlayerId;
    hello.recipient = kServerId;
    SendRequest(session, hello, false);
  }
  return false;
}

bool QueryServer(NetSession& session, NetPacket& packet) {
  if (session.ownConnectionGone) return false;  // no answer can come
  if (session.queryPlayerId < 0 && !JoinQueryPlayer(session)) return false;
  SendQuery(session, packet);
  // After this loop, TakeAnswerOrGiveUp looks once more, so an answer arriving after the last
  // sleep still counts.
  for (int32_t check = 0; check < session.timings.checkCount; ++check) {
    if (TakeAnswer(session, packet)) return true;
    if (session.ownConnectionGone) break;
    SleepMilliseconds(session.timings.checkSleepMs);
  }
  return TakeAnswerOrGiveUp(session, packet);
}
