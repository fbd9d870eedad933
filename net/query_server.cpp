#include "net/query_server.h"

#include "net/session_lists.h"

namespace {

// A late answer to an earlier request is dropped on the way.
bool TakeReply(NetSession& session, NetPacket& packet) {
  SessionLock hold(session);
  while (PacketNode* node = TakeFirstPacket(session.replies)) {
    const bool wanted = node->packet.type == packet.type;
    if (wanted) packet = node->packet;
    delete node;
    if (wanted) return true;
  }
  return false;
}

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

}  // namespace

bool WaitForJoin(NetSession& session, NetPlayer* player, int32_t* id) {
  for (int32_t check = 0; check < session.timings.checkCount; ++check) {
    {
      SessionLock hold(session);
      if (player->id >= 0) {
        *id = player->id;
        return true;
      }
    }
    SleepMilliseconds(session.timings.checkSleepMs);
  }
  SessionLock hold(session);
  if (player->id >= 0) {
    *id = player->id;
    return true;
  }
  player->id = -2;  // the worker drops it
  return false;
}

bool QueryServer(NetSession& session, NetPacket& packet) {
  if (session.queryPlayerId < 0 && !JoinQueryPlayer(session)) return false;
  packet.sender = session.queryPlayerId;
  packet.recipient = kServerId;
  {
    SessionLock hold(session);
    FreeQueue(session.replies);
  }
  // A failed send shows as no answer.
  SendPacket(session.ownSocket, packet, session.timings.sendBusyWaitMs);
  for (int32_t check = 0; check < session.timings.checkCount; ++check) {
    if (TakeReply(session, packet)) return true;
    SleepMilliseconds(session.timings.checkSleepMs);
  }
  return TakeReply(session, packet);
}
