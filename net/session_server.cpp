#include "net/session_server.h"

#include <climits>
#include <cstring>

#include "net/session_lists.h"

namespace {

bool IsRegistered(const RemotePlayers& players, int32_t id, NlSocket connection) {
  const NetPlayer* player = players.Find(id);
  return player && player->socket == connection;
}

// Room for one more player on the connection: the connection's first
// hidden player needs no more; any other needs room in the session, and a
// peer's in its address's share and pace, of which it takes one join.
bool HasRoom(NetSession& session, NlSocket connection, bool hidden, PassClock::time_point now) {
  const RemotePlayers& players = session.remotePlayers;
  if (players.CountOn(connection) >= kMaxPlayersPerConnection) return false;
  if (hidden && players.HiddenOn(connection) == 0) return true;
  if (players.Count() >= kMaxSessionPlayers) return false;
  uint32_t ip = 0;
  if (!players.AddressOf(connection, &ip)) return true;  // the host's own
  return players.CountFrom(ip) < session.limits.playersPerAddress &&
         session.joinPace.Take(ip, now, session.limits);
}

// The next id no player has: ids go up from kFirstPlayerId and, once the
// last one was given, start there again, passing over the players still
// in the session; an id comes back only after two billion joins.
int32_t NextFreeId(NetSession& session) {
  for (;;) {
    const int32_t id = session.nextId;
    session.nextId = id >= INT32_MAX ? kFirstPlayerId : id + 1;
    if (id >= kFirstPlayerId && !session.remotePlayers.Find(id)) return id;
  }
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
          ServerCopies& out, PassClock::time_point now) {
  NetPacket& reply = out.packet;
  reply = NetPacket{};
  reply.type = MsgJoinReply;
  reply.recipient = kJoinRefused;
  reply.sender = kServerId;
  const PlayerRecord record = DecodePlayerRecord(request.payload);
  if (HasRoom(session, connection, record.hidden != 0, now)) {
    auto* player = new NetPlayer;
    player->socket = connection;
    player->id = NextFreeId(session);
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
                 ServerCopies& out, PassClock::time_point now) {
  out.sends.clear();
  switch (packet.type) {
    case MsgData:
      Route(session, packet, out);
      break;
    case MsgJoin:
      Join(session, packet, connection, out, now);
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
