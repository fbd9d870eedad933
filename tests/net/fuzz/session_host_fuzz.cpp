// The hosting side of the session worker, a pass at a time on a clock of
// the input's: peers on loopback connections whose host sides read, on the
// scripted back end, what the input says each pass (messages to a player
// or to everybody, joins, leaves, requests, forged senders and other
// hostile packets, or the end of the connection), and whose sockets take
// what it says (everything, a few packets and then nothing, nothing, a
// write that fails once or for good). An input may first fill the host
// with idle connections past the 100 it serves.
//
// Checked after every pass: every player gets each sender's messages in
// the order sent, none missing between two it got, only those meant for
// it; a forged packet changes nothing; the host's buffers hold no more
// than a connection's buffer for each connection and the room shared by
// those that take nothing; a connection is let go only when its read
// ended, a write failed for good, or its socket refused at three offers at
// least since it last took all it was offered, and it is let go in the
// very pass its read ends or a write fails for good. At the end every
// socket takes all it is offered until nothing is left to send: every
// player still there has got every message meant for it from every sender
// still there, every join was answered and every request that is always
// answered was.
//
// Input: a header, then passes.
//   header: the peer count (2 to 6), each peer's player count (1 to 3),
//           a byte: the stall limit (low three bits, 100 ms steps), and in
//           its top bit a crowd of idle connections, one more than the
//           host has room for
//   a pass: the clock's step (4 ms steps), then four bytes a peer: a
//           count; who (high half: which of its players; low half: to whom,
//           0 everybody, or which hostile packet); what (top bit: messages
//           of 1,000 bytes; low three bits: 0 to 3 messages, 4 joins, 5 a
//           leave of one of its players, 6 requests, 7 hostile packets);
//           what its socket does (below; one that takes some takes 1, 4,
//           16 or 64 packets, as the low bits of who say)

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "net/connection_lag.h"
#include "net/net_session.h"
#include "net/nl/nl_back_end.h"
#include "net/nl/nl_layer_settings.h"
#include "net/nl/testing/scripted_nl_back_end.h"
#include "net/session_host.h"
#include "net/session_lists.h"
#include "net/session_server.h"

namespace {

ScriptedNlBackEnd* backEnd = nullptr;
NlSocket listener = kNlInvalid;
NlAddress listenerAddress;

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool More() const { return at_ < size_; }
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

std::string Wire(const NetPacket& packet) {
  uint8_t bytes[kNetPacketSize];
  const int32_t size = EncodeNetPacket(packet, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
}

NetPacket Packet(uint8_t type, int32_t to, int32_t from) {
  NetPacket packet;
  packet.type = type;
  packet.recipient = to;
  packet.sender = from;
  return packet;
}

// A message numbered number: its text starts with the number.
NetPacket Message(int32_t to, int32_t from, int number, size_t size) {
  std::string text = std::to_string(number) + ":";
  text.resize(std::max(size, text.size()), 'm');
  NetPacket packet = Packet(MsgData, to, from);
  SetPacketText(packet, text.c_str());
  return packet;
}

NetPacket Join(const std::string& name, bool hidden) {
  PlayerRecord record;
  record.hidden = hidden ? 1 : 0;
  CopyPlayerName(record.name, name.c_str());
  NetPacket join = Packet(MsgJoin, kServerId, 0);
  join.length = kPlayerRecordSize;
  EncodePlayerRecord(record, join.payload);
  return join;
}

// What a peer's socket does in a pass.
enum class Socket { kTakesAll, kTakesSome, kRefuses, kFailsOnce, kFails, kCloses, kResets };

Socket SocketFrom(uint8_t byte) {
  if (byte < 160 || byte >= 252) return Socket::kTakesAll;
  if (byte < 200) return Socket::kTakesSome;
  if (byte < 236) return Socket::kRefuses;
  if (byte < 242) return Socket::kFailsOnce;
  if (byte < 248) return Socket::kFails;
  return byte < 250 ? Socket::kCloses : Socket::kResets;
}

struct Peer {
  NlSocket own = kNlInvalid;   // the peer's end, real
  NlSocket side = kNlInvalid;  // the host's end, scripted
  // Its players that joined and did not leave, the first of them for
  // good (so that whether the connection is served shows).
  std::vector<int32_t> ids;
  Socket socket = Socket::kTakesAll;  // in this pass
  bool gone = false;
  bool endScripted = false;
  int refusals = 0;  // passes that refused since it last took all it was offered
  int joins = 0;     // joins sent
  int joinReplies = 0;
  std::map<uint8_t, int> requests;  // by type, from its own players
  std::map<uint8_t, int> answers;   // by type
};

// A message sent: to whom, and whether the server takes it (its sender is
// a player of the connection it came on).
struct Sent {
  int32_t to;
  bool taken;
};

// How far a player got in one sender's messages: the place after the last
// it got; before it got any, the first place it cannot miss.
struct Progress {
  size_t next = 0;
  bool got = false;
};

struct Model {
  std::vector<Peer> peers;
  std::map<int32_t, size_t> peerOf;  // every player that ever joined
  std::set<int32_t> hidden;
  std::set<int32_t> left;  // whose leave was sent
  std::vector<int32_t> everyone;
  std::map<int32_t, std::vector<Sent>> sent;  // by sender
  std::map<std::pair<int32_t, int32_t>, Progress> progress;  // by recipient and sender
  int64_t writes = 0;
};

bool MeantFor(const Model& model, const Sent& sent, int32_t recipient, int32_t sender) {
  if (!sent.taken) return false;
  return sent.to == recipient || (sent.to == kEveryPlayer && recipient != sender && !model.hidden.count(recipient));
}

// A player the model learns of: it cannot miss what is sent from now on.
void Learn(Model& model, size_t peer, int32_t id, bool hidden) {
  if (model.peerOf.count(id)) return;
  model.peerOf[id] = peer;
  model.everyone.push_back(id);
  if (hidden) model.hidden.insert(id);
  model.peers[peer].ids.push_back(id);
  for (const auto& [sender, messages] : model.sent) {
    model.progress.try_emplace({id, sender}, Progress{messages.size(), false});
  }
}

// A write the host's side of a peer's connection took.
void Took(Model& model, size_t peer, const std::string& write) {
  ++model.writes;
  NetPacket packet;
  if (!DecodeNetPacket(reinterpret_cast<const uint8_t*>(write.data()), static_cast<int32_t>(write.size()), &packet)) {
    std::abort();  // the host sends packets only
  }
  Peer& to = model.peers[peer];
  if (packet.type == MsgJoinReply) {
    ++to.joinReplies;
    return;
  }
  if (packet.type >= MsgCountPlayers && packet.type <= MsgHello) {
    ++to.answers[packet.type];
    return;
  }
  if (packet.type != MsgData) std::abort();
  const auto owner = model.peerOf.find(packet.recipient);
  if (owner != model.peerOf.end() && owner->second != peer) std::abort();  // another connection's player
  // One that joined in this very pass is learned now.
  if (owner == model.peerOf.end()) Learn(model, peer, packet.recipient, false);
  const std::vector<Sent>& sent = model.sent[packet.sender];
  const long number = std::strtol(reinterpret_cast<const char*>(packet.payload), nullptr, 10);
  if (number < 0 || static_cast<size_t>(number) >= sent.size() ||
      !MeantFor(model, sent[static_cast<size_t>(number)], packet.recipient, packet.sender)) {
    std::abort();
  }
  const size_t at = static_cast<size_t>(number);
  Progress& progress = model.progress[{packet.recipient, packet.sender}];
  if (progress.got || at >= progress.next) {
    if (at < progress.next) std::abort();  // twice, or out of order
    for (size_t m = progress.next; m < at; ++m) {
      if (MeantFor(model, sent[m], packet.recipient, packet.sender)) std::abort();  // one missing
    }
  }
  progress.next = at + 1;
  progress.got = true;
}

// The peers connect and join their players over the real connections; the
// host's ends are found by the players' names. False when the machine
// would not let them (nothing checked then).
bool JoinPeers(NetSession& session, SessionHost& host, Model& model, uint64_t& pass, const std::vector<int>& players) {
  int32_t total = 0;
  for (size_t p = 0; p < model.peers.size(); ++p) {
    Peer& peer = model.peers[p];
    peer.own = nlOpen(0, NL_RELIABLE_PACKETS);
    if (peer.own == kNlInvalid || !nlConnect(peer.own, &listenerAddress)) return false;
    for (int i = 0; i < players[p]; ++i) {
      if (WritePacket(peer.own, Join("p" + std::to_string(p), false)) != PacketWrite::kTaken) return false;
    }
    total += players[p];
  }
  for (int tries = 0; tries < 2000; ++tries) {
    {
      SessionLock hold(session);
      if (session.remotePlayers.Count() == total) break;
    }
    if (!host.Pass({PassClock::time_point{}, pass})) return false;
    session.passes = ++pass;
    if (tries > 50) std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  SessionLock hold(session);
  if (session.remotePlayers.Count() != total) return false;
  for (size_t p = 0; p < model.peers.size(); ++p) {
    const std::string name = "p" + std::to_string(p);
    for (const NetPlayer* player = session.remotePlayers.List().first; player; player = player->next) {
      if (name != player->name) continue;
      Learn(model, p, player->id, false);
      model.peers[p].side = player->socket;
    }
  }
  return true;
}

// Idle connections, one more than the host has room for beside the peers
// and the place it keeps for its own connection: it accepts every one
// waiting, and closes the one past its room at once. True when exactly
// one of them met its end; false when the machine would not let them open
// (nothing checked then).
bool Crowd(NetSession& session, SessionHost& host, Model& model, uint64_t& pass, std::vector<NlSocket>& crowd) {
  const size_t count = static_cast<size_t>(kMaxConnections) - 1 - model.peers.size() + 1;
  for (size_t i = 0; i < count; ++i) {
    crowd.push_back(nlOpen(0, NL_RELIABLE_PACKETS));
    if (crowd.back() == kNlInvalid || !nlConnect(crowd.back(), &listenerAddress)) return false;
  }
  for (size_t i = 0; i < count + 2; ++i) {
    if (!host.Pass({PassClock::time_point{}, pass})) std::abort();
    session.passes = ++pass;
  }
  const NlGroup group = nlGroupCreate();
  for (NlSocket socket : crowd) nlGroupAddSocket(group, socket);
  std::vector<NlSocket> ready(crowd.size());
  int32_t ended = 0;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (ended == 0 && std::chrono::steady_clock::now() < giveUp) {
    ended = nlPollGroup(group, kNlReadStatus, ready.data(), static_cast<int32_t>(ready.size()), 10);
  }
  nlGroupDestroy(group);
  if (ended != 1) std::abort();
  uint8_t byte;
  if (nlRead(ready[0], &byte, 1) != -1) std::abort();
  return true;
}

// Each host end is kept readable by a real message that is never read
// (its reads are scripted from here on); waits until the system has it.
bool KeepReadable(std::vector<Peer>& peers) {
  const NlGroup group = nlGroupCreate();
  for (Peer& peer : peers) {
    if (WritePacket(peer.own, Packet(MsgData, 1 << 30, peer.ids[0])) != PacketWrite::kTaken) return false;
    nlGroupAddSocket(group, peer.side);
  }
  NlSocket sockets[8];
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  bool all = false;
  while (!all && std::chrono::steady_clock::now() < giveUp) {
    all = nlPollGroup(group, kNlReadStatus, sockets, 8, 10) == static_cast<int32_t>(peers.size());
  }
  nlGroupDestroy(group);
  return all;
}

// Packets no server takes: a message or a leave or a request in another
// player's name, a reply, a join to a player or one too short, a type of
// no message, bytes of no packet, a read that fails without an end.
void Hostile(Model& model, const Peer& peer, uint8_t which, std::vector<ScriptedNlBackEnd::Read>& reads) {
  int32_t other = 1 << 20;  // nobody
  for (int32_t id : model.everyone) {
    if (std::find(peer.ids.begin(), peer.ids.end(), id) == peer.ids.end()) other = id;
  }
  NetPacket packet;
  switch (which % 8) {
    case 0:
      packet = Message(kEveryPlayer, other, -1, 8);
      break;
    case 1:
      packet = Message(peer.ids[0], 1 << 20, -1, 8);
      break;
    case 2:
      packet = Packet(MsgLeave, kServerId, other);
      break;
    case 3:
      packet = Packet(MsgCountPlayers, kServerId, other);
      break;
    case 4:
      packet = Join("p", false);
      packet.recipient = peer.ids[0];
      break;
    case 5:
      packet = Join("p", false);
      packet.length = kPlayerRecordSize - 1;
      break;
    case 6:
      packet = Packet(which & 8 ? 77 : MsgJoinReply, kServerId, peer.ids[0]);
      break;
    default:
      reads.push_back(which & 8 ? ScriptedNlBackEnd::Read{"KLVX\x03", 0} : ScriptedNlBackEnd::Read{"", kNlTimedOut});
      return;
  }
  reads.push_back({Wire(packet)});
}

// This pass's reads and write answers of a peer.
void ScriptPass(Model& model, size_t p, Input& in) {
  Peer& peer = model.peers[p];
  const uint8_t count = in.Byte();
  const uint8_t who = in.Byte();
  const uint8_t what = in.Byte();
  const Socket socket = SocketFrom(in.Byte());
  peer.socket = Socket::kTakesAll;
  if (peer.gone || peer.endScripted) return;
  peer.socket = socket;
  const int32_t from = peer.ids[(who >> 4) % peer.ids.size()];
  const int packets = 1 + count % 4;
  std::vector<ScriptedNlBackEnd::Read> reads;
  switch (what & 7) {
    case 4:
      for (int i = 0; i < packets; ++i) reads.push_back({Wire(Join("p" + std::to_string(p), (count & 4) != 0))});
      peer.joins += packets;
      break;
    case 5:
      if (peer.ids.size() > 1) {
        const size_t leaving = 1 + (who >> 4) % (peer.ids.size() - 1);
        reads.push_back({Wire(Packet(MsgLeave, kServerId, peer.ids[leaving]))});
        model.left.insert(peer.ids[leaving]);
        peer.ids.erase(peer.ids.begin() + static_cast<std::ptrdiff_t>(leaving));
      }
      break;
    case 6:
      for (int i = 0; i < packets; ++i) {
        const uint8_t type = static_cast<uint8_t>(MsgCountPlayers + (count + i) % 4);
        NetPacket request = Packet(type, kServerId, from);
        if (type == MsgPlayerIdAt) SetPacketInteger(request, (who & 15) - 2);
        if (type == MsgPlayerName) SetPacketInteger(request, model.everyone[(who & 15) % model.everyone.size()]);
        reads.push_back({Wire(request)});
        ++peer.requests[type];
      }
      break;
    case 7:
      for (int i = 0; i < packets; ++i) Hostile(model, peer, static_cast<uint8_t>(who + i), reads);
      break;
    default: {
      const int32_t to = (who & 15) == 0 ? kEveryPlayer : model.everyone[((who & 15) - 1) % model.everyone.size()];
      std::vector<Sent>& sent = model.sent[from];
      for (uint8_t i = 0; i < count % 65; ++i) {
        reads.push_back({Wire(Message(to, from, static_cast<int>(sent.size()), (what & 0x80) ? 1000 : 8))});
        sent.push_back({to, true});
      }
      break;
    }
  }
  if (socket == Socket::kCloses || socket == Socket::kResets) {
    reads.push_back({"", socket == Socket::kCloses ? kNlConnectionClosed : kNlConnectionBroken});
    peer.endScripted = true;
  } else {
    reads.push_back({});  // nothing more this pass
  }
  backEnd->ScriptReads(peer.side, reads);
  backEnd->ForgetWrites(peer.side);
  const int taking = 1 << 2 * (who & 3);  // 1, 4, 16 or 64 packets
  switch (socket) {
    case Socket::kTakesSome: {
      std::vector<int32_t> answers(static_cast<size_t>(taking), ScriptedNlBackEnd::kWholeWrite);
      answers.push_back(0);
      backEnd->ScriptWrites(peer.side, answers);
      break;
    }
    case Socket::kRefuses:
      backEnd->ScriptWrites(peer.side, {0});
      break;
    case Socket::kFailsOnce:
      backEnd->ScriptWrites(peer.side, {-1});  // the write tried again is taken
      break;
    case Socket::kFails:
      backEnd->ScriptWrites(peer.side, {-1, -1});
      break;
    default:
      break;
  }
}

// After the pass: the players the host took in, and whether each peer's
// socket refused (the script's last answer, a refusal, was used) or failed
// for good, or its read ended; which peers went, and whether they could;
// which had to.
void CheckPass(NetSession& session, Model& model) {
  SessionLock hold(session);
  for (const NetPlayer* player = session.remotePlayers.List().first; player; player = player->next) {
    for (size_t p = 0; p < model.peers.size(); ++p) {
      if (model.peers[p].side == player->socket) Learn(model, p, player->id, player->hidden != 0);
    }
  }
  for (Peer& peer : model.peers) {
    if (peer.gone) continue;
    const bool used = backEnd->ScriptedWritesLeft(peer.side) == 0;
    const bool refused = used && (peer.socket == Socket::kTakesSome || peer.socket == Socket::kRefuses);
    // A pass that did not refuse took all it was offered, or was offered
    // nothing as its buffer was empty.
    peer.refusals = refused ? peer.refusals + 1 : 0;
    const bool failed = used && peer.socket == Socket::kFails;
    const bool ended = peer.endScripted && backEnd->ScriptedReadsLeft(peer.side) == 0;
    if (session.remotePlayers.Find(peer.ids[0])) {
      if (failed || ended) std::abort();  // not let go
      for (int32_t id : peer.ids) {
        if (!session.remotePlayers.Find(id)) std::abort();  // gone without its leave
      }
      continue;
    }
    peer.gone = true;
    if (!failed && !ended && peer.refusals < ConnectionLag::kStallOffers) std::abort();
  }
}

// One pass of the host, checked as it ends.
void PassAndCheck(NetSession& session, SessionHost& host, Model& model, PassClock::time_point now, uint64_t& pass) {
  if (!host.Pass({now, pass})) std::abort();
  session.passes = ++pass;
  CheckPass(session, model);
  const size_t buffers = model.peers.size() * kConnectionBufferBytes + kIdleRoomBytes;
  if (host.BytesWaiting() > buffers) std::abort();
}

// Every socket takes all it is offered, nothing more is sent, until two
// passes in a row write nothing; then what each player still there got.
void ToTheEnd(NetSession& session, SessionHost& host, Model& model, PassClock::time_point now, uint64_t& pass) {
  for (Peer& peer : model.peers) {
    peer.socket = Socket::kTakesAll;
    if (!peer.gone) backEnd->ForgetWrites(peer.side);
  }
  int quiet = 0;
  for (int passes = 0; quiet < 2; ++passes) {
    if (passes > 20000) std::abort();  // something waits for good
    const int64_t before = model.writes;
    size_t reads = 0;
    for (const Peer& peer : model.peers) reads += peer.gone ? 0 : backEnd->ScriptedReadsLeft(peer.side);
    PassAndCheck(session, host, model, now, pass);
    quiet = model.writes == before && reads == 0 ? quiet + 1 : 0;
  }
  for (const Peer& peer : model.peers) {
    if (peer.gone) continue;
    if (peer.joinReplies != peer.joins) std::abort();
    for (uint8_t type : {MsgCountPlayers, MsgPlayerIdAt, MsgHello}) {
      if (peer.answers.count(type) != peer.requests.count(type) ||
          (peer.answers.count(type) && peer.answers.at(type) != peer.requests.at(type))) {
        std::abort();
      }
    }
    if (peer.answers.count(MsgPlayerName) && peer.answers.at(MsgPlayerName) > peer.requests.at(MsgPlayerName)) {
      std::abort();
    }
  }
  for (const auto& [recipient, to] : model.peerOf) {
    if (model.peers[to].gone || model.left.count(recipient)) continue;
    for (const auto& [sender, messages] : model.sent) {
      if (model.peers[model.peerOf.at(sender)].gone) continue;
      const auto found = model.progress.find({recipient, sender});
      const size_t next = found == model.progress.end() ? 0 : found->second.next;
      for (size_t m = next; m < messages.size(); ++m) {
        if (MeantFor(model, messages[m], recipient, sender)) std::abort();  // never got it
      }
    }
  }
}

void Run(NetSession& session, Input& in, Model& model, const std::vector<int>& players, bool crowded,
         std::vector<NlSocket>& crowd) {
  SessionHost host(session);
  uint64_t pass = 0;
  if (JoinPeers(session, host, model, pass, players) && (!crowded || Crowd(session, host, model, pass, crowd)) &&
      KeepReadable(model.peers)) {
    for (size_t p = 0; p < model.peers.size(); ++p) {
      backEnd->TakeWritesInto(model.peers[p].side, [&model, p](const std::string& write) { Took(model, p, write); });
    }
    PassClock::time_point now{};
    while (in.More()) {
      now += std::chrono::milliseconds(in.Byte() * 4);
      for (size_t p = 0; p < model.peers.size(); ++p) ScriptPass(model, p, in);
      PassAndCheck(session, host, model, now, pass);
    }
    ToTheEnd(session, host, model, now, pass);
  }
  for (const Peer& peer : model.peers) {
    if (peer.side != kNlInvalid) backEnd->Forget(peer.side);
  }
}

}  // namespace

// Every run moves megabytes of copies: the address sanitizer's default
// quarantine (256 MB of freed blocks held back) took a run over a corpus
// to 512 MB, the smoke run's limit. A smaller one still catches a use soon
// after the free; ASAN_OPTIONS can ask for more.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=32"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  NlLayerSettings settings;
  settings.loopbackOnly = true;
  SetNlLayerSettings(settings);
  backEnd = new ScriptedNlBackEnd;
  UseNlBackEnd(backEnd);
  if (!nlInit()) std::abort();
  listener = nlOpen(0, NL_RELIABLE_PACKETS);
  if (listener == kNlInvalid || !nlListen(listener) || !nlGetLocalAddr(listener, &listenerAddress)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  Model model;
  model.peers.resize(2 + in.Byte() % 5);
  std::vector<int> players;
  for (size_t p = 0; p < model.peers.size(); ++p) players.push_back(1 + in.Byte() % 3);
  const uint8_t limits = in.Byte();
  NetSession* session = CreateNetSession();
  ResetSession(*session);
  session->listenSocket = listener;
  session->timings.stallLimitMs = (limits & 7) * 100;
  // The peers, all on 127.0.0.1, stand for peers on many addresses.
  session->limits.connectionsPerAddress = INT32_MAX;
  session->limits.waitingPerAddress = INT32_MAX;
  session->limits.playersPerAddress = INT32_MAX;
  session->limits.joinBurst = 1 << 20;
  std::vector<NlSocket> crowd;
  Run(*session, in, model, players, (limits & 0x80) != 0, crowd);
  for (NlSocket socket : crowd) {
    if (socket != kNlInvalid) nlClose(socket);
  }
  for (const Peer& peer : model.peers) {
    if (peer.own != kNlInvalid) nlClose(peer.own);
  }
  session->listenSocket = kNlInvalid;  // the listener serves the next input
  ResetSession(*session);
  FreeQueue(session->replies);
  nlMutexDestroy(&session->mutex);
  delete session;
  return 0;
}
