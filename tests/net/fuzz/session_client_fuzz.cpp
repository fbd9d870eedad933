// The receiving side of the session worker on the scripted back end: the
// own connection brings what the input says, between the moves of the
// commands (players added and given up, messages taken, queries asked,
// answered and given up). The session must stay whole: join replies go to
// the joins in the order they were sent, queues stay within their bound,
// only the waited query takes an answer, and no player of ours is left.
//
// Input: a list of moves, each a byte and the bytes it reads:
//   0 add a player (hidden when the next byte is odd)
//   1 send the joins of new players
//   2 give up player k (the next byte)            3 take player k's message
//   4 ask a query (type from the next byte)      5 take the answer
//   6 give the query up                           8 flood player k
//   7 packets arrive: a count byte, then per packet a type, a recipient,
//     a sender and a length byte, the payload, and a damage byte

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "net/net_session.h"
#include "net/nl/nl_back_end.h"
#include "net/nl/testing/scripted_nl_back_end.h"
#include "net/query_server.h"
#include "net/session_client.h"
#include "net/session_control.h"
#include "net/session_lists.h"

namespace {

constexpr NlSocket kOwn = 7;  // no socket has it: only the script answers
constexpr int32_t kMostPlayers = 48;
constexpr int32_t kQueryPlayer = 150;
constexpr uint8_t kQueryTypes[] = {MsgCountPlayers, MsgPlayerIdAt, MsgPlayerName, MsgHello};

ScriptedNlBackEnd* backEnd = nullptr;

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  int32_t Int() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | Byte();
    return static_cast<int32_t>(value);
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

struct Model {
  int32_t nextId = 200;  // the server gives every id once
  int32_t players = 0;
  uint8_t asked = 0;  // the waited query's type, 0 when none
};

NetPlayer* PlayerAt(NetSession& session, uint8_t k) {
  if (session.localPlayers.count == 0) return nullptr;
  int32_t index = k % session.localPlayers.count;
  NetPlayer* player = session.localPlayers.first;
  while (index-- > 0) player = player->next;
  return player;
}

std::string Wire(const NetPacket& packet) {
  uint8_t bytes[kNetPacketSize];
  const int32_t size = EncodeNetPacket(packet, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
}

int32_t Recipient(NetSession& session, Input& in) {
  const uint8_t choice = in.Byte();
  switch (choice % 4) {
    case 0: {
      NetPlayer* player = PlayerAt(session, in.Byte());
      return player ? player->id : kEveryPlayer;
    }
    case 1:
      return kEveryPlayer;
    case 2:
      return kServerId;
    default:
      return in.Int();
  }
}

// One packet as the server (or a broken one) might send it.
std::string Packet(NetSession& session, Model& model, Input& in) {
  static constexpr uint8_t kTypes[] = {MsgJoinReply, MsgData,       MsgData,       MsgCountPlayers,
                                       MsgPlayerIdAt, MsgPlayerName, MsgHello,      MsgJoin,
                                       MsgLeave,      0,             105,           MsgJoinReply};
  const uint8_t pick = in.Byte();
  NetPacket packet;
  packet.type = pick < 240 ? kTypes[pick % sizeof kTypes] : pick;
  packet.recipient = Recipient(session, in);
  packet.sender = in.Byte() % 3 == 0 ? in.Int() : kServerId;
  if (packet.type == MsgJoinReply && packet.recipient > 0) packet.recipient = model.nextId++;
  if (packet.type >= kFirstRequestType && packet.recipient > 0) packet.recipient = kQueryPlayer;
  packet.length = in.Byte() % 40;
  for (int32_t i = 0; i < packet.length; ++i) packet.payload[i] = in.Byte();
  std::string wire = Wire(packet);
  const uint8_t damage = in.Byte();
  if (damage >= 224) wire[damage % wire.size()] ^= static_cast<char>(damage);
  if (damage >= 248) wire.resize(damage % wire.size());
  return wire;
}

void Check(NetSession& session, const Model& model) {
  SessionLock hold(session);
  if (session.joinRepliesTaken > session.joinsSent) std::abort();
  for (const NetPlayer* player = session.localPlayers.first; player; player = player->next) {
    // Joined only by the reply in its place in line; waiting only while
    // its reply has not come.
    if (player->id >= 0 &&
        (player->joinTicket == 0 || player->joinTicket > session.joinRepliesTaken)) {
      std::abort();
    }
    if (player->id == kPlayerJoinSent && player->joinTicket != 0 &&
        player->joinTicket <= session.joinRepliesTaken) {
      std::abort();
    }
    int32_t count = 0;
    for (const PacketNode* node = player->queue.first; node; node = node->next) {
      if (node->type != MsgData || node->recipient != player->id) std::abort();
      if (node->length < 0 || node->length > kNetMaxText || node->Payload()[node->length] != 0) {
        std::abort();
      }
      ++count;
    }
    if (count != player->queue.count || count > kMaxQueuedMessages) std::abort();
  }
  if (session.replies.count > 1 || session.queries.Size() > kMaxPendingQueries) std::abort();
  if (session.replies.count == 1 && session.replies.first->type != model.asked) std::abort();
}

// The session's writes must be joins, leaves and requests of our own, and
// never a leave for one of our players.
void CheckWrites(NetSession& session) {
  for (const std::string& write : backEnd->TakenWrites(kOwn)) {
    NetPacket packet;
    if (!DecodeNetPacket(reinterpret_cast<const uint8_t*>(write.data()),
                         static_cast<int32_t>(write.size()), &packet)) {
      std::abort();
    }
    if (packet.type == MsgLeave) {
      SessionLock hold(session);
      if (FindPlayer(session.localPlayers, packet.sender)) std::abort();
    } else if (packet.type != MsgJoin && packet.type < kFirstRequestType) {
      std::abort();
    }
  }
}

void Move(NetSession& session, SessionClient& client, Model& model, Input& in) {
  const uint8_t move = in.Byte() % 9;
  NetPacket packet;
  switch (move) {
    case 0:
      if (model.players < kMostPlayers) {
        auto* player = new NetPlayer;
        player->hidden = in.Byte() & 1;
        CopyPlayerName(player->name, std::to_string(model.players++).c_str());
        SessionLock hold(session);
        AppendNode(session.localPlayers, player);
      }
      break;
    case 1:
      client.SendJoins();
      break;
    case 2: {
      // What a command that stops waiting does.
      SessionLock hold(session);
      NetPlayer* player = PlayerAt(session, in.Byte());
      if (player && player->id < 0) player->id = kPlayerGivenUp;
      break;
    }
    case 3: {
      NetPlayer* player = nullptr;
      {
        SessionLock hold(session);
        player = PlayerAt(session, in.Byte());
      }
      if (player && player->id >= 0) TakeMessage(session, player->id, &packet);
      break;
    }
    case 4:
      if (model.asked == 0) {
        packet.type = kQueryTypes[in.Byte() % sizeof kQueryTypes];
        SetPacketInteger(packet, in.Byte());
        SendQuery(session, packet);
        model.asked = packet.type;
      }
      break;
    case 5:
      if (model.asked != 0 && TakeAnswer(session, packet)) {
        if (packet.type != model.asked) std::abort();
        model.asked = 0;
      }
      break;
    case 6:
      if (model.asked != 0) {
        if (TakeAnswerOrGiveUp(session, packet) && packet.type != model.asked) std::abort();
        model.asked = 0;
      }
      break;
    case 7: {
      std::vector<ScriptedNlBackEnd::Read> reads;
      const int count = 1 + in.Byte() % 16;
      for (int i = 0; i < count && in.More(); ++i) reads.push_back({Packet(session, model, in), 0});
      backEnd->ScriptReads(kOwn, std::move(reads));
      client.ReadOwnConnection();
      break;
    }
    case 8: {
      NetPlayer* player = nullptr;
      {
        SessionLock hold(session);
        player = PlayerAt(session, in.Byte());
      }
      if (!player || player->id < 0) break;
      NetPacket message;
      message.type = MsgData;
      message.recipient = player->id;
      message.sender = 300;
      SetPacketText(message, "flood");
      backEnd->ScriptReads(kOwn, std::vector<ScriptedNlBackEnd::Read>(kMaxQueuedMessages + 8,
                                                                      {Wire(message), 0}));
      client.ReadOwnConnection();
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  backEnd = new ScriptedNlBackEnd;
  backEnd->TakeWrites(kOwn);
  UseNlBackEnd(backEnd);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  NetSession* session = CreateNetSession();
  ResetSession(*session);
  session->ownSocket = kOwn;
  session->queryPlayerId = kQueryPlayer;
  session->timings.sendBusyWaitMs = 0;
  {
    SessionClient client(*session);
    Model model;
    Input in(data, size);
    while (in.More()) {
      Move(*session, client, model, in);
      Check(*session, model);
      CheckWrites(*session);
    }
  }
  // Whatever the script still holds belongs to this input alone.
  while (backEnd->ScriptedReadsLeft(kOwn) > 0) {
    uint8_t scratch[kNlMaxMessage];
    nlRead(kOwn, scratch, sizeof scratch);
  }
  ResetSession(*session);
  FreeQueue(session->replies);
  FreeQueue(session->incoming);
  nlMutexDestroy(&session->mutex);
  delete session;
  return 0;
}
