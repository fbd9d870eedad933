// One table of peers that every change to the host's worker runs against,
// so that no mend for one kind of peer trades in a fault for another. Each
// row puts one peer (or a crowd of one kind) beside the others' traffic and
// states what it may cost the others (the longest pause of their messages
// at a player of the host, how far they fall behind their pace, what the
// host's heap grows by) and what it costs itself (let go or kept; every
// copy meant for it, in order). Counted in the worker's passes on the
// scripted socket layer: a loaded machine makes passes longer, never
// changes what happens in one.

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "net/nl/nl_back_end.h"
#include "net/query_server.h"
#include "net/session_server.h"
#include "tests/net/peer_end.h"
#include "tests/net/scripted_send_clock.h"
#include "tests/net/scripted_traffic.h"

namespace {

using namespace net_test;

constexpr size_t kLongText = 1000;  // a copy of 1,017 wire bytes
constexpr int32_t kLongCopy = kNetHeaderSize + static_cast<int32_t>(kLongText);
constexpr int64_t kMegabyte = 1 << 20;
// A stall limit every pass outlasts: only the socket's offers tell.
constexpr int32_t kOffersOnly = 1;

// Peers on addresses of their own, for the rows about what one address
// may hold: the newcomer's, and the others'.
constexpr uint32_t kNewcomerAddress = 0x7F000003;  // 127.0.0.3
constexpr uint32_t kPeerAddress = 0x7F000002;      // 127.0.0.2
constexpr uint32_t kMorePeerAddresses = 0x7F000010;  // 127.0.0.16 and up

// What a row's peer costs, or may cost: the others' side first.
struct RowCost {
  uint64_t pause = 0;     // most passes between two messages in a row from one of the others
  uint64_t lag = 0;       // passes they fell behind their pace (since the peer went, when it went)
  int64_t heap = 0;       // bytes the heap grew by at the most
  bool letGo = false;     // the peer was let go (every time, for one that comes back)
  bool everyCopy = true;  // the peer got every copy meant for it, in order
  int64_t copies = 0;     // of those meant; told, not bounded
  int64_t meant = 0;
};

std::ostream& operator<<(std::ostream& out, const RowCost& cost) {
  return out << "pause " << cost.pause << " passes, lag " << cost.lag << " passes, heap "
             << cost.heap / 1024 << " KB, " << (cost.letGo ? "let go" : "kept") << ", got " << cost.copies
             << " of " << cost.meant << " copies" << (cost.everyCopy ? "" : ", missing or out of order");
}

// Reads that give the worker perPass packets a pass.
std::vector<ScriptedNlBackEnd::Read> ReadsInGroups(const std::vector<NetPacket>& packets, size_t perPass) {
  std::vector<ScriptedNlBackEnd::Read> reads;
  for (size_t i = 0; i < packets.size(); ++i) {
    reads.push_back({WireBytes(packets[i])});
    if ((i + 1) % perPass == 0) reads.push_back({});
  }
  return reads;
}

// Messages to one player numbered from 0, of textSize bytes.
std::vector<NetPacket> Numbered(int32_t to, int32_t from, int count, size_t textSize) {
  std::vector<NetPacket> packets = Broadcasts(from, count, textSize);
  for (NetPacket& packet : packets) packet.recipient = to;
  return packets;
}

// Broadcasts numbered from first.
std::vector<NetPacket> BroadcastsFrom(int32_t from, int first, int count, size_t textSize) {
  std::vector<NetPacket> packets;
  for (int i = first; i < first + count; ++i) packets.push_back(Broadcast(from, i, textSize));
  return packets;
}

// The most passes between two messages in a row, less the pace of those
// between them that a full queue dropped.
uint64_t LongestPause(const std::vector<Arrival>& arrivals, int apart) {
  uint64_t longest = 0;
  for (size_t i = 1; i < arrivals.size(); ++i) {
    const uint64_t gap = arrivals[i].pass - arrivals[i - 1].pass;
    const uint64_t dropped = static_cast<uint64_t>(std::max(arrivals[i].number - arrivals[i - 1].number - 1, 0));
    const uint64_t paced = dropped * static_cast<uint64_t>(apart);
    longest = std::max(longest, gap > paced ? gap - paced : 0);
  }
  return longest;
}

// Players on one connection of the host.
struct Connection {
  ScriptedPeer peer;
  std::vector<int32_t> ids;
  NlSocket side = kNlInvalid;  // the host's side
};

// The copies the peers' sockets took, checked as the worker writes them
// (nothing kept): the i-th a player gets from a sender is numbered i.
class TakenCopies {
 public:
  void Take(const std::string& write) {
    NetPacket packet;
    if (!DecodeNetPacket(reinterpret_cast<const uint8_t*>(write.data()), static_cast<int32_t>(write.size()),
                         &packet) ||
        packet.type != MsgData) {
      return;
    }
    int& next = next_[{packet.recipient, packet.sender}];
    if (std::atoi(PayloadText(packet).c_str()) != next) inOrder_ = false;
    ++next;
    ++count_;
  }
  int64_t Count() const { return count_; }
  bool InOrder() const { return inOrder_; }

 private:
  std::map<std::pair<int32_t, int32_t>, int> next_;  // by recipient and sender; the worker's
  std::atomic<int64_t> count_{0};
  std::atomic<bool> inOrder_{true};
};

// A host on the scripted layer with a player of its own (the watcher), the
// others' senders, and the row's peers; it measures what the row costs.
class RowRun {
 public:
  // A row about peer addresses has the host's limits and a pass clock the
  // row moves; the others' rows have peers on 127.0.0.1 that stand for
  // peers on many addresses, and the steady clock.
  RowRun(ScriptedNlBackEnd& backEnd, int32_t stallLimitMs, bool addressLimits, int32_t firstId)
      : backEnd_(backEnd), host_(std::make_unique<HostedSession>()) {
    UseNlBackEnd(&backEnd);
    (*host_)->timings.stallLimitMs = stallLimitMs;
    if (addressLimits) {
      (*host_)->passClock = &clock_;
    } else {
      (*host_)->limits = OneAddressForMany();
    }
    (*host_)->nextId = firstId;
    if (host_->Host()) watcher_ = AddLocalPlayer(**host_, "watcher");
  }
  ~RowRun() {
    clock_.Open();  // a row that failed while it held the worker
    programs_.clear();
    host_.reset();  // the worker stops on the scripted layer
    connections_.clear();
    UseNlBackEnd(nullptr);
  }
  ScriptedSendClock& Clock() { return clock_; }
  const HostLimits& Limits() { return (*host_)->limits; }

  // A program on an address of its own joins the session and adds a
  // player, as NETJOINSESSION and NETADDPLAYER do: whether both answered.
  // It stays in the session.
  bool Newcomer() { return Program(kNewcomerAddress, "newcomer"); }
  // The same for a program on the address from (host order).
  bool Program(uint32_t from, const char* player) {
    backEnd_.AddName("host", INADDR_LOOPBACK);  // not the program's own address
    backEnd_.BindOpensTo(from);
    programs_.push_back(std::make_unique<JoinedSession>());
    JoinedSession& program = *programs_.back();
    program->timings.checkCount = kHangGuardMs;  // an answer that comes is waited for
    program.Join(host_->Port(), "host");
    backEnd_.BindOpensTo(0);
    return program.Joined() && AddLocalPlayer(*program, player) > 0;
  }
  // Programs on the address from that join at the same moment, as
  // NETJOINSESSION does: their connections are made and their joins sent
  // while the host's worker is held, so that one pass accepts them all.
  // Before they connect, first runs while the worker is held. Whether each
  // joined and added a player; they stay in the session.
  std::vector<bool> JoinWhileHeld(int count, uint32_t from, const std::function<void()>& first = {}) {
    backEnd_.AddName("host", INADDR_LOOPBACK);
    std::vector<JoinedSession*> crowd;
    std::vector<std::future<bool>> joins;
    {
      const HeldBetweenPasses held(*this);
      if (first) first();
      backEnd_.BindOpensTo(from);
      for (int i = 0; i < count; ++i) {
        programs_.push_back(std::make_unique<JoinedSession>());
        JoinedSession* program = programs_.back().get();
        (*program)->timings.checkCount = kHangGuardMs;  // an answer that comes is waited for
        crowd.push_back(program);
        joins.push_back(
            std::async(std::launch::async, [this, program] { return program->Join(host_->Port(), "host"); }));
      }
      // Each join on the wire, or the program given up.
      for (int i = 0; i < count; ++i) {
        WaitUntil([&] {
          return JoinSent(**crowd[i]) || joins[i].wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
      }
      backEnd_.BindOpensTo(0);
    }
    std::vector<bool> joined;
    for (int i = 0; i < count; ++i) joined.push_back(joins[i].get() && AddLocalPlayer(**crowd[i], "crowd") > 0);
    return joined;
  }
  // Drops the last program: its connection is closed, as a program that
  // ends or joins another session closes it.
  void DropLastProgram() { programs_.pop_back(); }
  // Holds the host's worker between two passes for its scope, at its
  // reading of the pass clock: what the row does meanwhile, the next pass
  // finds all at once, as a host its machine held up would.
  class HeldBetweenPasses {
   public:
    explicit HeldBetweenPasses(RowRun& run) : clock_(run.clock_) {
      clock_.Close();
      EXPECT_TRUE(clock_.WaitForReader(std::chrono::milliseconds(kHangGuardMs))) << "the worker never came";
    }
    ~HeldBetweenPasses() { clock_.Open(); }
    HeldBetweenPasses(const HeldBetweenPasses&) = delete;
    HeldBetweenPasses& operator=(const HeldBetweenPasses&) = delete;

   private:
    ScriptedSendClock& clock_;
  };
  // The host program's own NETPLAYERCOUNT: 0 on failure.
  int32_t HostPlayerCount() {
    NetPacket request;
    request.type = MsgCountPlayers;
    return QueryServer(**host_, request) ? PacketInteger(request) : 0;
  }

  // A connection from the address from (host order; 0: 127.0.0.1) that
  // asks for players and takes what it gets: its players' ids, those
  // refused -1. Null when it did not connect.
  Connection* JoinUpTo(int players, const char* name, bool hidden, uint32_t from) {
    connections_.push_back(std::make_unique<Connection>());
    Connection& connection = *connections_.back();
    backEnd_.BindOpensTo(from);
    const bool connected = connection.peer.Connect(host_->Port());
    backEnd_.BindOpensTo(0);
    if (!connected) return nullptr;
    for (int i = 0; i < players; ++i) {
      if (!connection.peer.Send(JoinPacket(name, hidden ? 1 : 0))) return nullptr;
    }
    NetPacket packet;
    WaitUntil([&] {
      while (ReadPacket(connection.peer.Socket(), &packet, nullptr) == PacketRead::kPacket) {
        if (packet.type == MsgJoinReply) connection.ids.push_back(packet.recipient);
      }
      return connection.ids.size() == static_cast<size_t>(players);
    });
    const auto joined = std::find_if(connection.ids.begin(), connection.ids.end(), [](int32_t id) { return id > 0; });
    if (joined != connection.ids.end()) connection.side = HostSideOf(**host_, *joined);
    return &connection;
  }
  bool Ready() const { return watcher_ > 0; }
  int32_t Watcher() const { return watcher_; }
  ScriptedNlBackEnd& BackEnd() { return backEnd_; }
  HostedSession& Host() { return *host_; }

  // A connection of players; hidden ones get no broadcasts. Null when
  // they did not all join.
  Connection* Join(int players, const char* name, bool hidden = false) {
    connections_.push_back(std::make_unique<Connection>());
    Connection& connection = *connections_.back();
    if (!connection.peer.Connect(host_->Port())) return nullptr;
    if (hidden) {
      for (int i = 0; i < players; ++i) connection.ids.push_back(connection.peer.Join(name, 1));
    } else {
      connection.ids = JoinMany(connection.peer, players, name);
    }
    if (static_cast<int>(connection.ids.size()) != players ||
        !std::all_of(connection.ids.begin(), connection.ids.end(), [](int32_t id) { return id > 0; })) {
      return nullptr;
    }
    connection.side = HostSideOf(**host_, connection.ids[0]);
    return connection.side == kNlInvalid ? nullptr : &connection;
  }

  // The others: senders on connections of their own (hidden players), each
  // sending count messages of textSize bytes, one every apart passes, to
  // everybody or to the watcher alone.
  bool Others(int senders, int count, int apart, bool toEverybody, size_t textSize = kLongText) {
    for (int s = 0; s < senders; ++s) {
      Connection* sender = Join(1, "other", true);
      if (!sender) return false;
      const int32_t id = sender->ids[0];
      Script(*sender, ReadsByPasses(toEverybody ? Broadcasts(id, count, textSize)
                                                : Numbered(watcher_, id, count, textSize),
                                    apart));
      Measure(id, count, apart);
    }
    return true;
  }
  // A sender whose messages the watcher gets is one of the others.
  void Measure(int32_t sender, int count, int apart) {
    others_.push_back(sender);
    othersSent_ += count;
    apart_ = apart;
  }

  // Reads for a connection, given to the worker from the pass Start runs in.
  void Script(Connection& connection, std::vector<ScriptedNlBackEnd::Read> reads) {
    scripts_.emplace_back(&connection, std::move(reads));
  }
  // Every script at once, in one pass; from here on the heap is measured.
  void Start() {
    heapBefore_ = HeapInUse();
    SessionLock hold(**host_);
    for (auto& [connection, reads] : scripts_) {
      Feed(backEnd_, connection->side, connection->peer, connection->ids[0], reads);
    }
    scripts_.clear();
  }
  // Whether every script given has been read.
  bool Fed() {
    for (const auto& connection : connections_) {
      if (connection->side != kNlInvalid && backEnd_.ScriptedReadsLeft(connection->side) > 0) return false;
    }
    return true;
  }

  // A peer of the row: the pass it went is noted; a reader's copies are
  // checked as its socket takes them.
  void Subject(Connection& connection, bool reads) {
    subjects_.push_back({&connection, false});
    if (reads) {
      backEnd_.TakeWritesInto(connection.side, [this](const std::string& write) { copies_.Take(write); });
    }
  }
  int64_t CopiesTaken() const { return copies_.Count(); }
  bool AllGone() {
    Look();
    return std::all_of(subjects_.begin(), subjects_.end(), [](const SubjectState& s) { return s.gone; });
  }

  // One look at the session: the watcher's messages, the heap, which of
  // the row's peers went.
  void Look() {
    TakeArrivals(**host_, watcher_, arrivals_);
    heapMost_ = std::max(heapMost_, HeapInUse() - heapBefore_);
    for (SubjectState& subject : subjects_) {
      if (!subject.gone && HostSideOf(**host_, subject.connection->ids[0]) == kNlInvalid) {
        subject.gone = true;
        lastGonePass_ = host_->Passes();
      }
    }
  }
  // The others' pauses and lag are measured from here on.
  void Mark() {
    Look();
    fromPass_ = host_->Passes();
  }
  // A sender's messages to the watcher since the last of the row's peers went.
  size_t ArrivalsAfterGone(int32_t sender) const {
    const std::vector<Arrival> from = From(arrivals_, sender);
    return static_cast<size_t>(std::count_if(from.begin(), from.end(), [&](const Arrival& a) { return a.pass > lastGonePass_; }));
  }
  const std::vector<int32_t>& OthersIds() const { return others_; }
  // Looks until done answers true; false after the hang guard.
  bool Until(const std::function<bool()>& done) {
    return WaitUntil([&] {
      Look();
      return done();
    });
  }

  // The cost so far; every copy when the peers' sockets took expected
  // copies, in order.
  RowCost Cost(int64_t expectedCopies) {
    Look();
    RowCost cost;
    cost.heap = heapMost_;
    const auto gone = [](const SubjectState& s) { return s.gone; };
    cost.letGo = !subjects_.empty() && std::all_of(subjects_.begin(), subjects_.end(), gone);
    cost.everyCopy = copies_.InOrder() && copies_.Count() == expectedCopies;
    cost.copies = copies_.Count();
    cost.meant = expectedCopies;
    const bool someGone = std::any_of(subjects_.begin(), subjects_.end(), gone);
    for (int32_t id : others_) {
      std::vector<Arrival> from = From(arrivals_, id);
      std::erase_if(from, [&](const Arrival& a) { return a.pass < fromPass_; });
      cost.pause = std::max(cost.pause, LongestPause(from, apart_));
      std::vector<Arrival> since;
      for (const Arrival& arrival : from) {
        if (!someGone || arrival.pass > lastGonePass_) since.push_back(arrival);
      }
      if (since.size() < 2) continue;
      const uint64_t span = since.back().pass - since.front().pass;
      const uint64_t paced =
          static_cast<uint64_t>(apart_) * static_cast<uint64_t>(since.back().number - since.front().number);
      cost.lag = std::max(cost.lag, span > paced ? span - paced : 0);
    }
    return cost;
  }
  // The others' messages came to the watcher in order, each of them but
  // those its full queue dropped (should this thread be starved a while);
  // or, for others that are still sending, none dropped so far.
  void ExpectOthersWhole(bool stillSending = false) {
    const bool noneDropped = stillSending;
    Look();
    int64_t got = 0;
    for (int32_t id : others_) {
      const std::vector<Arrival> from = From(arrivals_, id);
      for (size_t i = 1; i < from.size(); ++i) ASSERT_LT(from[i - 1].number, from[i].number) << "from " << id;
      if (noneDropped) {
        for (size_t i = 0; i < from.size(); ++i) ASSERT_EQ(from[i].number, static_cast<int>(i)) << "from " << id;
      }
      got += static_cast<int64_t>(from.size());
    }
    if (noneDropped) {
      EXPECT_EQ(DroppedCount(**host_, watcher_), 0);
    }
    EXPECT_LE(got, othersSent_);
    if (!stillSending) {
      EXPECT_GE(got + DroppedCount(**host_, watcher_), othersSent_);
    }
  }
  std::vector<Arrival> ArrivalsFrom(int32_t sender) const { return From(arrivals_, sender); }

  // Until every script has been read and a few passes more: the others'
  // messages whole, and the cost.
  RowCost ToTheEnd() {
    Until([&] { return Fed(); });
    host_->WaitPasses(5);
    ExpectOthersWhole();
    return Cost(0);
  }

 private:
  struct SubjectState {
    Connection* connection;
    bool gone;
  };

  ScriptedNlBackEnd& backEnd_;
  std::unique_ptr<HostedSession> host_;
  ScriptedSendClock clock_;
  std::vector<std::unique_ptr<JoinedSession>> programs_;
  int32_t watcher_ = -1;
  std::vector<std::unique_ptr<Connection>> connections_;
  std::vector<std::pair<Connection*, std::vector<ScriptedNlBackEnd::Read>>> scripts_;
  std::vector<int32_t> others_;
  int64_t othersSent_ = 0;
  int apart_ = 1;
  std::vector<SubjectState> subjects_;
  TakenCopies copies_;
  std::vector<Arrival> arrivals_;
  uint64_t lastGonePass_ = 0;
  uint64_t fromPass_ = 0;
  int64_t heapBefore_ = 0;
  int64_t heapMost_ = 0;
};

// A row's run: its cost, or nothing when its peers did not join.
using RowResult = std::optional<RowCost>;

struct PeerRow {
  const char* name;
  int32_t stallLimitMs;
  std::function<RowResult(RowRun&)> run;
  RowCost bound;  // pause, lag and heap at most; let go as said; every copy when set
  bool addressLimits = false;  // the host's limits on one address, and a pass clock of the row's
  int32_t firstId = kFirstPlayerId;
};

// A reader sent messages of 1 KB (32,000 unless said) by senders that each
// send 64 a pass, the most the host reads of a connection in one: a
// megabyte a pass and more, twice what the reader's buffer holds (515 such
// copies), so some senders are held at the end of every pass and each
// offer finds the buffer full. Its socket takes everything it is offered;
// or, offer after offer, the copies takes says, over and over, as a small
// system buffer would, or a machine that starves the reader a pass now and
// then. The others: a player that sends the watcher a message every two
// passes.
RowResult FloodedReader(RowRun& run, int senders, const std::vector<int>& takes = {},
                        int messages = 32000) {
  Connection* reader = run.Join(1, "reader");
  if (!reader || !run.Others(1, 100, 2, false)) return {};
  if (!takes.empty()) {
    std::vector<int32_t> answers;
    for (size_t pass = 0; pass < 200; ++pass) {
      answers.insert(answers.end(), static_cast<size_t>(takes[pass % takes.size()]),
                     ScriptedNlBackEnd::kWholeWrite);
      answers.push_back(0);
    }
    run.BackEnd().ScriptWrites(reader->side, answers);
  }
  const int each = messages / senders;
  for (int s = 0; s < senders; ++s) {
    Connection* flooder = run.Join(1, "flooder", true);
    if (!flooder) return {};
    run.Script(*flooder, ReadsInGroups(Numbered(reader->ids[0], flooder->ids[0], each, kLongText), kMaxReadsPerPass));
  }
  run.Subject(*reader, true);
  run.Start();
  const int64_t expected = static_cast<int64_t>(each) * senders;
  run.Until([&] { return run.AllGone() || (run.CopiesTaken() >= expected && run.Fed()); });
  return run.Cost(expected);
}

// A socket that takes part of each offer, more than the offer before left:
// it refuses nothing it was offered before.
const std::vector<int> kMoreThanEachOfferLeaves = {300};
// The same, taking a third of that at every eighth offer: it refuses at
// that offer and the next, then takes what the offers before left again. A
// quarter of the flood, 8,000 messages, holds it for three such offers.
const std::vector<int> kLessAtEveryEighthOffer = {300, 300, 300, 300, 300, 300, 300, 100};
// A tenth of the buffer at two offers, the second refusing what the first
// left; then at three in a row what the offers before left (two that take
// most of the buffer, and a tenth that takes the rest): a reader that keeps
// up, each run of refusals ended by three such offers.
const std::vector<int> kATenthTwiceThenAllLeftAtThree = {50, 50, 480, 480};
// A tenth at two offers, then most of the buffer: it takes what earlier
// offers left at two offers in a row, then refuses again, and is behind.
const std::vector<int> kATenthTwiceThenAllLeftAtTwo = {50, 50, 480};

// Senders that each broadcast 60 messages of 1 KB in one pass at a reader
// of 16 players whose socket takes everything.
RowResult BurstsAtAReader(RowRun& run, int senders) {
  Connection* reader = run.Join(16, "reader");
  if (!reader || !run.Others(1, 100, 2, false, 20)) return {};
  constexpr int kEach = 60;
  for (int s = 0; s < senders; ++s) {
    Connection* sender = run.Join(1, "sender", true);
    if (!sender) return {};
    run.Script(*sender, ReadsByPasses(Broadcasts(sender->ids[0], kEach, kLongText), 1, kEach));
  }
  run.Subject(*reader, true);
  run.Start();
  const int64_t expected = 16LL * senders * kEach;
  run.Until([&] { return run.AllGone() || (run.CopiesTaken() >= expected && run.Fed()); });
  return run.Cost(expected);
}

// A reader of 16 players that takes 12 copies a pass while two of the
// others broadcast it 16 a pass: its buffer fills, and from then on its
// senders are held and its socket refuses what is left every pass. A copy
// waits in its buffer some 43 passes, far less than the stall limit. Its
// senders go back to their pace, one every two passes, once it is let go.
RowResult SteadySlowReader(RowRun& run) {
  Connection* reader = run.Join(16, "reader");
  if (!reader || !run.Others(2, 800, 2, true)) return {};
  TakeAPass(run.BackEnd(), reader->side, kLongCopy, 12, 10000);
  run.Subject(*reader, false);
  run.Start();
  run.Until([&] { return run.AllGone() || run.Fed(); });
  EXPECT_TRUE(run.AllGone()) << "the reader was never let go";
  const RowCost cost = run.ToTheEnd();
  // Their pace after it went is measured on enough of their broadcasts.
  for (int32_t id : run.OthersIds()) EXPECT_GE(run.ArrivalsAfterGone(id), 200u) << "from " << id;
  return cost;
}

// A reader of 16 players that takes one copy every ten passes, beside the
// others' broadcasts.
RowResult TrickleReader(RowRun& run) {
  Connection* reader = run.Join(16, "reader");
  if (!reader || !run.Others(2, 300, 2, true)) return {};
  std::vector<int32_t> answers;
  for (int i = 0; i < 1000; ++i) {
    answers.push_back(kLongCopy);
    answers.insert(answers.end(), 10, 0);
  }
  run.BackEnd().ScriptWrites(reader->side, answers);
  run.Subject(*reader, false);
  run.Start();
  return run.ToTheEnd();
}

// Five times a connection of 64 players joins, reads its join replies and
// nothing more, beside two of the others broadcasting every two passes; a
// stall limit far longer than the pauses looked for, so that it is let go
// for taking nothing while its room filled, not for its age.
RowResult StopsAndJoinsAgain(RowRun& run) {
  if (!run.Others(2, 2000, 2, true)) return {};  // more than the row takes
  run.Start();
  for (int round = 0; round < 5; ++round) {
    Connection* peer = run.Join(64, "stops");
    if (!peer) return {};
    run.BackEnd().ScriptWrites(peer->side, std::vector<int32_t>(100000, 0));
    run.Subject(*peer, false);
    EXPECT_TRUE(run.Until([&] { return run.AllGone(); })) << "round " << round;
  }
  run.ExpectOthersWhole(true);
  // Each round takes some passes to fill the stopped peer's room.
  for (int32_t id : run.OthersIds()) EXPECT_GE(run.ArrivalsFrom(id).size(), 10u) << "from " << id;
  return run.Cost(0);
}

// A connection of 16 players whose socket takes nothing, beside two of the
// others broadcasting 1 KB every pass: it fills its room without pausing
// them, and is let go once that is full.
RowResult DeafPeer(RowRun& run) {
  Connection* deaf = run.Join(16, "deaf");
  if (!deaf || !run.Others(2, 400, 1, true)) return {};
  run.BackEnd().ScriptWrites(deaf->side, std::vector<int32_t>(10000, 0));
  run.Subject(*deaf, false);
  run.Start();
  return run.ToTheEnd();
}

// Ninety connections whose sockets take nothing beside eight of the others
// broadcasting 1 KB every pass, 728 KB a pass for the ninety: the room the
// host gives peers that take nothing is shared, so the host holds a
// connection's buffer for each and that room at the most.
RowResult NinetyDeafPeers(RowRun& run) {
  for (int i = 0; i < 90; ++i) {
    Connection* deaf = run.Join(1, "deaf");
    if (!deaf) return {};
    run.BackEnd().ScriptWrites(deaf->side, std::vector<int32_t>(5000, 0));
    run.Subject(*deaf, false);
  }
  if (!run.Others(8, 300, 1, true)) return {};
  run.Start();
  return run.ToTheEnd();
}

// Before the reader's first starvation, stoppedFirst connections of 64
// players that take nothing are filled by eight senders' broadcasts, the
// reader taking its copies, until all of them are let go.
bool StoppedPeersComeAndGo(RowRun& run, const std::vector<Connection*>& senders, int stoppedFirst, int broadcasts) {
  std::vector<Connection*> stopped;
  for (int i = 0; i < stoppedFirst; ++i) {
    stopped.push_back(run.Join(64, "stopped"));
    if (!stopped.back()) return false;
    run.BackEnd().ScriptWrites(stopped.back()->side, std::vector<int32_t>(100000, 0));
  }
  for (Connection* sender : senders) {
    run.Script(*sender, ReadsByPasses(Broadcasts(sender->ids[0], broadcasts, kLongText), 1, broadcasts));
  }
  run.Start();
  return run.Until([&] {
    return std::all_of(stopped.begin(), stopped.end(),
                       [&](Connection* c) { return HostSideOf(*run.Host(), c->ids[0]) == kNlInvalid; });
  });
}

// A reader of 16 players whose socket the machine starves now and then:
// once for ten passes while four of its senders' 1 MB comes in one pass
// (it is given room and holds nobody), later for two passes while eight
// senders fill that room and are held. A reader that keeps up otherwise
// is let go for neither: not for three passes that took nothing long
// before, nor for two in a row. With stoppedFirst, peers that take nothing
// held the room the host shares before, and went: it is there again.
RowResult StarvedReader(RowRun& run, int stoppedFirst = 0) {
  Connection* reader = run.Join(16, "reader");
  if (!reader) return {};
  std::vector<Connection*> senders;
  for (int s = 0; s < 8; ++s) {
    senders.push_back(run.Join(1, "sender", true));
    if (!senders.back()) return {};
  }
  run.Subject(*reader, true);
  // Four broadcasts from each sender: 16 MB for the stopped peers, whose
  // 1.5 MB each past their own buffers, 12 MB for eight, is more than the
  // room they share.
  const int before = stoppedFirst > 0 ? 4 : 0;
  if (stoppedFirst > 0 && !StoppedPeersComeAndGo(run, senders, stoppedFirst, before)) return {};
  run.BackEnd().ScriptWrites(reader->side, std::vector<int32_t>(10, 0));
  constexpr int kFirst = 16;  // four senders' 256 copies each, in one pass
  for (size_t s = 0; s < 4; ++s) {
    run.Script(*senders[s],
               ReadsByPasses(BroadcastsFrom(senders[s]->ids[0], before, kFirst, kLongText), 1, kFirst));
  }
  run.Start();
  int64_t expected = 16LL * 8 * before + 16LL * 4 * kFirst;
  if (!run.Until([&] { return run.AllGone() || run.CopiesTaken() >= expected; })) return {};
  // The senders went on while it took nothing: the watcher got every
  // broadcast within a few passes.
  uint64_t first = UINT64_MAX, last = 0;
  for (size_t s = 0; s < 4; ++s) {
    std::vector<Arrival> from = run.ArrivalsFrom(senders[s]->ids[0]);
    std::erase_if(from, [&](const Arrival& arrival) { return arrival.number < before; });
    EXPECT_EQ(from.size(), static_cast<size_t>(kFirst));
    for (const Arrival& arrival : from) {
      first = std::min(first, arrival.pass);
      last = std::max(last, arrival.pass);
    }
  }
  EXPECT_LE(last - first, 3u) << "its senders were held while it took nothing";
  // The next burst, 64 broadcasts from each of the eight, 8 MB, while it
  // takes nothing for two passes.
  run.Mark();
  for (size_t s = 0; s < senders.size(); ++s) {
    const int32_t id = senders[s]->ids[0];
    run.Measure(id, 0, 1);
    run.Script(*senders[s], ReadsByPasses(BroadcastsFrom(id, before + (s < 4 ? kFirst : 0), kMaxReadsPerPass, kLongText),
                                          1, kMaxReadsPerPass));
  }
  run.BackEnd().ScriptWrites(reader->side, {0, 0});
  run.Start();
  expected += 16LL * 8 * kMaxReadsPerPass;
  run.Until([&] { return run.AllGone() || run.CopiesTaken() >= expected; });
  return run.Cost(expected);
}

// One of the others broadcasts 20 short messages at once to players on
// connections of 256 that read everything; the others: a player that
// sends the watcher a message every two passes.
RowResult OneBroadcaster(RowRun& run, int players) {
  if (!run.Others(1, 100, 2, false, 20)) return {};
  for (int left = players; left > 0; left -= kMaxPlayersPerConnection) {
    Connection* crowd = run.Join(std::min(left, kMaxPlayersPerConnection), "crowd");
    if (!crowd) return {};
    run.Subject(*crowd, true);
  }
  Connection* caster = run.Join(1, "caster", true);
  if (!caster) return {};
  constexpr int kBroadcasts = 20;
  run.Script(*caster, ReadsByPasses(Broadcasts(caster->ids[0], kBroadcasts, 32), 1, kBroadcasts));
  run.Start();
  const int64_t expected = static_cast<int64_t>(players) * kBroadcasts;
  run.Until([&] { return run.AllGone() || (run.CopiesTaken() >= expected && run.Fed()); });
  return run.Cost(expected);
}

// A game's traffic: 16 players on connections of their own, each
// broadcasting a short message every two passes (60 a second at a hundred
// passes a second is one every 1.7), every one of them reading.
RowResult GameStream(RowRun& run) {
  constexpr int kPlayers = 16;
  constexpr int kEach = 100;
  for (int p = 0; p < kPlayers; ++p) {
    Connection* player = run.Join(1, "player");
    if (!player) return {};
    run.Script(*player, ReadsByPasses(Broadcasts(player->ids[0], kEach, 64), 2));
    run.Measure(player->ids[0], kEach, 2);
    run.Subject(*player, true);
  }
  run.Start();
  const int64_t expected = static_cast<int64_t>(kPlayers) * (kPlayers - 1) * kEach;
  run.Until([&] { return run.AllGone() || (run.CopiesTaken() >= expected && run.Fed()); });
  run.ExpectOthersWhole();
  return run.Cost(expected);
}

// Whether the host closed a plain connection's other end.
bool HostClosed(int fd) {
  pollfd entry{fd, POLLRDHUP, 0};
  return poll(&entry, 1, 0) > 0 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

size_t ClosedCount(const std::vector<int>& fds) {
  return static_cast<size_t>(std::count_if(fds.begin(), fds.end(), HostClosed));
}

void CloseAll(std::vector<int>& fds) {
  for (int fd : fds) close(fd);
  fds.clear();
}

// Waits until the host's worker has read bytes of each plain descriptor's
// connection (0: accepted it), or let it go.
bool HostRead(RowRun& run, const std::vector<std::pair<int, int64_t>>& reads) {
  return run.Until([&] {
    return std::all_of(reads.begin(), reads.end(), [](const std::pair<int, int64_t>& read) {
      return LayerEndReceived(read.first) >= read.second || HostClosed(read.first);
    });
  });
}

// The live player of the rows about one address: a player that sends the
// watcher a message every two passes, 50 a second at 100 passes a second.
bool LivePlayer(RowRun& run) {
  if (!run.Others(1, 400, 2, false, 32)) return false;
  run.Start();
  return true;
}

// Ninety-nine connections from one address that never send a byte: the
// host keeps as many as the address may hold (none of them has had its
// time to join yet), closes the others as soon as it accepts them, and
// lets the kept go once they held no player for the join limit, not
// before. Once as many as may wait have had their time to join and have
// not, the address's next connection is closed at once.
RowResult IdleConnections(RowRun& run) {
  if (!LivePlayer(run)) return {};
  const uint16_t port = run.Host().Port();
  std::vector<int> idle;
  for (int i = 0; i < 99; ++i) {
    idle.push_back(ConnectRaw(port, 0, kPeerAddress));
    if (idle.back() < 0) return {};
  }
  const size_t kept = static_cast<size_t>(run.Limits().connectionsPerAddress);
  EXPECT_TRUE(run.Until([&] { return ClosedCount(idle) >= idle.size() - kept; }));
  EXPECT_TRUE(run.Newcomer()) << "the newcomer was kept out";
  run.Host().WaitPasses(5);
  EXPECT_EQ(ClosedCount(idle), idle.size() - kept) << "let go before the join limit";
  run.Clock().Pass(run.Host()->timings.joinLimitMs);
  EXPECT_TRUE(run.Until([&] { return ClosedCount(idle) == idle.size(); })) << "never let go";
  CloseAll(idle);
  for (int i = 0; i < run.Limits().waitingPerAddress; ++i) {
    idle.push_back(ConnectRaw(port, 0, kPeerAddress));
    if (idle.back() < 0) return {};
  }
  for (int fd : idle) HostRead(run, {{fd, 0}});
  run.Clock().Pass(run.Host()->timings.joinGraceMs);
  const int late = ConnectRaw(port, 0, kPeerAddress);
  EXPECT_TRUE(run.Until([&] { return HostClosed(late); })) << "kept beside connections that had their time to join";
  EXPECT_EQ(ClosedCount(idle), 0u) << "let go before the join limit";
  close(late);
  CloseAll(idle);
  return run.ToTheEnd();
}

// A peer's connection from the address of the row's peers, a plain
// descriptor, that joins a player of that name: its descriptor (-1 when
// it did not connect) and the player's id through id (-1 when none).
int JoinedDescriptor(RowRun& run, const char* name, int32_t* id) {
  *id = -1;
  const size_t before = IdsNamed(*run.Host(), name).size();
  const int fd = ConnectRaw(run.Host().Port(), 0, kPeerAddress);
  if (fd < 0) return -1;
  SendAll(fd, Frame(WireBytes(JoinPacket(name))));
  std::vector<int32_t> ids;
  if (run.Until([&] { return (ids = IdsNamed(*run.Host(), name)).size() > before; })) *id = ids.back();
  return fd;
}

// Four connections from one address that send 16,000 bytes of a message of
// 16,384 and stop, two of them after joining a player: let go once they
// held the part that long, not before. With fullAddress, joined
// connections fill what the address may hold and more of its connections
// keep coming, to be refused: the host reads the address's connections
// before each refusal, and a read that finds no more of a message come is
// no progress.
RowResult HalfMessages(RowRun& run, bool fullAddress) {
  if (!LivePlayer(run)) return {};
  const std::string half = Frame(std::string(16384, 'h')).substr(0, 4 + 16000);
  const std::string join = Frame(WireBytes(JoinPacket("half")));
  std::vector<int> halves;
  std::vector<std::pair<int, int64_t>> parts;
  for (int i = 0; i < 4; ++i) {
    halves.push_back(ConnectRaw(run.Host().Port(), 0, kPeerAddress));
    if (halves.back() < 0) return {};
    if (i < 2) SendAll(halves.back(), join);
    SendAll(halves.back(), half);
    parts.push_back({halves.back(), static_cast<int64_t>((i < 2 ? join.size() : 0) + half.size())});
  }
  std::vector<int> full;
  while (fullAddress && full.size() + halves.size() < static_cast<size_t>(run.Limits().connectionsPerAddress)) {
    int32_t id = -1;
    full.push_back(JoinedDescriptor(run, "full", &id));
    if (id < 0) return {};
  }
  const auto refused = [&] {
    if (!fullAddress) return;
    const int fd = ConnectRaw(run.Host().Port(), 0, kPeerAddress);
    EXPECT_TRUE(run.Until([&] { return HostClosed(fd); })) << "a connection past the address's was kept";
    Reset(fd);
  };
  EXPECT_TRUE(run.Newcomer()) << "the newcomer was kept out";
  HostRead(run, parts);
  run.Clock().Pass(run.Host()->timings.partialMessageLimitMs - 1);
  refused();
  run.Host().WaitPasses(5);
  EXPECT_EQ(ClosedCount(halves), 0u) << "let go before the limit";
  run.Clock().Pass(1);
  EXPECT_TRUE(run.Until([&] { return ClosedCount(halves) == halves.size(); })) << "never let go";
  CloseAll(halves);
  CloseAll(full);
  return run.ToTheEnd();
}

// Sixteen connections from one address, each asking for 256 hidden
// players: the address gets its share, each connection its program's
// query player; the newcomer joins and the host's own count answers.
RowResult HiddenFlood(RowRun& run) {
  if (!LivePlayer(run)) return {};
  int joined = 0;
  for (int c = 0; c < 16; ++c) {
    const Connection* flood = run.JoinUpTo(kMaxPlayersPerConnection, "hidden", true, kPeerAddress);
    if (!flood) return {};
    joined += static_cast<int>(std::count_if(flood->ids.begin(), flood->ids.end(), [](int32_t id) { return id > 0; }));
  }
  EXPECT_LE(joined, run.Limits().playersPerAddress + 16);
  EXPECT_TRUE(run.Newcomer()) << "the newcomer was kept out";
  EXPECT_EQ(run.HostPlayerCount(), 2) << "the watcher and the newcomer";
  return run.ToTheEnd();
}

// Four connections from one address asking for 255 visible players each,
// reading everything, and a fifth once the address's pace would let it
// join them, while two of the others broadcast to everybody every two
// passes: the address gets its share, and a broadcast's copies for it
// fit in what one pass makes for a sender, so the broadcasts keep their
// pace; the newcomer joins and the host's own count answers.
RowResult VisibleFlood(RowRun& run) {
  if (!run.Others(2, 300, 2, true, 32) || run.HostPlayerCount() != 1) return {};  // its query player joined
  int joined = 0;
  for (int c = 0; c < 4; ++c) {
    Connection* flood = run.JoinUpTo(kMaxPlayersPerConnection - 1, "visible", false, kPeerAddress);
    if (!flood) return {};
    joined += static_cast<int>(std::count_if(flood->ids.begin(), flood->ids.end(), [](int32_t id) { return id > 0; }));
    if (flood->side != kNlInvalid) run.Subject(*flood, true);
  }
  EXPECT_LE(joined, run.Limits().playersPerAddress);
  // Once its pace would let it join again, its share does not.
  run.Clock().Pass(10000);
  const Connection* more = run.JoinUpTo(kMaxPlayersPerConnection - 1, "visible", false, kPeerAddress);
  if (!more) return {};
  EXPECT_EQ(std::count_if(more->ids.begin(), more->ids.end(), [](int32_t id) { return id > 0; }), 0);
  run.Start();
  EXPECT_TRUE(run.Newcomer()) << "the newcomer was kept out";
  // The host's own program broadcasts 60 messages and asks for the count,
  // all read in one pass: the answer comes in the next, not behind the
  // broadcasts' copies (a pass makes 256 of them for one sender).
  NetSession& host = *run.Host();
  NetPacket count;
  count.type = MsgCountPlayers;
  uint64_t asked = 0;
  {
    SessionLock hold(host);  // the worker waits at the start of its next pass
    asked = host.passes.load();
    for (int i = 0; i < 60; ++i) {
      EXPECT_EQ(WriteOwnConnection(host, Broadcast(run.Watcher(), i, 32)), PacketWrite::kTaken);
    }
    SendQuery(host, count);
  }
  uint64_t answered = 0;
  EXPECT_TRUE(WaitUntil([&] {
    SessionLock hold(host);
    answered = host.replies.first ? host.replies.first->pass : 0;
    return answered != 0;
  }));
  EXPECT_LE(answered - asked, 2u) << "the count waited behind the broadcasts";
  EXPECT_TRUE(TakeAnswer(host, count));
  EXPECT_GT(PacketInteger(count), joined);
  const int64_t expected = static_cast<int64_t>(joined) * (2 * 300 + 60);
  run.Until([&] { return run.CopiesTaken() >= expected && run.Fed(); });
  run.Host().WaitPasses(5);
  run.ExpectOthersWhole();
  return run.Cost(expected);
}

// One address opens and closes 3,000 connections as fast as it can, and
// goes on while the newcomer joins: the host empties its listen queue in
// a few passes, and the newcomer is not behind the dead ones.
RowResult ConnectionChurn(RowRun& run) {
  if (!LivePlayer(run)) return {};
  const uint16_t port = run.Host().Port();
  std::atomic<int> made{0};
  std::atomic<bool> stop{false};
  std::thread churn([&] {
    while (!stop) {
      const int fd = ConnectRaw(port, 0, kPeerAddress);
      if (fd >= 0) Reset(fd);  // none of its ports waits after it, run after run
      ++made;
    }
  });
  run.Until([&] { return made >= 3000; });
  EXPECT_TRUE(run.Newcomer()) << "the newcomer was kept out";
  stop = true;
  churn.join();
  return run.ToTheEnd();
}

// Connections from addresses of their own, one each, join a player and
// have it leave, over and over, from ids close to the last one: an address
// joins its burst at once and then no more while the clock stands still,
// and then a second's worth; ids go on past the last one, from the first
// again; the newcomer joins.
RowResult IdChurn(RowRun& run, int addresses, int joinsEach) {
  if (!LivePlayer(run)) return {};
  std::vector<Connection*> churners;
  for (int a = 0; a < addresses; ++a) {
    churners.push_back(run.JoinUpTo(0, "churn", false, kMorePeerAddresses + static_cast<uint32_t>(a)));
    if (!churners.back()) return {};
  }
  const auto churn = [&](int joins) {
    int accepted = 0;
    for (Connection* churner : churners) {
      for (int i = 0; i < joins; ++i) {
        const int32_t id = churner->peer.Join("churn");
        if (id <= 0) continue;
        ++accepted;
        churner->ids.push_back(id);
        churner->peer.Send(MakePacket(MsgLeave, kServerId, id));
      }
    }
    return accepted;
  };
  const HostLimits& limits = run.Limits();
  EXPECT_EQ(churn(joinsEach), addresses * std::min(joinsEach, limits.joinBurst));
  run.Clock().Pass(run.Host()->timings.joinGraceMs);
  const int left = std::max(limits.joinBurst - joinsEach, 0);
  EXPECT_EQ(churn(joinsEach), addresses * std::min(joinsEach, left + limits.joinsPerSecond));
  bool wrapped = false;
  for (Connection* churner : churners) {
    for (int32_t id : churner->ids) wrapped = wrapped || id < 1000;
  }
  EXPECT_TRUE(wrapped) << "the ids did not go on from the first";
  EXPECT_TRUE(run.Newcomer()) << "the newcomer was kept out";
  return run.ToTheEnd();
}

// Programs of one address (a LAN behind one router when the host says go,
// a launcher starting several copies, every client of a NAT once the host
// restarted) join at the same moment: every connection's join is under
// way as soon as it connected, and every program joins, as many as the
// address may hold; the newcomer joins.
RowResult ACrowdAtOnce(RowRun& run, int programs) {
  if (!LivePlayer(run)) return {};
  const std::vector<bool> joined = run.JoinWhileHeld(programs, kPeerAddress);
  EXPECT_EQ(std::count(joined.begin(), joined.end(), true), programs) << "programs of the crowd were refused";
  EXPECT_TRUE(run.Newcomer()) << "the newcomer was kept out";
  EXPECT_EQ(run.HostPlayerCount(), programs + 2) << "the watcher, the crowd and the newcomer";
  return run.ToTheEnd();
}

// The same crowd on a busy machine: the host accepts the connections
// before any of them has sent its join, and then the joins come. Within
// their time to join none of them is waiting, and all join.
RowResult ACrowdWhoseJoinsComeLater(RowRun& run, int programs) {
  if (!LivePlayer(run)) return {};
  std::vector<int> crowd;
  {
    const RowRun::HeldBetweenPasses held(run);
    for (int i = 0; i < programs; ++i) {
      crowd.push_back(ConnectRaw(run.Host().Port(), 0, kPeerAddress));
      if (crowd.back() < 0) return {};
    }
  }
  for (int fd : crowd) HostRead(run, {{fd, 0}});
  for (int fd : crowd) SendAll(fd, Frame(WireBytes(JoinPacket("late"))));
  run.Until([&] { return IdsNamed(*run.Host(), "late").size() == crowd.size() || ClosedCount(crowd) > 0; });
  EXPECT_EQ(ClosedCount(crowd), 0u) << "programs of the crowd were refused";
  EXPECT_EQ(IdsNamed(*run.Host(), "late").size(), crowd.size());
  EXPECT_TRUE(run.Newcomer()) << "the newcomer was kept out";
  CloseAll(crowd);
  return run.ToTheEnd();
}

// Fifteen programs of one address stay while a sixteenth drops its
// connection and joins again at once, its close reaching the host before
// its new connection: it joins every time.
RowResult ARejoinBesideFifteen(RowRun& run) {
  if (!LivePlayer(run)) return {};
  const HostLimits& limits = run.Limits();
  for (int i = 0; i < limits.connectionsPerAddress; ++i) {
    if (!run.Program(kPeerAddress, "stays")) return {};
  }
  for (int round = 0; round < 5; ++round) {
    const std::vector<bool> joined = run.JoinWhileHeld(1, kPeerAddress, [&] { run.DropLastProgram(); });
    EXPECT_TRUE(joined[0]) << "round " << round << ": the rejoin was refused";
  }
  EXPECT_TRUE(run.Newcomer()) << "the newcomer was kept out";
  EXPECT_EQ(run.HostPlayerCount(), limits.connectionsPerAddress + 2);
  return run.ToTheEnd();
}

// Two joined peers send the watcher a message of 1 KB in 20 pieces, one a
// step of 400 ms on the pass clock, as a slow but steady link brings it:
// one all of it, over 7.6 s, the other 6 pieces and then nothing. The
// first is kept and its message arrives; the one that stopped is let go
// once nothing more of its message came for the half-message limit, not
// before.
RowResult ATrickleBesideOneThatStops(RowRun& run) {
  if (!LivePlayer(run)) return {};
  int32_t trickleId = -1;
  int32_t stopsId = -1;
  const int trickle = JoinedDescriptor(run, "trickle", &trickleId);
  const int stops = JoinedDescriptor(run, "stops", &stopsId);
  if (trickleId < 0 || stopsId < 0) return {};
  const auto message = [&](int32_t from) { return Frame(WireBytes(Numbered(run.Watcher(), from, 1, kLongText)[0])); };
  const std::string trickled = message(trickleId);
  const std::string stopped = message(stopsId);
  constexpr int kPieces = 20;
  constexpr int kSentByTheOneThatStops = 6;
  constexpr int64_t kApartMs = 400;
  const int64_t limitMs = run.Host()->timings.partialMessageLimitMs;
  const size_t piece = trickled.size() / kPieces;
  const auto pieceOf = [&](const std::string& bytes, int i) {
    return bytes.substr(static_cast<size_t>(i) * piece, i + 1 == kPieces ? std::string::npos : piece);
  };
  int64_t trickleLetGoAt = -1;
  int64_t stopsLetGoEarlyAt = -1;
  int64_t trickleSent = LayerEndReceived(trickle);
  int64_t stopsSent = LayerEndReceived(stops);
  for (int i = 0; i < kPieces; ++i) {
    const int64_t at = i * kApartMs;
    const std::string next = pieceOf(trickled, i);
    SendAll(trickle, next);
    trickleSent += static_cast<int64_t>(next.size());
    if (i < kSentByTheOneThatStops) {
      SendAll(stops, pieceOf(stopped, i));
      stopsSent += static_cast<int64_t>(pieceOf(stopped, i).size());
    }
    HostRead(run, {{trickle, trickleSent}, {stops, stopsSent}});  // at this step's time
    run.Host().WaitPasses(2);  // and judged
    if (trickleLetGoAt < 0 && HostClosed(trickle)) trickleLetGoAt = at;
    const int64_t quietMs = at - (kSentByTheOneThatStops - 1) * kApartMs;
    if (stopsLetGoEarlyAt < 0 && quietMs < limitMs && HostClosed(stops)) stopsLetGoEarlyAt = at;
    run.Clock().Pass(kApartMs);
  }
  EXPECT_EQ(trickleLetGoAt, -1) << "the trickle was let go at " << trickleLetGoAt << " ms";
  EXPECT_EQ(stopsLetGoEarlyAt, -1) << "the one that stopped was let go at " << stopsLetGoEarlyAt
                                   << " ms, before the limit after its last piece";
  EXPECT_TRUE(run.Until([&] { return HostClosed(stops); })) << "the one that stopped was never let go";
  run.Until([&] { return run.ArrivalsFrom(trickleId).size() == 1 || HostClosed(trickle); });
  EXPECT_EQ(run.ArrivalsFrom(trickleId).size(), 1u) << "the trickled message never came";
  EXPECT_FALSE(HostClosed(trickle));
  close(trickle);
  close(stops);
  return run.ToTheEnd();
}

// Two peers of good faith and a host that falls behind: one connects and
// is accepted, the other joins and sends part of a message, which the
// host reads; then the machine holds the host's worker past the join and
// the half-message limits, and meanwhile the first peer's join and the
// rest of the second's message come. The pass that reads them serves
// them: the player joins, the message arrives, nobody is let go.
RowResult ThePeersOfAHostHeldUpPastItsLimits(RowRun& run) {
  if (!LivePlayer(run)) return {};
  const int joins = ConnectRaw(run.Host().Port(), 0, kPeerAddress);
  int32_t id = -1;
  const int sends = JoinedDescriptor(run, "sends", &id);
  if (joins < 0 || id < 0) return {};
  const std::string message = Frame(WireBytes(Numbered(run.Watcher(), id, 1, kLongText)[0]));
  const int64_t joined = LayerEndReceived(sends);
  SendAll(sends, message.substr(0, 100));
  HostRead(run, {{joins, 0}, {sends, joined + 100}});
  {
    const RowRun::HeldBetweenPasses held(run);
    const NetTimings& timings = run.Host()->timings;
    run.Clock().Pass(std::max(timings.joinLimitMs, timings.partialMessageLimitMs) + 1000);
    SendAll(joins, Frame(WireBytes(JoinPacket("late"))));
    SendAll(sends, message.substr(100));
  }
  run.Until([&] {
    const bool served = !IdsNamed(*run.Host(), "late").empty() && !run.ArrivalsFrom(id).empty();
    return served || ClosedCount({joins, sends}) > 0;
  });
  EXPECT_FALSE(HostClosed(joins)) << "let go with its join read";
  EXPECT_FALSE(HostClosed(sends)) << "let go with its message whole";
  EXPECT_EQ(run.ArrivalsFrom(id).size(), 1u);
  close(joins);
  close(sends);
  return run.ToTheEnd();
}

RowCost Kept(uint64_t pause, uint64_t lag, int64_t heap) { return {pause, lag, heap, false, true, 0, 0}; }
RowCost LetGo(uint64_t pause, uint64_t lag, int64_t heap) { return {pause, lag, heap, true, false, 0, 0}; }

void PrintTo(const PeerRow& row, std::ostream* out) { *out << row.name; }

const PeerRow kRows[] = {
    {"AFastReaderFloodedBy16Senders", kOffersOnly, [](RowRun& r) { return FloodedReader(r, 16); },
     Kept(4, 4, 16 * kMegabyte)},
    {"AFastReaderFloodedBy64Senders", kOffersOnly, [](RowRun& r) { return FloodedReader(r, 64); },
     Kept(4, 4, 16 * kMegabyte)},
    {"AFloodedReaderWhoseSocketTakesMoreThanEachOfferLeaves", kOffersOnly,
     [](RowRun& r) { return FloodedReader(r, 16, kMoreThanEachOfferLeaves); }, Kept(4, 4, 16 * kMegabyte)},
    {"TheSameTakingLessAPassNowAndThen", kOffersOnly,
     [](RowRun& r) { return FloodedReader(r, 16, kLessAtEveryEighthOffer, 8000); }, Kept(4, 4, 16 * kMegabyte)},
    {"AFloodedReaderWhoseSocketTakesAllEarlierOffersLeftAtThreeOffersInARow", kOffersOnly,
     [](RowRun& r) { return FloodedReader(r, 16, kATenthTwiceThenAllLeftAtThree, 8000); },
     Kept(4, 4, 16 * kMegabyte)},
    {"AFloodedReaderWhoseSocketTakesAllEarlierOffersLeftAtTwoOffersInARow", kOffersOnly,
     [](RowRun& r) { return FloodedReader(r, 16, kATenthTwiceThenAllLeftAtTwo, 8000); },
     LetGo(4, 4, 16 * kMegabyte)},
    {"BurstsOf60BroadcastsFrom32SendersAtOnce", kOffersOnly, [](RowRun& r) { return BurstsAtAReader(r, 32); },
     Kept(4, 4, 16 * kMegabyte)},
    {"BurstsOf60BroadcastsFrom64SendersAtOnce", kOffersOnly, [](RowRun& r) { return BurstsAtAReader(r, 64); },
     Kept(4, 4, 16 * kMegabyte)},
    {"ASteadySlowReader", 1000, SteadySlowReader, LetGo(8, 40, 16 * kMegabyte)},
    {"ATrickleReader", kOffersOnly, TrickleReader, LetGo(8, 8, 16 * kMegabyte)},
    {"APeerThatStopsAndJoinsAgain", 2000, StopsAndJoinsAgain, LetGo(8, 8, 16 * kMegabyte)},
    {"ADeafPeer", kHangGuardMs, DeafPeer, LetGo(4, 4, 16 * kMegabyte)},
    {"NinetyDeafPeers", kHangGuardMs, NinetyDeafPeers, LetGo(8, 8, 64 * kMegabyte)},
    {"AReaderStarvedAFewPassesNowAndThen", kHangGuardMs, [](RowRun& r) { return StarvedReader(r); },
     Kept(4, 8, 16 * kMegabyte)},
    {"TheSameOnceStoppedPeersHeldTheSharedRoomAndWent", kHangGuardMs, [](RowRun& r) { return StarvedReader(r, 8); },
     Kept(4, 8, 32 * kMegabyte)},
    {"OneBroadcasterAmong16Players", kOffersOnly, [](RowRun& r) { return OneBroadcaster(r, 16); },
     Kept(4, 4, 16 * kMegabyte)},
    {"OneBroadcasterAmong256Players", kOffersOnly, [](RowRun& r) { return OneBroadcaster(r, 256); },
     Kept(4, 4, 16 * kMegabyte)},
    {"OneBroadcasterAmong1024Players", kOffersOnly, [](RowRun& r) { return OneBroadcaster(r, 1024); },
     Kept(4, 4, 16 * kMegabyte)},
    {"AGamesStreamOf16Players", kOffersOnly, GameStream, Kept(4, 4, 16 * kMegabyte)},
    // One address against a newcomer and a live player, under the host's
    // limits on an address; the pass clock moves as the row says.
    {"NinetyNineIdleConnectionsFromOneAddress", kOffersOnly, IdleConnections, Kept(4, 4, 16 * kMegabyte), true},
    {"HalfMessagesThatNeverEndFromOneAddress", kOffersOnly, [](RowRun& r) { return HalfMessages(r, false); },
     Kept(4, 4, 16 * kMegabyte), true},
    {"HalfMessagesThatNeverEndFromAFullAddressWhoseConnectionsKeepComing", kOffersOnly,
     [](RowRun& r) { return HalfMessages(r, true); }, Kept(4, 4, 16 * kMegabyte), true},
    {"AFloodOfHiddenPlayersFromOneAddress", kOffersOnly, HiddenFlood, Kept(4, 4, 16 * kMegabyte), true},
    {"AFloodOfVisiblePlayersThatReadEverythingFromOneAddress", kOffersOnly, VisibleFlood,
     Kept(4, 4, 32 * kMegabyte), true},
    {"ConnectionsOpenedAndClosedInALoopFromOneAddress", kOffersOnly, ConnectionChurn, Kept(4, 4, 16 * kMegabyte),
     true},
    {"JoinsAndLeavesInALoopFromOneAddress", kOffersOnly, [](RowRun& r) { return IdChurn(r, 1, 400); },
     Kept(4, 4, 16 * kMegabyte), true, INT32_MAX - 200},
    {"JoinsAndLeavesInALoopFromEightAddresses", kOffersOnly, [](RowRun& r) { return IdChurn(r, 8, 40); },
     Kept(4, 4, 16 * kMegabyte), true, INT32_MAX - 200},
    // Ordinary programs and links at the same edges: one address's crowd
    // and rejoin, a slow steady link, a host held up.
    {"SixteenProgramsOfOneAddressJoiningAtOnce", kOffersOnly, [](RowRun& r) { return ACrowdAtOnce(r, 16); },
     Kept(4, 4, 16 * kMegabyte), true},
    {"SixteenProgramsOfOneAddressWhoseJoinsComeAfterTheirConnections", kOffersOnly,
     [](RowRun& r) { return ACrowdWhoseJoinsComeLater(r, 16); }, Kept(4, 4, 16 * kMegabyte), true},
    {"AProgramThatRejoinsAtOnceBesideFifteenOfItsAddress", kOffersOnly, ARejoinBesideFifteen,
     Kept(4, 4, 16 * kMegabyte), true},
    {"AMessageThatTricklesOver8SecondsBesideOneThatStops", kOffersOnly, ATrickleBesideOneThatStops,
     Kept(4, 4, 16 * kMegabyte), true},
    {"ThePeersOfAHostHeldUpPastItsLimits", kOffersOnly, ThePeersOfAHostHeldUpPastItsLimits,
     Kept(4, 4, 16 * kMegabyte), true},
};

class PeerTable : public LoopbackLayer, public ::testing::WithParamInterface<PeerRow> {};

TEST_P(PeerTable, ThePeerCostsNoMoreThanItsRowSays) {
  const PeerRow& row = GetParam();
  ScriptedNlBackEnd backEnd;
  RowRun run(backEnd, row.stallLimitMs, row.addressLimits, row.firstId);
  ASSERT_TRUE(run.Ready());
  const RowResult result = row.run(run);
  ASSERT_TRUE(result.has_value()) << "the row's peers did not join";
  const RowCost& cost = *result;
  EXPECT_EQ(cost.letGo, row.bound.letGo) << cost;
  if (row.bound.everyCopy) {
    EXPECT_TRUE(cost.everyCopy) << cost;
  }
  EXPECT_LE(cost.pause, row.bound.pause) << cost;
  EXPECT_LE(cost.lag, row.bound.lag) << cost;
  EXPECT_LE(cost.heap, row.bound.heap) << cost;
}

INSTANTIATE_TEST_SUITE_P(Rows, PeerTable, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<PeerRow>& info) { return std::string(info.param.name); });

}  // namespace
