// Peers that cost only themselves: one that reads steadily but less than
// it is sent is let go once it has held its senders back the stall limit,
// and they go on at their pace; one that stops reading is let go without
// holding anybody; while a reader holds senders back, the room it frees
// goes to each of them in turn. Counted in the worker's passes on the
// scripted socket layer, so that a loaded machine changes nothing.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "net/nl/nl_back_end.h"
#include "net/session_server.h"
#include "tests/net/scripted_traffic.h"

namespace {

using namespace net_test;

class LaggingPeers : public LoopbackLayer {};

constexpr size_t kText = 1000;
constexpr int32_t kCopySize = kNetHeaderSize + static_cast<int32_t>(kText);

// A host with a reader of 16 players on one connection (or none), a
// player of the host's own after them in the list (each sender's broadcast
// reaches it once the reader's copies are made), and senders on
// connections of their own. The senders' players are hidden, so that only
// the reader and the watcher get their broadcasts.
struct ReaderAndSenders {
  void Start(ScriptedNlBackEnd& backEnd, int32_t stallLimitMs, int senderCount, bool withReader = true) {
    UseNlBackEnd(&backEnd);
    host->timings.stallLimitMs = stallLimitMs;
    ASSERT_TRUE(host.Host());
    if (withReader) {
      ASSERT_TRUE(reader.Connect(host.Port()));
      const std::vector<int32_t> readerIds = JoinMany(reader, 16, "reader");
      ASSERT_EQ(readerIds.size(), 16u);
      readerSide = HostSideOf(*host, readerIds[0]);
    }
    watcher = AddLocalPlayer(*host, "watcher");
    ASSERT_GT(watcher, 0);
    for (int i = 0; i < senderCount; ++i) {
      senders.push_back(std::make_unique<ScriptedPeer>());
      ASSERT_TRUE(senders.back()->Connect(host.Port()));
      senderIds.push_back(senders.back()->Join("sender", 1));
      ASSERT_GT(senderIds.back(), 0);
    }
    players = host.RemoteCount();
  }
  // Each sender broadcasts count messages, one every passesApart passes.
  void Feed(ScriptedNlBackEnd& backEnd, int count, int passesApart) {
    for (size_t s = 0; s < senders.size(); ++s) {
      FeedByPasses(backEnd, *host, *senders[s], senderIds[s], Broadcasts(senderIds[s], count, kText),
                   passesApart);
    }
  }
  bool Fed(ScriptedNlBackEnd& backEnd) {
    for (int32_t id : senderIds) {
      if (backEnd.ScriptedReadsLeft(HostSideOf(*host, id)) > 0) return false;
    }
    return true;
  }
  ~ReaderAndSenders() { UseNlBackEnd(nullptr); }

  HostedSession host;
  ScriptedPeer reader;
  NlSocket readerSide = kNlInvalid;
  int32_t watcher = 0;
  std::vector<std::unique_ptr<ScriptedPeer>> senders;
  std::vector<int32_t> senderIds;
  int32_t players = 0;
  std::vector<Arrival> arrivals;  // at the watcher
};

// Each sender's broadcasts reached the watcher whole and in order.
void ExpectAllInOrder(const ReaderAndSenders& setup, int each) {
  for (int32_t id : setup.senderIds) {
    const std::vector<Arrival> from = From(setup.arrivals, id);
    ASSERT_EQ(from.size(), static_cast<size_t>(each)) << "from " << id;
    for (int i = 0; i < each; ++i) ASSERT_EQ(from[static_cast<size_t>(i)].number, i) << "from " << id;
  }
}

TEST_F(LaggingPeers, ASteadySlowReaderIsLetGoAndItsSendersGoBackToTheirPace) {
  ScriptedNlBackEnd backEnd;
  ReaderAndSenders setup;
  ASSERT_NO_FATAL_FAILURE(setup.Start(backEnd, 300, 4));
  // Four senders send the reader 32 copies a pass; it takes 24 a pass,
  // every pass: its buffer stays full, and never empties far.
  TakeAPass(backEnd, setup.readerSide, kCopySize, 24, 10000);
  constexpr int kEach = 600;
  setup.Feed(backEnd, kEach, 2);
  ASSERT_TRUE(WaitUntil([&] {
    TakeArrivals(*setup.host, setup.watcher, setup.arrivals);
    return setup.host.RemoteCount() < setup.players || setup.Fed(backEnd);
  }));
  EXPECT_EQ(setup.host.RemoteCount(), setup.players - 16) << "the reader was never let go";
  ASSERT_TRUE(WaitUntil([&] {
    TakeArrivals(*setup.host, setup.watcher, setup.arrivals);
    return setup.arrivals.size() >= static_cast<size_t>(4 * kEach);
  }));
  ExpectAllInOrder(setup, kEach);
  // Each sender's last 200 broadcasts came at its own pace again.
  for (int32_t id : setup.senderIds) EXPECT_LE(LongestGap(From(setup.arrivals, id), kEach - 200), 3u);
}

TEST_F(LaggingPeers, APeerThatStopsReadingAndJoinsAgainPausesNobody) {
  ScriptedNlBackEnd backEnd;
  ReaderAndSenders setup;
  // A stall limit far longer than the pauses looked for: the stopped peer
  // is let go for taking nothing while its buffer filled, not for its age.
  ASSERT_NO_FATAL_FAILURE(setup.Start(backEnd, 2000, 2, false));
  constexpr int kEach = 2000;  // more than the test takes
  setup.Feed(backEnd, kEach, 2);
  for (int round = 0; round < 5; ++round) {
    // 64 players that read their join replies, then nothing more.
    ScriptedPeer peer;
    ASSERT_TRUE(peer.Connect(setup.host.Port()));
    const std::vector<int32_t> ids = JoinMany(peer, 64, "stops");
    ASSERT_EQ(ids.size(), 64u);
    backEnd.ScriptWrites(HostSideOf(*setup.host, ids[0]), std::vector<int32_t>(1000000, 0));
    ASSERT_TRUE(WaitUntil([&] {
      TakeArrivals(*setup.host, setup.watcher, setup.arrivals);
      return setup.host.RemoteCount() == setup.players;
    })) << "round " << round;
  }
  TakeArrivals(*setup.host, setup.watcher, setup.arrivals);
  ASSERT_EQ(DroppedCount(*setup.host, setup.watcher), 0);
  // Every broadcast reached the watcher in order, two passes apart.
  for (int32_t id : setup.senderIds) {
    const std::vector<Arrival> from = From(setup.arrivals, id);
    ASSERT_GE(from.size(), 10u);  // each round takes some passes to fill the buffer
    for (size_t i = 0; i < from.size(); ++i) ASSERT_EQ(from[i].number, static_cast<int>(i));
    EXPECT_LE(LongestGap(from), 4u) << "from " << id;
  }
}

TEST_F(LaggingPeers, TheRoomAReaderFreesGoesToEachHeldSenderInTurn) {
  ScriptedNlBackEnd backEnd;
  ReaderAndSenders setup;
  // Not the stall limit's test: the reader is held to one no pass meets.
  ASSERT_NO_FATAL_FAILURE(setup.Start(backEnd, kHangGuardMs, 3));
  // Three senders send the reader 24 copies a pass; it takes 12.
  TakeAPass(backEnd, setup.readerSide, kCopySize, 12, 10000);
  setup.Feed(backEnd, 1000, 2);
  constexpr size_t kFilled = 100;  // broadcasts while its buffer fills
  constexpr size_t kLooked = 300;
  ASSERT_TRUE(WaitUntil([&] {
    TakeArrivals(*setup.host, setup.watcher, setup.arrivals);
    return setup.arrivals.size() >= kFilled + kLooked;
  }));
  const std::vector<Arrival> held(setup.arrivals.begin() + kFilled, setup.arrivals.begin() + kFilled + kLooked);
  for (int32_t id : setup.senderIds) {
    const std::vector<Arrival> from = From(held, id);
    EXPECT_GE(from.size(), kLooked / 4) << "from " << id;  // a third each, when shared
    EXPECT_LE(LongestGap(from), 12u) << "from " << id;
  }
  EXPECT_EQ(setup.host.RemoteCount(), setup.players);
}

// A pass the machine holds up past the stall limit is one offer: a reader
// whose socket was busy for two such passes, and then takes, stays.
TEST_F(LaggingPeers, TwoLongPassesOfABusySocketLetNoReaderGo) {
  ScriptedNlBackEnd backEnd;
  UseNlBackEnd(&backEnd);
  {
    HostedSession host;
    host->timings.stallLimitMs = 50;
    host->timings.passSleepMs = 150;
    ASSERT_TRUE(host.Host());
    ScriptedPeer sender, reader;
    ASSERT_TRUE(sender.Connect(host.Port()));
    ASSERT_TRUE(reader.Connect(host.Port()));
    const int32_t from = sender.Join("sender"), to = reader.Join("reader");
    ASSERT_GT(to, 0);
    const int32_t before = backEnd.ScriptedWriteCount();
    backEnd.ScriptWrites(HostSideOf(*host, to), {0, 0});
    ASSERT_TRUE(sender.Send(MakePacket(MsgData, to, from, "after two busy passes")));
    // It reads the message, or the end of its connection.
    NetPacket packet;
    PacketRead read = PacketRead::kNothing;
    ASSERT_TRUE(WaitUntil([&] {
      read = ReadPacket(reader.Socket(), &packet, nullptr);
      return read == PacketRead::kFailed || (read == PacketRead::kPacket && packet.type == MsgData);
    }));
    ASSERT_TRUE(read == PacketRead::kPacket) << "the reader was let go";
    EXPECT_EQ(PayloadText(packet), "after two busy passes");
    EXPECT_EQ(backEnd.ScriptedWriteCount() - before, 2);
    EXPECT_EQ(host.RemoteCount(), 2);
  }
  UseNlBackEnd(nullptr);
}

// The oldest waiting copy is timed: a deaf peer sent a new message every
// pass is let go all the same.
TEST_F(LaggingPeers, ADeafPeerFedATrickleIsLetGo) {
  ScriptedNlBackEnd backEnd;
  UseNlBackEnd(&backEnd);
  {
    HostedSession host;
    host->timings.stallLimitMs = 30;
    ASSERT_TRUE(host.Host());
    ScriptedPeer sender, deaf;
    ASSERT_TRUE(sender.Connect(host.Port()));
    ASSERT_TRUE(deaf.Connect(host.Port()));
    const int32_t from = sender.Join("sender"), to = deaf.Join("deaf");
    ASSERT_GT(to, 0);
    backEnd.ScriptWrites(HostSideOf(*host, to), std::vector<int32_t>(1000000, 0));
    // Some seconds of passes at the least.
    constexpr int kTrickle = 3000;
    FeedByPasses(backEnd, *host, sender, from,
                 std::vector<NetPacket>(kTrickle, MakePacket(MsgData, to, from, "t")));
    const NlSocket senderSide = HostSideOf(*host, from);
    size_t left = 0;
    ASSERT_TRUE(WaitUntil([&] {
      left = backEnd.ScriptedReadsLeft(senderSide);
      return host.RemoteCount() < 2 || left == 0;
    }));
    EXPECT_EQ(host.RemoteCount(), 1);
    EXPECT_GT(left, 0u) << "let go only once the trickle ended";
  }
  UseNlBackEnd(nullptr);
}

}  // namespace
