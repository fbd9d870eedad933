// Peers that never read, read slowly, or broadcast at full speed, beside
// two players who ping-pong: the host's worker waits for none of them. A
// connection's copies wait in a buffer of its own, and past its bound with
// their sender; one whose oldest copy has waited the stall limit is let
// go, all on the pass's clock; a sender's broadcasts cost it passes, not
// the session.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/connection_lag.h"
#include "net/nl/nl_back_end.h"
#include "net/nl/testing/scripted_nl_back_end.h"
#include "net/session_server.h"
#include "tests/net/net_test_support.h"
#include "tests/net/scripted_traffic.h"

namespace {

using namespace net_test;
using Clock = std::chrono::steady_clock;

class SlowPeers : public LoopbackLayer {};

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// A plain descriptor joined to the host with a small receive buffer; its
// id is found by name, since it may never read the reply.
int SmallBufferPeer(uint16_t port, int receiveBuffer, const char* name) {
  const int fd = ConnectRaw(port, receiveBuffer);
  if (fd < 0) return -1;
  SendAll(fd, Frame(WireBytes(JoinPacket(name))));
  return fd;
}

// B answers every message from A; A sends one and waits for its answer,
// over and over, and keeps each round trip (seconds, and the host's passes).
class PingPong {
 public:
  PingPong(HostedSession& host, ScriptedPeer& a, ScriptedPeer& b, int32_t idA, int32_t idB)
      : host_(host), a_(a), b_(b), idA_(idA), idB_(idB) {
    echo_ = std::thread([this] { Echo(); });
    pinger_ = std::thread([this] { Ping(); });
  }
  ~PingPong() { Stop(); }
  void Stop() {
    running_ = false;
    if (pinger_.joinable()) pinger_.join();
    if (echo_.joinable()) echo_.join();
  }
  struct Trip {
    Clock::time_point sent;
    double seconds;
    uint64_t passes;
  };
  // After Stop.
  const std::vector<Trip>& Trips() const { return trips_; }
  // Round trips made so far, while it runs.
  size_t TripCount() const { return tripCount_; }
  bool Lost() const { return lost_; }

 private:
  void Echo() {
    NetPacket packet;
    while (running_) {
      while (ReadPacket(b_.Socket(), &packet, nullptr) == PacketRead::kPacket) {
        if (packet.sender == idA_) b_.Send(MakePacket(MsgData, idA_, idB_, PayloadText(packet)));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  void Ping() {
    for (int i = 0; running_; ++i) {
      const std::string text = "ping:" + std::to_string(i);
      const Clock::time_point sent = Clock::now();
      const uint64_t passes = host_.Passes();
      a_.Send(MakePacket(MsgData, idB_, idA_, text));
      NetPacket packet;
      bool answered = false;
      WaitUntil(
          [&] {
            answered = ReadPacket(a_.Socket(), &packet, nullptr) == PacketRead::kPacket &&
                       packet.sender == idB_ && PayloadText(packet) == text;
            return answered || !running_;
          },
          30000);
      if (!answered) {
        lost_ = running_.load();  // else the test ended while it was on its way
        return;
      }
      trips_.push_back({sent, Seconds(sent, Clock::now()), host_.Passes() - passes});
      ++tripCount_;
    }
  }

  HostedSession& host_;
  ScriptedPeer& a_;
  ScriptedPeer& b_;
  int32_t idA_, idB_;
  std::atomic<bool> running_{true};
  std::vector<Trip> trips_;
  std::atomic<size_t> tripCount_{0};
  std::atomic<bool> lost_{false};
  std::thread echo_, pinger_;
};

TEST_F(SlowPeers, DeafConnectionsAreLetGoTogetherWhileASlowReaderAndTwoPlayersAreServed) {
  UseSmallSocketBuffers();
  HostedSession host;
  host->limits = OneAddressForMany();  // its peers stand for peers on many addresses
  host->timings.stallLimitMs = kStarvedThreadStallMs;
  ASSERT_TRUE(host.Host());
  ScriptedPeer a, b, flood, feeder;
  for (ScriptedPeer* peer : {&a, &b, &flood, &feeder}) ASSERT_TRUE(peer->Connect(host.Port()));
  const int32_t idA = a.Join("A"), idB = b.Join("B");
  const int32_t idFlood = flood.Join("flood"), idFeeder = feeder.Join("feeder");
  constexpr int kDeaf = 20;
  std::vector<int> deaf;
  for (int i = 0; i < kDeaf; ++i) deaf.push_back(SmallBufferPeer(host.Port(), 2048, "deaf"));
  const int slow = SmallBufferPeer(host.Port(), 4096, "slow");
  ASSERT_TRUE(WaitUntil([&] { return host.RemoteCount() == 4 + kDeaf + 1; }));
  const std::vector<int32_t> deafIds = IdsNamed(*host, "deaf");
  const int32_t slowId = IdsNamed(*host, "slow").at(0);

  // The slow reader takes what its small buffer holds every 100 ms, and
  // checks that its numbered messages come whole and in order.
  std::atomic<bool> reading{true}, running{true};
  std::atomic<int> slowGot{0};
  std::atomic<bool> slowDisorder{false};
  std::thread slowReader([&] {
    std::string bytes;
    char buffer[4096];
    while (reading) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      for (ssize_t n; (n = recv(slow, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) bytes.append(buffer, n);
      NetPacket packet;
      while (TakeFrame(bytes, &packet)) {
        if (packet.type != MsgData) continue;
        const std::string expected = "slow:" + std::to_string(slowGot) + ":";
        if (PayloadText(packet).compare(0, expected.size(), expected) != 0) slowDisorder = true;
        ++slowGot;
      }
    }
  });
  std::atomic<int> slowSent{0};
  std::thread feeding([&] {
    while (running) {
      const std::string text = "slow:" + std::to_string(slowSent) + ":" + std::string(990, 's');
      if (feeder.Send(MakePacket(MsgData, slowId, idFeeder, text.substr(0, 1000)))) ++slowSent;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  });

  PingPong pingPong(host, a, b, idA, idB);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Enough for each deaf peer to fill its buffers and the layer's backlog,
  // and leave its own buffer something to take, far within its bound.
  const Clock::time_point floodStart = Clock::now();
  const uint64_t floodPass = host.Passes();
  std::atomic<int> floodRefused{0};
  std::thread flooding([&] {
    for (int round = 0; round < 64; ++round) {
      for (int32_t id : deafIds) {
        floodRefused += flood.Send(MakePacket(MsgData, id, idFlood, std::string(1000, 'd'))) ? 0 : 1;
      }
    }
  });
  std::map<int32_t, Clock::time_point> goneAt;
  uint64_t lastGonePass = 0;
  const bool allGone = WaitUntil(
      [&] {
        const Clock::time_point now = Clock::now();
        SessionLock hold(*host);
        for (int32_t id : deafIds) {
          if (!goneAt.count(id) && !host->remotePlayers.Find(id)) goneAt[id] = now;
        }
        lastGonePass = host->passes.load();
        return goneAt.size() == deafIds.size();
      },
      30000);
  // The ping-pong goes on past the drops, and the slow reader is fed a
  // count of messages, however long the machine takes.
  constexpr int kSlowMessages = 20;
  const size_t tripsWhenGone = pingPong.TripCount();
  WaitUntil([&] { return pingPong.TripCount() >= tripsWhenGone + 2 && slowSent >= kSlowMessages; });
  running = false;
  pingPong.Stop();
  flooding.join();
  feeding.join();
  WaitUntil([&] { return slowGot == slowSent; });
  reading = false;
  slowReader.join();
  EXPECT_EQ(floodRefused.load(), 0);  // the host took the flood as it came
  ASSERT_TRUE(allGone);

  // The worker went on passing while they waited to be let go (that they
  // go together is counted in passes with scripted sockets, below).
  Clock::time_point first = goneAt.begin()->second;
  for (const auto& [id, at] : goneAt) first = std::min(first, at);
  EXPECT_GE(lastGonePass - floodPass, 20u);

  // The two players' round trips went on throughout.
  ASSERT_FALSE(pingPong.Lost());
  int whileHeld = 0;
  for (const PingPong::Trip& trip : pingPong.Trips()) {
    if (trip.sent >= floodStart && trip.sent < first) ++whileHeld;
  }
  EXPECT_GE(whileHeld, 2);

  // The slow reader read all along: it stays, and lost nothing.
  EXPECT_EQ(IdsNamed(*host, "slow").size(), 1u);
  EXPECT_FALSE(slowDisorder);
  EXPECT_GE(slowGot.load(), kSlowMessages);
  EXPECT_EQ(slowGot.load(), slowSent.load());
  for (int fd : deaf) close(fd);
  close(slow);
}

// Players whose connections read: count players on one plain connection,
// joined all at once, then drained by a thread of their own.
class Crowd {
 public:
  bool Join(uint16_t port, int count) {
    if (!peer_.Connect(port)) return false;
    for (int i = 0; i < count; ++i) {
      if (!peer_.Send(JoinPacket("crowd"))) return false;
    }
    NetPacket reply;
    for (int i = 0; i < count; ++i) {
      if (!peer_.ReceiveType(MsgJoinReply, &reply) || reply.recipient <= 0) return false;
    }
    reader_ = std::thread([this] {
      NetPacket packet;
      while (running_) {
        while (ReadPacket(peer_.Socket(), &packet, nullptr) == PacketRead::kPacket) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
    return true;
  }
  ~Crowd() {
    running_ = false;
    if (reader_.joinable()) reader_.join();
  }

 private:
  ScriptedPeer peer_;
  std::atomic<bool> running_{true};
  std::thread reader_;
};

TEST_F(SlowPeers, ABroadcastFloodCostsItsSenderPassesNotTheSession) {
  HostedSession host;
  host->limits = OneAddressForMany();  // its peers stand for peers on many addresses
  ASSERT_TRUE(host.Host());
  // The host's own player: its queue tells the pass each copy came in.
  const int32_t watcher = AddLocalPlayer(*host, "watcher");
  ASSERT_GT(watcher, 0);
  Crowd crowds[2];
  for (Crowd& crowd : crowds) ASSERT_TRUE(crowd.Join(host.Port(), 200));
  ScriptedPeer a, b, caster;
  for (ScriptedPeer* peer : {&a, &b, &caster}) ASSERT_TRUE(peer->Connect(host.Port()));
  const int32_t idA = a.Join("A"), idB = b.Join("B"), idCaster = caster.Join("caster");
  // A second watcher, the last in the list: past the copies of one pass.
  const int32_t lastWatcher = AddLocalPlayer(*host, "last watcher");
  ASSERT_GT(lastWatcher, 0);
  const int32_t recipients = host.RemoteCount() - 1;
  ASSERT_EQ(recipients, 404);

  PingPong pingPong(host, a, b, idA, idB);
  // Broadcasts as fast as the host takes them, until the watcher has a few
  // hundred and the two players made their round trips meanwhile.
  constexpr int kBroadcasts = 300;
  std::atomic<bool> casting{true};
  std::thread broadcaster([&] {
    for (int i = 0; casting; ++i) {
      if (!caster.Send(MakePacket(MsgData, kEveryPlayer, idCaster, "b:" + std::to_string(i)))) break;
    }
  });
  ASSERT_TRUE(WaitUntil(
      [&] { return QueuedCount(*host, watcher) >= kBroadcasts && pingPong.TripCount() >= 10; }, 60000));
  casting = false;
  broadcaster.join();
  pingPong.Stop();
  // The last watcher gets every broadcast the first got, in order.
  ASSERT_TRUE(WaitUntil([&] { return QueuedCount(*host, lastWatcher) >= QueuedCount(*host, watcher); }));
  const std::vector<std::string> last = QueuedTexts(*host, lastWatcher);
  ASSERT_GE(last.size(), static_cast<size_t>(kBroadcasts));
  for (size_t i = 0; i < last.size(); ++i) ASSERT_EQ(last[i], "b:" + std::to_string(i));

  // In the order sent, none missing; and no more of them in one pass than
  // the copies a pass makes for one sender allow.
  std::map<uint64_t, int> perPass;
  int next = 0;
  {
    SessionLock hold(*host);
    for (const PacketNode* node = FindPlayer(host->localPlayers, watcher)->queue.first; node;
         node = node->next) {
      EXPECT_EQ(PayloadText(node->Packet()), "b:" + std::to_string(next++));
      ++perPass[node->pass];
    }
  }
  for (const auto& [pass, count] : perPass) {
    EXPECT_LE(count, kMaxCopiesPerPass / recipients + 2) << "pass " << pass;
  }
  // The two players' round trips went on.
  ASSERT_FALSE(pingPong.Lost());
  EXPECT_GE(pingPong.Trips().size(), 10u);
}

TEST_F(SlowPeers, ABroadcastersPacketsAreReadNoFasterThanTheyAreServed) {
  ScriptedNlBackEnd backEnd;
  UseNlBackEnd(&backEnd);
  {
    HostedSession host;
    host->limits = OneAddressForMany();  // its peers stand for peers on many addresses
    ASSERT_TRUE(host.Host());
    Crowd crowds[2];
    for (Crowd& crowd : crowds) ASSERT_TRUE(crowd.Join(host.Port(), 200));
    ScriptedPeer caster;
    ASSERT_TRUE(caster.Connect(host.Port()));
    const int32_t idCaster = caster.Join("caster");
    NlSocket connection = kNlInvalid;
    {
      SessionLock hold(*host);
      connection = host->remotePlayers.Find(idCaster)->socket;
    }
    // Broadcasts to 400 players waiting on the caster's connection: each
    // takes two passes to serve, so the host reads about one a pass once
    // the packets it may hold wait.
    constexpr size_t kWaiting = 1000;
    std::vector<ScriptedNlBackEnd::Read> reads;
    for (size_t i = 0; i < kWaiting; ++i) {
      reads.push_back({WireBytes(MakePacket(MsgData, kEveryPlayer, idCaster, "b:" + std::to_string(i)))});
    }
    const uint64_t from = host.Passes();
    backEnd.ScriptReads(connection, reads);
    ASSERT_TRUE(caster.Send(MakePacket(MsgData, kEveryPlayer, idCaster, "real")));  // the socket polls ready
    ASSERT_TRUE(host.WaitPasses(10));
    const size_t read = kWaiting - backEnd.ScriptedReadsLeft(connection);
    const uint64_t passes = host.Passes() - from;
    EXPECT_GT(read, 0u);
    EXPECT_LE(read, kMaxReadsPerPass + 2 * passes + 2) << passes << " passes";
    caster.Close();
  }
  UseNlBackEnd(nullptr);
}

TEST_F(SlowPeers, ACopyPastTheBoundWaitsWithItsSenderUntilTheConnectionThatTakesNothingIsLetGo) {
  ScriptedNlBackEnd backEnd;
  UseNlBackEnd(&backEnd);
  HostedSession host;
  host->timings.stallLimitMs = kHangGuardMs;  // not what lets it go here
  ASSERT_TRUE(host.Host());
  ScriptedPeer sender, victim;
  ASSERT_TRUE(sender.Connect(host.Port()));
  ASSERT_TRUE(victim.Connect(host.Port()));
  const int32_t from = sender.Join("sender"), to = victim.Join("victim");
  NlSocket victimConnection = kNlInvalid;
  {
    SessionLock hold(*host);
    victimConnection = host->remotePlayers.Find(to)->socket;
  }
  // The victim's socket takes nothing from here on.
  const int32_t writes = backEnd.ScriptedWriteCount();
  backEnd.ScriptWrites(victimConnection, std::vector<int32_t>(2000000, 0));
  // Messages of 1,024 wire bytes, exactly the bound's worth for a socket
  // that takes nothing, then one more: it waits, with its sender, until the
  // victim, whose buffer filled while its socket took nothing pass after
  // pass, is let go; the sender is not. (Its requests are answered ahead
  // of its held copies, so they tell nothing of the wait.)
  const std::string text(1024 - kNetHeaderSize, 'v');
  for (size_t i = 0; i < kIdleConnectionBufferBytes / 1024; ++i) {
    ASSERT_TRUE(sender.Send(MakePacket(MsgData, to, from, text)));
  }
  ASSERT_TRUE(sender.Send(MakePacket(MsgData, to, from, "v")));
  ASSERT_TRUE(WaitUntil([&] { return HostSideOf(*host, to) == kNlInvalid; }));
  ASSERT_TRUE(sender.Send(MakePacket(MsgCountPlayers, kServerId, from)));
  NetPacket answer;
  ASSERT_TRUE(WaitUntil([&] {
    return sender.ReceiveType(MsgCountPlayers, &answer, 30000) && PacketInteger(answer) == 1;
  }));
  EXPECT_GE(backEnd.ScriptedWriteCount() - writes, ConnectionLag::kStallOffers);
  UseNlBackEnd(nullptr);
}

TEST_F(SlowPeers, AConnectionThatKeepsUpStaysPastTheStallLimitThoughItsBufferNeverEmpties) {
  ScriptedNlBackEnd backEnd;
  ScriptedReceiver setup;
  ASSERT_NO_FATAL_FAILURE(setup.Start(backEnd, 300));
  // One packet taken a pass, the next refused; the sender's come one a
  // pass, two ahead, so something always waits, but never three offers
  // long, however long a pass. A thousand passes are a second at least,
  // past three times the stall limit.
  constexpr int kPackets = 1000;
  TakeAPass(backEnd, setup.connection, 1017, 1, kPackets);
  const int32_t before = backEnd.ScriptedWriteCount();
  const NetPacket packet = MakePacket(MsgData, setup.to, setup.from, std::string(1000, 'r'));
  const NlSocket senderSide = HostSideOf(*setup.host, setup.from);
  Feed(backEnd, senderSide, setup.sender, setup.from, ReadsByPasses(std::vector<NetPacket>(kPackets, packet), 1, 3));
  ASSERT_TRUE(WaitUntil([&] {
    return backEnd.ScriptedReadsLeft(senderSide) == 0 || setup.host.RemoteCount() < 2;
  }));
  EXPECT_EQ(setup.host.RemoteCount(), 2)
      << "let go after " << (backEnd.ScriptedWriteCount() - before + 1) / 2 << " packets taken";
  UseNlBackEnd(nullptr);
}

TEST_F(SlowPeers, AConnectionThatTakesTooLittleFallsBehindAndIsLetGoWithoutHoldingItsSender) {
  ScriptedNlBackEnd backEnd;
  ScriptedReceiver setup;
  ASSERT_NO_FATAL_FAILURE(setup.Start(backEnd, 100));
  ScriptedPeer other;
  ASSERT_TRUE(other.Connect(setup.host.Port()));
  const int32_t otherId = other.Join("other");
  // It takes a packet every tenth pass, something well within the stall
  // limit each time; past its bound the sender waits on it.
  constexpr int kPackets = 600;
  std::vector<int32_t> answers;
  for (int i = 0; i < kPackets; ++i) {
    answers.push_back(1017);
    answers.insert(answers.end(), 9, 0);
  }
  const int32_t before = backEnd.ScriptedWriteCount();
  backEnd.ScriptWrites(setup.connection, answers);
  ASSERT_TRUE(setup.Send(kPackets));
  ASSERT_TRUE(setup.sender.Send(MakePacket(MsgData, otherId, setup.from, "after the flood")));
  // Let go while it had taken little of it: a thousand passes are a second
  // at least, ten times the stall limit.
  ASSERT_TRUE(WaitUntil([&] { return setup.host.RemoteCount() < 3; }, kHangGuardMs));
  EXPECT_LT(backEnd.ScriptedWriteCount() - before, 1000);
  // The sender's next copy goes out to the rest.
  NetPacket packet;
  ASSERT_TRUE(other.ReceiveType(MsgData, &packet));
  EXPECT_EQ(PayloadText(packet), "after the flood");
  UseNlBackEnd(nullptr);
}

TEST_F(SlowPeers, ConnectionsThatStopTakingInOnePassAreLetGoInOnePass) {
  ScriptedNlBackEnd backEnd;
  UseNlBackEnd(&backEnd);
  HostedSession host;
  host->timings.stallLimitMs = 100;
  ASSERT_TRUE(host.Host());
  ScriptedPeer sender;
  ASSERT_TRUE(sender.Connect(host.Port()));
  const int32_t from = sender.Join("sender");
  constexpr int kDeaf = 8;
  std::vector<std::unique_ptr<ScriptedPeer>> deaf;
  std::vector<int32_t> ids;
  for (int i = 0; i < kDeaf; ++i) {
    deaf.push_back(std::make_unique<ScriptedPeer>());
    ASSERT_TRUE(deaf.back()->Connect(host.Port()));
    ids.push_back(deaf.back()->Join("deaf"));
    SessionLock hold(*host);
    backEnd.ScriptWrites(host->remotePlayers.Find(ids.back())->socket, std::vector<int32_t>(1000000, 0));
  }
  {
    SessionLock hold(*host);  // the worker waits: one pass makes every copy
    for (int32_t id : ids) ASSERT_TRUE(sender.Send(MakePacket(MsgData, id, from, "unread")));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(WaitUntil([&] { return host.RemoteCount() < 1 + kDeaf; }, 30000));
  // Whatever pass let the first go let the others go too: none is left
  // two passes later, however late this thread looks.
  ASSERT_TRUE(host.WaitPasses(2));
  EXPECT_EQ(host.RemoteCount(), 1);
  UseNlBackEnd(nullptr);
}

TEST_F(SlowPeers, AnIdleConnectionsStallClockStartsAtItsFirstPacket) {
  ScriptedNlBackEnd backEnd;
  ScriptedReceiver setup;
  // A stall limit every pass outlasts: how far the connection is behind is
  // told by the offers of its socket alone, counted in passes, however slow
  // the machine runs them.
  ASSERT_NO_FATAL_FAILURE(setup.Start(backEnd, 1));
  // Idle for passes; then its first packet finds the socket busy at two
  // offers, and the third takes it.
  ASSERT_TRUE(setup.host.WaitPasses(20));
  const int32_t before = backEnd.ScriptedWriteCount();
  backEnd.ScriptWrites(setup.connection, {0, 0});
  ASSERT_TRUE(setup.Send(1));
  NetPacket packet;
  bool received = false;
  ASSERT_TRUE(WaitUntil([&] {
    received = ReadPacket(setup.receiver.Socket(), &packet, nullptr) == PacketRead::kPacket;
    return received || setup.host.RemoteCount() < 2;
  }));
  EXPECT_TRUE(received) << "let go after " << backEnd.ScriptedWriteCount() - before << " offers";
  EXPECT_EQ(backEnd.ScriptedWriteCount() - before, 2);
  UseNlBackEnd(nullptr);
}

TEST_F(SlowPeers, AProgramWhoseHostStopsReadingWaitsNoLongerThanTheStallLimitToSend) {
  ScriptedNlBackEnd backEnd;
  UseNlBackEnd(&backEnd);
  std::unique_ptr<NetSession, void (*)(NetSession*)> client(NewSession(), FreeSession);
  ScriptedPeer server;
  JoinScriptedServer(*client, server, 200);
  ASSERT_NO_FATAL_FAILURE(AddScriptedPlayer(*client, server, 201));

  // The host stops reading: the program's connection takes nothing for
  // the next 300 writes, longer than a send waits.
  client->timings.stallLimitMs = 20;
  constexpr int32_t kBusy = 300;
  backEnd.ScriptWrites(client->ownSocket, std::vector<int32_t>(kBusy, 0));
  const int32_t writes = backEnd.ScriptedWriteCount();
  EXPECT_FALSE(SendTextMessage(*client, 201, 300, "no room"));
  const int32_t tried = backEnd.ScriptedWriteCount() - writes;
  EXPECT_GE(tried, 1);
  EXPECT_LT(tried, kBusy / 2);  // given up while the host still took nothing

  // Two players added meanwhile: the worker tries their joins once a pass
  // and goes on; they go out in their order once the host reads again.
  const uint64_t passes = client->passes.load();
  auto first = std::async(std::launch::async, [&] { return AddLocalPlayer(*client, "first"); });
  ASSERT_TRUE(WaitUntil([&] {
    SessionLock hold(*client);
    return client->localPlayers.count == 3;
  }));
  auto second = std::async(std::launch::async, [&] { return AddLocalPlayer(*client, "second"); });
  NetPacket join;
  ASSERT_TRUE(server.ReceiveType(MsgJoin, &join));
  EXPECT_STREQ(DecodePlayerRecord(join.payload).name, "first");
  EXPECT_GE(client->passes.load() - passes, static_cast<uint64_t>(kBusy / 2 - 2));
  ASSERT_TRUE(server.Send(MakePacket(MsgJoinReply, 202, kServerId)));
  ASSERT_TRUE(server.ReceiveType(MsgJoin, &join));
  EXPECT_STREQ(DecodePlayerRecord(join.payload).name, "second");
  ASSERT_TRUE(server.Send(MakePacket(MsgJoinReply, 203, kServerId)));
  EXPECT_EQ(first.get(), 202);
  EXPECT_EQ(second.get(), 203);
  EXPECT_TRUE(SendTextMessage(*client, 201, 300, "room again"));
  UseNlBackEnd(nullptr);
}

}  // namespace
