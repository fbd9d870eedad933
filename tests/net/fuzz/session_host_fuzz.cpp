// The hosting side of the session worker, a pass at a time on a clock of
// the input's: peers on loopback connections whose host sides read, on the
// scripted back end, what the input says each pass (messages to a player
// or to everybody, short or long, up to the most a pass reads, or the end
// of the connection), and whose sockets take what it says (everything, a
// few packets and then nothing, nothing, or fail). Checked after every
// pass: every player gets each sender's messages in the order sent, none
// missing before the last it got; the host's buffers hold no more than a
// connection's buffer for each connection and the room shared by those
// that take nothing; and a connection is let go only when it ended (its
// read ended or a write failed) or its socket refused at each of its last
// three offers, so one whose socket took all it was offered stays.
//
// Input: a header, then passes.
//   header: the peer count (2 to 6), each peer's player count (1 to 3),
//           the stall limit (100 ms steps, 0 to 700 ms)
//   a pass: the clock's step (4 ms steps), then four bytes a peer: how
//           many messages it sends (0 to 64); who sends them (high half)
//           and to whom (low half: 0 everybody, else a player); short or
//           1,000 bytes (top bit); what its socket does (below)

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

NetPacket Message(int32_t to, int32_t from, int number, size_t size) {
  std::string text = std::to_string(number) + ":";
  text.resize(std::max(size, text.size()), 'm');
  NetPacket packet;
  packet.type = MsgData;
  packet.recipient = to;
  packet.sender = from;
  SetPacketText(packet, text.c_str());
  return packet;
}

// What a peer's socket does in a pass.
enum class Socket { kTakesAll, kTakesSome, kRefuses, kFails, kEnds };

Socket SocketFrom(uint8_t byte) {
  if (byte < 160 || byte >= 252) return Socket::kTakesAll;
  if (byte < 200) return Socket::kTakesSome;
  if (byte < 240) return Socket::kRefuses;
  return byte < 248 ? Socket::kFails : Socket::kEnds;
}

struct Peer {
  NlSocket own = kNlInvalid;   // the peer's end, real
  NlSocket side = kNlInvalid;  // the host's end, scripted
  std::vector<int32_t> ids;
  Socket socket = Socket::kTakesAll;  // in this pass
  bool gone = false;
  bool endScripted = false;
  bool ended = false;   // its read ended, or a write failed
  int refusedRun = 0;   // passes in a row, to the last, in which its socket refused
};

// Every message sent, and how far each player got in each sender's.
struct Model {
  std::vector<int32_t> players;
  // By sender: the recipients of its messages (kEveryPlayer for all), in
  // the order sent; a message's number is its place here.
  std::map<int32_t, std::vector<int32_t>> sent;
  // By recipient and sender: the place after the last message it got.
  std::map<std::pair<int32_t, int32_t>, size_t> next;
};

bool MeantFor(int32_t to, int32_t recipient, int32_t sender) {
  return to == recipient || (to == kEveryPlayer && recipient != sender);
}

// A copy a socket took: the next of its sender's messages meant for its
// recipient, none skipped.
void Took(Model& model, const std::string& write) {
  NetPacket packet;
  if (!DecodeNetPacket(reinterpret_cast<const uint8_t*>(write.data()), static_cast<int32_t>(write.size()), &packet) ||
      packet.type != MsgData) {
    return;
  }
  const std::vector<int32_t>& sent = model.sent[packet.sender];
  size_t& next = model.next[{packet.recipient, packet.sender}];
  while (next < sent.size() && !MeantFor(sent[next], packet.recipient, packet.sender)) ++next;
  if (next >= sent.size() || std::atoi(reinterpret_cast<const char*>(packet.payload)) != static_cast<int>(next)) {
    std::abort();
  }
  ++next;
}

// The peers connect and join their players over the real connections; the
// host's ends are found by the players' names. False when the machine
// would not let them (nothing checked then).
bool JoinPeers(NetSession& session, SessionHost& host, std::vector<Peer>& peers, uint64_t& pass) {
  int32_t total = 0;
  for (size_t p = 0; p < peers.size(); ++p) {
    Peer& peer = peers[p];
    peer.own = nlOpen(0, NL_RELIABLE_PACKETS);
    if (peer.own == kNlInvalid || !nlConnect(peer.own, &listenerAddress)) return false;
    for (size_t i = 0; i < peer.ids.size(); ++i) {
      PlayerRecord record;
      CopyPlayerName(record.name, ("p" + std::to_string(p)).c_str());
      NetPacket join;
      join.type = MsgJoin;
      join.length = kPlayerRecordSize;
      EncodePlayerRecord(record, join.payload);
      if (WritePacket(peer.own, join) != PacketWrite::kTaken) return false;
    }
    total += static_cast<int32_t>(peer.ids.size());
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
  for (size_t p = 0; p < peers.size(); ++p) {
    const std::string name = "p" + std::to_string(p);
    size_t i = 0;
    for (const NetPlayer* player = session.remotePlayers.List().first; player; player = player->next) {
      if (name != player->name) continue;
      peers[p].ids[i++] = player->id;
      peers[p].side = player->socket;
    }
  }
  return true;
}

// Each host end is kept readable by a real message that is never read
// (its reads are scripted from here on); waits until the system has it.
bool KeepReadable(std::vector<Peer>& peers) {
  const NlGroup group = nlGroupCreate();
  for (Peer& peer : peers) {
    NetPacket ready;
    ready.type = MsgData;
    ready.recipient = 1 << 30;
    ready.sender = peer.ids[0];
    if (WritePacket(peer.own, ready) != PacketWrite::kTaken) return false;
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

// This pass's reads and write answers of a peer.
void ScriptPass(Model& model, Peer& peer, Input& in) {
  const uint8_t count = in.Byte() % 65;
  const uint8_t who = in.Byte();
  const bool longOnes = (in.Byte() & 0x80) != 0;
  const Socket socket = SocketFrom(in.Byte());
  peer.socket = Socket::kTakesAll;
  if (peer.gone || peer.endScripted) return;
  peer.socket = socket;
  const int32_t from = peer.ids[(who >> 4) % peer.ids.size()];
  const int32_t to = (who & 15) == 0 ? kEveryPlayer : model.players[((who & 15) - 1) % model.players.size()];
  std::vector<ScriptedNlBackEnd::Read> reads;
  for (uint8_t i = 0; i < count; ++i) {
    std::vector<int32_t>& sent = model.sent[from];
    reads.push_back({Wire(Message(to, from, static_cast<int>(sent.size()), longOnes ? 1000 : 8))});
    sent.push_back(to);
  }
  if (socket == Socket::kEnds) {
    reads.push_back({"", kNlConnectionClosed});
    peer.endScripted = true;
  } else {
    reads.push_back({});  // nothing more this pass
  }
  backEnd->ScriptReads(peer.side, reads);
  backEnd->ForgetWrites(peer.side);
  const int taking = 1 + (who & 3);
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
    case Socket::kFails:
      backEnd->ScriptWrites(peer.side, {-1});
      break;
    default:
      break;
  }
}

// After the pass: whether each peer's socket refused (the script's last
// answer, a refusal, was used) or failed; which peers went, and whether
// they could.
void CheckPass(NetSession& session, std::vector<Peer>& peers) {
  for (Peer& peer : peers) {
    if (peer.gone) continue;
    const bool used = backEnd->ScriptedWritesLeft(peer.side) == 0;
    const bool refused = used && (peer.socket == Socket::kTakesSome || peer.socket == Socket::kRefuses);
    peer.refusedRun = refused ? peer.refusedRun + 1 : 0;
    if (used && peer.socket == Socket::kFails) peer.ended = true;
    if (peer.endScripted && backEnd->ScriptedReadsLeft(peer.side) == 0) peer.ended = true;
    bool here = false;
    {
      SessionLock hold(session);
      here = session.remotePlayers.Find(peer.ids[0]) != nullptr;
    }
    if (here) continue;
    peer.gone = true;
    if (!peer.ended && peer.refusedRun < ConnectionLag::kStallOffers) std::abort();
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
  std::vector<Peer> peers(2 + in.Byte() % 5);
  for (Peer& peer : peers) peer.ids.resize(1 + in.Byte() % 3);
  NetSession* session = CreateNetSession();
  ResetSession(*session);
  session->listenSocket = listener;
  session->timings.stallLimitMs = in.Byte() % 8 * 100;
  {
    SessionHost host(*session);
    uint64_t pass = 0;
    if (JoinPeers(*session, host, peers, pass) && KeepReadable(peers)) {
      Model model;
      for (const Peer& peer : peers) model.players.insert(model.players.end(), peer.ids.begin(), peer.ids.end());
      for (Peer& peer : peers) {
        backEnd->TakeWritesInto(peer.side, [&model](const std::string& write) { Took(model, write); });
      }
      PassClock::time_point now{};
      while (in.More()) {
        now += std::chrono::milliseconds(in.Byte() * 4);
        for (Peer& peer : peers) ScriptPass(model, peer, in);
        if (!host.Pass({now, pass})) std::abort();
        session->passes = ++pass;
        CheckPass(*session, peers);
        if (host.BytesWaiting() > peers.size() * kConnectionBufferBytes + kIdleRoomBytes) std::abort();
      }
    }
    for (Peer& peer : peers) {
      if (peer.side != kNlInvalid) backEnd->Forget(peer.side);
    }
  }
  for (Peer& peer : peers) {
    if (peer.own != kNlInvalid) nlClose(peer.own);
  }
  session->listenSocket = kNlInvalid;  // the listener serves the next input
  ResetSession(*session);
  FreeQueue(session->replies);
  nlMutexDestroy(&session->mutex);
  delete session;
  return 0;
}
