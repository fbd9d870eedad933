#include "net/session_server.h"

#include <climits>
#include <cstring>

#include "net/session_lists.h"

namespace {

bool IsRegistered(const RemotePlayers& players, int32_t id, NlSocket connection) {
  const NetPlayer* player = players.Find(id);
  return player && player->socket == connection;
}

bool HasRoom(const NetSession& session, NlSocket connection) {
  const RemotePlayers& players = session.remotePlayers;
  return players.Count() < kMaxSessionPlayers &&
         players.CountOn(connection) < kMaxPlayersPerConnection &&
         session.nextId != INT32_MAX;  // else every id was handed out
}

NetPacket AnswerTo(const NetPacket& request) {
  NetPacket answer;
  answer.type = request.type;
  answer.recipient = request.sender;
  answer.sender = kServerId;
  return answer;
}

void Route(const NetSession& session, const NetPacket& message, ServerCopies& out) {
  out.packet = message;
  if (message.recipient != kEveryPlayer) {
    const NetPlayer* target = session.remotePlayers.Find(message.recipient);
    if (target) out.sends.push_back({target->socket, message.recipient});
    return;
  }
  for (const NetPlayer* player = session.remotePlayers.List().first; player; player = player->next) {
    if (player->hidden != 0 || player->reserved != 0 || player->id == message.sender) continue;
    out.sends.push_back({player->socket, player->id});
  }
}

// Every join is answered, a refused one with no id: the client matches
// replies to its joins in order.
void Join(NetSession& session, const NetPacket& request, NlSocket connection,
          ServerCopies& out) {
  NetPacket& reply = out.packet;
  reply = NetPacket{};
  reply.type = MsgJoinReply;
  reply.recipient = kJoinRefused;
  reply.sender = kServerId;
  if (HasRoom(session, connection)) {
    const PlayerRecord record = DecodePlayerRecord(request.payload);
    auto* player = new NetPlayer;
    player->socket = connection;
    player->id = session.nextId++;
    player->hidden = record.hidden;
    std::memcpy(player->name, record.name, sizeof player->name);
    session.remotePlayers.Add(player);
    reply.recipient = player->id;
  }
  out.sends.push_back({connection, reply.recipient});
}

void Leave(NetSession& session, int32_t id) {
  if (NetPlayer* player = session.remotePlayers.Find(id)) session.remotePlayers.Remove(player);
}

void Answer(const NetSession& session, const NetPacket& request, NlSocket connection,
            ServerCopies& out) {
  NetPacket& answer = out.packet;
  answer = AnswerTo(request);
  const RemotePlayers& players = session.remotePlayers;
  switch (request.type) {
    case MsgCountPlayers:
      SetPacketInteger(answer, players.VisibleCount());
      break;
    case MsgPlayerIdAt: {
      const int32_t n = PacketInteger(request);
      SetPacketInteger(answer, n < players.VisibleCount() ? VisiblePlayerIdAt(players.List(), n) : 0);
      break;
    }
    case MsgPlayerName: {
      const NetPlayer* player = players.Find(PacketInteger(request));
      if (!player || player->name[0] == '\0') return;  // no answer at all
      SetPacketText(answer, player->name);
      break;
    }
    case MsgHello:
      SetPacketInteger(answer, 1);
      break;
    default:
      return;
  }
  out.sends.push_back({connection, answer.recipient});
}

}  // namespace

bool AcceptClientPacket(const RemotePlayers& remotePlayers, const NetPacket& packet,
                        NlSocket connection) {
  const bool fromOwnPlayer = IsRegistered(remotePlayers, packet.sender, connection);
  const bool toServer = packet.recipient == kServerId;
  switch (packet.type) {
    case MsgJoin:
      return toServer && packet.length >= kPlayerRecordSize;
    case MsgData:
      return fromOwnPlayer;
    case MsgLeave:
    case MsgCountPlayers:
    case MsgHello:
      return toServer && fromOwnPlayer;
    case MsgPlayerIdAt:
    case MsgPlayerName:
      return toServer && fromOwnPlayer && packet.length >= 4;
    default:
      return false;
  }
}

void ServePacket(NetSession& session, const NetPacket& packet, NlSocket connection,
                 ServerCopies& out) {
  out.sends.clear();
  switch (packet.type) {
    case MsgData:
      Route(session, packet, out);
      break;
    case MsgJoin:
      Join(session, packet, connection, out);
      break;
    case MsgLeave:
      Leave(session, packet.sender);
      break;
    default:
      Answer(session, packet, connection, out);
      break;
  }
}

int32_t VisiblePlayerIdAt(const PlayerList& remotePlayers, int32_t n) {
  int32_t left = n;
  for (const NetPlayer* player = remotePlayers.first; player; player = player->next) {
    if (player->hidden != 0) continue;
    if (left <= 0) return player->id;
    --left;
  }
  return 0;
}
