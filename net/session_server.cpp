#include "net/session_server.h"

#include <climits>
#include <cstring>

#include "net/session_lists.h"

namespace {

bool IsRegistered(const PlayerList& players, int32_t id, NlSocket connection) {
  for (const NetPlayer* player = players.first; player; player = player->next) {
    if (player->id == id && player->socket == connection) return true;
  }
  return false;
}

int32_t VisibleCount(const PlayerList& players) {
  int32_t count = 0;
  for (const NetPlayer* player = players.first; player; player = player->next) {
    if (player->hidden == 0) ++count;
  }
  return count;
}

NetPacket AnswerTo(const NetPacket& request) {
  NetPacket answer;
  answer.type = request.type;
  answer.recipient = request.sender;
  answer.sender = kServerId;
  return answer;
}

void Route(const NetSession& session, const NetPacket& message, std::vector<ServerSend>& sends) {
  if (message.recipient != kEveryPlayer) {
    const NetPlayer* target = FindPlayer(session.remotePlayers, message.recipient);
    if (target) sends.push_back({target->socket, message});
    return;
  }
  for (const NetPlayer* player = session.remotePlayers.first; player; player = player->next) {
    if (player->hidden != 0 || player->reserved != 0 || player->id == message.sender) continue;
    sends.push_back({player->socket, message});
    sends.back().packet.recipient = player->id;
  }
}

void Join(NetSession& session, const NetPacket& request, NlSocket connection,
          std::vector<ServerSend>& sends) {
  if (session.nextId == INT32_MAX) return;  // every id was handed out
  const PlayerRecord record = DecodePlayerRecord(request.payload);
  auto* player = new NetPlayer;
  player->socket = connection;
  player->id = session.nextId++;
  player->hidden = record.hidden;
  std::memcpy(player->name, record.name, sizeof player->name);
  AppendNode(session.remotePlayers, player);
  NetPacket reply;
  reply.type = MsgJoinReply;
  reply.recipient = player->id;
  reply.sender = kServerId;
  sends.push_back({connection, reply});
}

void Leave(NetSession& session, int32_t id) {
  for (NetPlayer* player = session.remotePlayers.first; player;) {
    NetPlayer* next = player->next;
    if (player->id == id) RemovePlayer(session.remotePlayers, player);
    player = next;
  }
}

void Answer(const NetSession& session, const NetPacket& request, NlSocket connection,
            std::vector<ServerSend>& sends) {
  NetPacket answer = AnswerTo(request);
  const PlayerList& players = session.remotePlayers;
  switch (request.type) {
    case MsgCountPlayers:
      SetPacketInteger(answer, VisibleCount(players));
      break;
    case MsgPlayerIdAt:
      SetPacketInteger(answer, VisiblePlayerIdAt(players, PacketInteger(request)));
      break;
    case MsgPlayerName: {
      const NetPlayer* player = FindPlayer(players, PacketInteger(request));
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
  sends.push_back({connection, answer});
}

}  // namespace

bool AcceptClientPacket(const PlayerList& remotePlayers, const NetPacket& packet,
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
                 std::vector<ServerSend>& sends) {
  switch (packet.type) {
    case MsgData:
      Route(session, packet, sends);
      break;
    case MsgJoin:
      Join(session, packet, connection, sends);
      break;
    case MsgLeave:
      Leave(session, packet.sender);
      break;
    default:
      Answer(session, packet, connection, sends);
      break;
  }
}

void RemoveConnectionPlayers(NetSession& session, NlSocket connection) {
  for (NetPlayer* player = session.remotePlayers.first; player;) {
    NetPlayer* next = player->next;
    if (player->socket == connection) RemovePlayer(session.remotePlayers, player);
    player = next;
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
