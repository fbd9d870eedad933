// The receiving side of the session worker on the scripted back end: the
// own connection brings what the input says, between the moves of the
// commands (players added, waited for and given up, messages taken,
// queries asked, waited for, answered and given up, messages sent), and
// the writes on it fail or find it busy when the input says so; a read can
// end the connection (closed by the host, or reset) or fail otherwise.
// Time moves on a scripted send clock, as messages wait for a busy
// connection and when the input says. The session must stay whole: join
// replies go to the joins in the order they were sent, a join or request
// that did not go out takes no place in line, queues stay within their
// bound and drop what finds them full (a hidden player's queue takes
// nothing), only the waited query takes an answer, and no player of ours
// is left. The connection counts as ended exactly once an end was read or
// a message's write failed twice; then messages answer 0 and queries
// fail, neither writing anything. It refuses writes from the first write
// it found busy until one is taken, whichever call wrote; a message waits
// while it is busy and is taken when it has room within the stall limit,
// and answers 0 at once when the connection has refused writes that long.
//
// Input: a list of moves, each a byte and the bytes it reads:
//   0 add a player (hidden when the next byte is odd)
//   1 send the joins of new players
//   2 give up player k (the next byte)            3 take player k's message
//   4 ask a query (type from the next byte)      5 take the answer
//   6 give the query up                           8 flood player k
//   7 packets arrive: a count byte, then per packet a type, a recipient,
//     a sender and a length byte, the payload, and a damage byte; a type
//     byte of 252 to 255 is a read instead that ends the connection as
//     closed, as reset, fails otherwise, or finds nothing
//   9 the next writes fail: a count byte, then per write a byte (odd: an
//     error, even: the connection busy)
//  10 wait for player k's join (checks from the next byte)
//  11 a whole query with its waits: a byte (top bit: the query player is
//     forgotten first, and joined again), the type, the checks
//  12 a message: a sender byte, a recipient choice, a length byte (255:
//     past the longest text)
//  13 time passes: a byte of milliseconds
//  14 the stall limit: a byte (milliseconds, at most kLongestStallLimitMs)

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "net/net_session.h"
#include "net/nl/nl_back_end.h"
#include "net/nl/testing/scripted_nl_back_end.h"
#include "net/query_server.h"
#include "net/session_client.h"
#include "net/session_control.h"
#include "net/session_lists.h"
#include "tests/net/scripted_send_clock.h"

namespace {

constexpr NlSocket kOwn = 7;  // no socket has it: only the script answers
constexpr int32_t kMostPlayers = 48;
constexpr int32_t kQueryPlayer = 150;
constexpr int32_t kLongestStallLimitMs = 15;
constexpr int64_t kNanosecondsPerMs = ScriptedSendClock::kNanosecondsPerMs;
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
  std::vector<std::string> writes;  // taken since the last check
  // Write answers scripted for this input and not yet used, and how many
  // the back end had used when they were last counted; reads scripted and
  // not yet used, each marked when it ends the connection.
  std::deque<int32_t> writeAnswers;
  int32_t writesUsed = 0;
  std::deque<bool> readsEnding;
  bool ended = false;  // the connection ended: read, or a message's write failed
  ScriptedSendClock clock;  // the session's
  // Since when on the clock the connection has refused every write.
  std::optional<int64_t> refusingSince;
};

// Drops what the session used of the script since the last call, and
// answers how many of the write answers found the connection busy (a 0
// that answered an error's retry is part of that failure). A used read
// that ends the connection ends it in the model.
int32_t Used(Model& model) {
  const int32_t writesUsed = backEnd->ScriptedWriteCount();
  int32_t busy = 0;
  bool retry = false;
  for (; model.writesUsed < writesUsed; ++model.writesUsed) {
    const int32_t answer = model.writeAnswers.front();
    model.writeAnswers.pop_front();
    if (!retry && answer == 0) ++busy;
    retry = !retry && answer == -1;
  }
  while (model.readsEnding.size() > backEnd->ScriptedReadsLeft(kOwn)) {
    model.ended = model.ended || model.readsEnding.front();
    model.readsEnding.pop_front();
  }
  return busy;
}

void ScriptReads(Model& model, std::vector<ScriptedNlBackEnd::Read> reads,
                 std::vector<bool> ending) {
  backEnd->ScriptReads(kOwn, std::move(reads));
  model.readsEnding.insert(model.readsEnding.end(), ending.begin(), ending.end());
}

// The writes the session made since the last call, kept for CheckWrites.
void CollectWrites(Model& model) {
  for (std::string& write : backEnd->TakenWrites(kOwn)) model.writes.push_back(std::move(write));
}

// Writes of a packet type in this move (CheckWrites empties them after each).
size_t WritesOfType(Model& model, uint8_t type) {
  CollectWrites(model);
  size_t count = 0;
  for (const std::string& write : model.writes) {
    if (write.size() > 4 && static_cast<uint8_t>(write[4]) == type) ++count;
  }
  return count;
}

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
std::string Packet(NetSession& session, Model& model, Input& in, uint8_t pick) {
  static constexpr uint8_t kTypes[] = {MsgJoinReply, MsgData,       MsgData,       MsgCountPlayers,
                                       MsgPlayerIdAt, MsgPlayerName, MsgHello,      MsgJoin,
                                       MsgLeave,      0,             105,           MsgJoinReply};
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

// One read of the own connection: a packet, or the connection's end (by
// the host's close, or a reset), another failure, or nothing waiting.
ScriptedNlBackEnd::Read Arriving(NetSession& session, Model& model, Input& in, bool* ends) {
  static constexpr int32_t kErrors[] = {kNlConnectionClosed, kNlConnectionBroken, kNlSystemError,
                                        0};
  const uint8_t pick = in.Byte();
  *ends = pick == 252 || pick == 253;
  if (pick < 252) return {Packet(session, model, in, pick), 0};
  return {"", kErrors[pick - 252]};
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
    // No game reads a hidden player: its queue takes nothing.
    if (player->hidden != 0 && player->queue.count != 0) std::abort();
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
  if (session.ownConnectionGone != model.ended) std::abort();
  if (session.ownRefusingSince != model.refusingSince.value_or(kOwnConnectionTaking)) std::abort();
}

// Since when the connection has refused writes, after a move that began at
// start and found it busy busy times: a write taken ends it (the script's
// answers come before any write is taken); else it began at the move's
// first busy write, unless it had begun before. That write is the move's
// first try: only a message sleeps between tries, and none before its first.
void Refused(Model& model, int32_t busy, int64_t start) {
  CollectWrites(model);
  if (!model.writes.empty()) {
    model.refusingSince.reset();
  } else if (busy > 0 && !model.refusingSince) {
    model.refusingSince = start;
  }
}

// The session's writes must be joins, leaves, requests and messages of
// our own, and never a leave for one of our players.
void CheckWrites(NetSession& session, Model& model) {
  CollectWrites(model);
  for (const std::string& write : model.writes) {
    NetPacket packet;
    if (!DecodeNetPacket(reinterpret_cast<const uint8_t*>(write.data()),
                         static_cast<int32_t>(write.size()), &packet)) {
      std::abort();
    }
    if (packet.type == MsgLeave) {
      SessionLock hold(session);
      if (FindPlayer(session.localPlayers, packet.sender)) std::abort();
    } else if (packet.type != MsgJoin && packet.type != MsgData &&
               packet.type < kFirstRequestType) {
      std::abort();
    }
  }
  model.writes.clear();
}

// A flood of a full queue's worth and more for one player, read whole: the
// queue keeps what it had room for and drops the rest.
void Flood(NetSession& session, SessionClient& client, Model& model, NetPlayer* player) {
  NetPacket message;
  message.type = MsgData;
  message.recipient = player->id;
  message.sender = 300;
  SetPacketText(message, "flood");
  constexpr int32_t kFlood = kMaxQueuedMessages + 8;
  // Exact only when no earlier read waits in front of the flood.
  const bool exact = backEnd->ScriptedReadsLeft(kOwn) == 0;
  int32_t queued = 0;
  uint64_t dropped = 0;
  {
    SessionLock hold(session);
    queued = player->queue.count;
    dropped = player->droppedMessages;
  }
  ScriptReads(model, std::vector<ScriptedNlBackEnd::Read>(kFlood, {Wire(message), 0}),
              std::vector<bool>(kFlood, false));
  client.ReadOwnConnection();
  if (!exact || backEnd->ScriptedReadsLeft(kOwn) != 0) return;
  SessionLock hold(session);
  const int32_t room = player->hidden != 0 ? 0 : kMaxQueuedMessages - queued;
  if (player->queue.count != queued + room) std::abort();
  if (player->droppedMessages != dropped + static_cast<uint64_t>(kFlood - room)) std::abort();
}

// The next writes on the own connection answer an error or busy, as the
// input says; a send tries an error once more.
void FailWrites(Model& model, Input& in) {
  const int count = 1 + in.Byte() % 4;
  std::vector<int32_t> answers;
  for (int i = 0; i < count; ++i) answers.push_back(in.Byte() % 2 == 1 ? -1 : 0);
  backEnd->ScriptWrites(kOwn, answers);
  model.writeAnswers.insert(model.writeAnswers.end(), answers.begin(), answers.end());
}

struct SendOutcome {
  bool taken = false;
  bool ends = false;
  int64_t sleptNs = 0;
};

// What a message's send does, tried against the write answers scripted
// ahead of it: taken at a try the connection takes at once or at the
// retry after an error; the connection ended when that retry fails too;
// while it is busy, tried again after a sleep, until it has refused every
// write for the stall limit: the send then answers 0 without sleeping.
// now: the send clock's time as the send begins.
SendOutcome ExpectedSend(const NetSession& session, const Model& model, int64_t now) {
  const std::deque<int32_t>& next = model.writeAnswers;
  const int64_t limit = int64_t{session.timings.stallLimitMs} * kNanosecondsPerMs;
  std::optional<int64_t> since = model.refusingSince;
  SendOutcome outcome;
  for (size_t at = 0;; ++at) {
    if (at == next.size() || (next[at] == -1 && at + 1 == next.size())) {
      outcome.taken = true;
      return outcome;
    }
    if (next[at] == -1) {
      outcome.ends = true;
      return outcome;
    }
    if (!since) since = now;
    if (now - *since >= limit) return outcome;
    now += kBusyRetryMs * kNanosecondsPerMs;
    outcome.sleptNs += kBusyRetryMs * kNanosecondsPerMs;
  }
}

void SendMessage(NetSession& session, Model& model, Input& in) {
  const int32_t sender = in.Byte();
  const int32_t recipient = Recipient(session, in);
  const uint8_t length = in.Byte();
  const std::string text(length == 255 ? kNetMaxText + 1 : length % 40, 'm');
  const int64_t start = model.clock.NowNanoseconds();
  SendOutcome expected;
  if (!model.ended && text.size() <= static_cast<size_t>(kNetMaxText)) {
    expected = ExpectedSend(session, model, start);
  }
  if (SendTextMessage(session, sender, recipient, text.c_str()) != expected.taken) std::abort();
  if (model.clock.NowNanoseconds() - start != expected.sleptNs) std::abort();
  if (WritesOfType(model, MsgData) != (expected.taken ? 1u : 0u)) std::abort();
  model.ended = model.ended || expected.ends;
}

void Move(NetSession& session, SessionClient& client, Model& model, Input& in) {
  const uint8_t move = in.Byte() % 15;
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
    case 1: {
      // Only a join that went out takes a place in line for a reply.
      const uint64_t sent = session.joinsSent;
      client.SendJoins();
      if (WritesOfType(model, MsgJoin) != session.joinsSent - sent) std::abort();
      break;
    }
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
        // A request that did not go out is not pending (at the bound, the
        // oldest made way for it all the same).
        const size_t pending = session.queries.Size();
        SendQuery(session, packet);
        const bool sent = WritesOfType(model, packet.type) == 1;
        if (session.queries.Size() != (sent ? std::min(pending + 1, kMaxPendingQueries)
                                            : std::min(pending, kMaxPendingQueries - 1))) {
          std::abort();
        }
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
      std::vector<bool> ending;
      const int count = 1 + in.Byte() % 16;
      for (int i = 0; i < count && in.More(); ++i) {
        bool ends = false;
        reads.push_back(Arriving(session, model, in, &ends));
        ending.push_back(ends);
      }
      ScriptReads(model, std::move(reads), std::move(ending));
      client.ReadOwnConnection();
      break;
    }
    case 8: {
      NetPlayer* player = nullptr;
      {
        SessionLock hold(session);
        player = PlayerAt(session, in.Byte());
      }
      if (player && player->id >= kFirstPlayerId) Flood(session, client, model, player);
      break;
    }
    case 9:
      FailWrites(model, in);
      break;
    case 10: {
      NetPlayer* player = nullptr;
      {
        SessionLock hold(session);
        player = PlayerAt(session, in.Byte());
      }
      session.timings.checkCount = in.Byte() % 4;
      int32_t id = 0;
      // What a command waiting for its player does; nothing answers meanwhile.
      if (player && player->id != kPlayerGivenUp) {
        const int32_t before = player->id;
        if (WaitForJoin(session, player, &id) != (before >= 0)) std::abort();
        if (before < 0 && player->id != kPlayerGivenUp) std::abort();
      }
      break;
    }
    case 11: {
      const uint8_t how = in.Byte();
      packet.type = kQueryTypes[in.Byte() % sizeof kQueryTypes];
      SetPacketInteger(packet, 1);
      session.timings.checkCount = in.Byte() % 4;
      if (model.asked != 0) break;
      if (how & 0x80) session.queryPlayerId = -1;
      // No answer can come while the command waits: it gives up; after
      // the end it asks nothing.
      if (QueryServer(session, packet)) std::abort();
      if (model.ended && WritesOfType(model, packet.type) + WritesOfType(model, MsgJoin) != 0) {
        std::abort();
      }
      if ((how & 0x80) && session.queryPlayerId != -1) std::abort();
      if (session.queryPlayerId < 0) session.queryPlayerId = kQueryPlayer;
      break;
    }
    case 12:
      SendMessage(session, model, in);
      break;
    case 13:
      model.clock.Pass(in.Byte());
      break;
    case 14:
      session.timings.stallLimitMs = in.Byte() % (kLongestStallLimitMs + 1);
      break;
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
  // The waits give up at once: only the worker could answer them; a
  // message's send waits for no host until the input sets a stall limit.
  session->timings.checkCount = 0;
  session->timings.checkSleepMs = 0;
  session->timings.stallLimitMs = 0;
  {
    SessionClient client(*session);
    Model model;
    session->sendClock = &model.clock;
    model.writesUsed = backEnd->ScriptedWriteCount();
    Input in(data, size);
    while (in.More()) {
      const int64_t start = model.clock.NowNanoseconds();
      Move(*session, client, model, in);
      Refused(model, Used(model), start);
      Check(*session, model);
      CheckWrites(*session, model);
    }
    // Write answers still scripted belong to this input alone.
    for (size_t left = model.writeAnswers.size(); left > 0; --left) nlWrite(kOwn, "x", 1);
    session->sendClock = nullptr;
  }
  // Whatever the script still holds belongs to this input alone.
  while (backEnd->ScriptedReadsLeft(kOwn) > 0) {
    uint8_t scratch[kNlMaxMessage];
    nlRead(kOwn, scratch, sizeof scratch);
  }
  ResetSession(*session);
  FreeQueue(session->replies);
  nlMutexDestroy(&session->mutex);
  delete session;
  return 0;
}
