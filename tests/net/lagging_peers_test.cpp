// Peers that cost only themselves: one that reads steadily but less than
// it is sent is let go once it has held its senders back the stall limit,
// and they go on at their pace; one that stops reading is let go without
// holding anybody; while a reader holds senders back, the room it frees
// goes to each of them in turn. Counted in the worker's passes on the
// scripted socket layer, so that a loaded machine changes nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "net/nl/nl_back_end.h"
#include "net/session_server.h"
#include "tests/net/scripted_traffic.h"

namespace {

using namespace net_test;

class LaggingPeers : public LoopbackLayer {};

constexpr size_t kText = 1000;
constexpr int32_t kCopySize = kNetHeaderSize + static_cast<int32_t>(kText);

// A host with a reader of readerPlayers players on one connection (or none), a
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
      readerIds = JoinMany(reader, readerPlayers, "reader");
      ASSERT_EQ(readerIds.size(), static_cast<size_t>(readerPlayers));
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
  // Each sender broadcasts count messages, the first atOnce in one pass,
  // then one every passesApart passes, all from the same pass on.
  void Feed(ScriptedNlBackEnd& backEnd, int count, int passesApart, size_t atOnce = 1) {
    std::vector<std::vector<ScriptedNlBackEnd::Read>> reads;
    std::vector<NlSocket> sides;
    for (int32_t id : senderIds) {
      reads.push_back(ReadsByPasses(Broadcasts(id, count, kText), passesApart, atOnce));
      sides.push_back(HostSideOf(*host, id));
    }
    SessionLock hold(*host);
    for (size_t s = 0; s < senders.size(); ++s) net_test::Feed(backEnd, sides[s], *senders[s], senderIds[s], reads[s]);
  }
  bool Fed(ScriptedNlBackEnd& backEnd) {
    for (int32_t id : senderIds) {
      if (backEnd.ScriptedReadsLeft(HostSideOf(*host, id)) > 0) return false;
    }
    return true;
  }
  ~ReaderAndSenders() { UseNlBackEnd(nullptr); }

  HostedSession host;
  int readerPlayers = 16;  // set before Start
  ScriptedPeer reader;
  std::vector<int32_t> readerIds;
  NlSocket readerSide = kNlInvalid;
  int32_t watcher = 0;
  std::vector<std::unique_ptr<ScriptedPeer>> senders;
  std::vector<int32_t> senderIds;
  int32_t players = 0;
  std::vector<Arrival> arrivals;  // at the watcher
};

TEST_F(LaggingPeers, ASteadySlowReaderIsLetGoAndItsSendersGoBackToTheirPace) {
  ScriptedNlBackEnd backEnd;
  ReaderAndSenders setup;
  ASSERT_NO_FATAL_FAILURE(setup.Start(backEnd, 1000, 2));
  // Two senders send the reader 16 copies a pass; it takes 12 a pass,
  // every pass: its buffer stays full, and a copy waits in it some 43
  // passes, far less than the stall limit.
  TakeAPass(backEnd, setup.readerSide, kCopySize, 12, 10000);
  constexpr int kEach = 800;
  setup.Feed(backEnd, kEach, 2);
  ASSERT_TRUE(WaitUntil([&] {
    TakeArrivals(*setup.host, setup.watcher, setup.arrivals);
    return setup.host.RemoteCount() < setup.players || setup.Fed(backEnd);
  }));
  EXPECT_EQ(setup.host.RemoteCount(), setup.players - 16) << "the reader was never let go";
  // Everything read is served a few passes later. The watcher got each
  // broadcast in order, but those its full queue dropped (should this
  // thread be starved for a second).
  ASSERT_TRUE(WaitUntil([&] { return setup.Fed(backEnd); }));
  ASSERT_TRUE(setup.host.WaitPasses(5));
  TakeArrivals(*setup.host, setup.watcher, setup.arrivals);
  EXPECT_EQ(setup.arrivals.size() + static_cast<size_t>(DroppedCount(*setup.host, setup.watcher)), 2u * kEach);
  for (int32_t id : setup.senderIds) {
    const std::vector<Arrival> from = From(setup.arrivals, id);
    ASSERT_FALSE(from.empty());
    for (size_t i = 1; i < from.size(); ++i) ASSERT_LT(from[i - 1].number, from[i].number);
    // Its last 200 broadcasts came at its own pace again, one every two
    // passes, where the reader let it send one every 2.7.
    const auto late = std::find_if(from.begin(), from.end(), [](const Arrival& a) { return a.number >= kEach - 200; });
    ASSERT_NE(late, from.end());
    EXPECT_LE(from.back().pass - late->pass, 2u * static_cast<uint64_t>(from.back().number - late->number) + 40)
        << "from " << id;
  }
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
    EXPECT_LE(LongestGap(from), 8u) << "from " << id;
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
    EXPECT_LE(LongestGap(from), 16u) << "from " << id;
  }
  EXPECT_EQ(setup.host.RemoteCount(), setup.players);
}

// A sender held for a full reader keeps its turn against one that comes
// later: a newcomer whose smaller copies would fit the room the reader
// frees each pass waits behind it, rather than taking that room pass after
// pass while the held copy never fits. Counted in passes: the reader takes
// one copy a pass; a first sender fills its buffer with copies of 517
// bytes, two a pass, then goes on at one a pass, exactly what the reader
// takes, never held; a second then broadcasts copies of 1,017 bytes.
TEST_F(LaggingPeers, ASenderHeldForAFullReaderIsNotPassedByOneThatCameLater) {
  ScriptedNlBackEnd backEnd;
  ReaderAndSenders setup;
  setup.readerPlayers = 1;
  // Not the stall limit's test: the reader is held to one no pass meets.
  ASSERT_NO_FATAL_FAILURE(setup.Start(backEnd, kHangGuardMs, 2));
  const int32_t big = setup.senderIds[0];
  const int32_t small = setup.senderIds[1];
  // 1,014 copies of 517 bytes fill the 512 KB buffer but 50 bytes: the
  // small sender is held once, at pass 1,013, and let through as the
  // reader takes two at pass 1,014.
  constexpr int kFilling = 1014;
  constexpr int kSteady = 1500;
  constexpr size_t kSmallText = 500;
  const auto wholePass = [](int copies) {
    std::vector<int32_t> answers(static_cast<size_t>(copies), ScriptedNlBackEnd::kWholeWrite);
    answers.push_back(0);
    return answers;
  };
  std::vector<int32_t> writes;
  for (int pass = 0; pass < kFilling + kSteady + 1000; ++pass) {
    const std::vector<int32_t> answers = wholePass(pass == kFilling ? 2 : 1);
    writes.insert(writes.end(), answers.begin(), answers.end());
  }
  backEnd.ScriptWrites(setup.readerSide, writes);
  std::vector<ScriptedNlBackEnd::Read> smallReads;
  int number = 0;
  for (int pass = 0; pass < kFilling + kSteady; ++pass) {
    for (int i = 0; i < (pass < kFilling ? 2 : 1); ++i) {
      std::string text = std::to_string(number++) + ":";
      text.resize(kSmallText, 's');
      smallReads.push_back({WireBytes(MakePacket(MsgData, setup.readerIds[0], small, text))});
    }
    smallReads.push_back({});
  }
  // The big sender from well into the steady passes: one broadcast every
  // four passes.
  constexpr int kBig = 100;
  std::vector<ScriptedNlBackEnd::Read> bigReads(kFilling + 100);
  const std::vector<ScriptedNlBackEnd::Read> broadcasts = ReadsByPasses(Broadcasts(big, kBig, kText), 4);
  bigReads.insert(bigReads.end(), broadcasts.begin(), broadcasts.end());
  const NlSocket bigSide = HostSideOf(*setup.host, big);
  const NlSocket smallSide = HostSideOf(*setup.host, small);
  {
    SessionLock hold(*setup.host);
    Feed(backEnd, smallSide, *setup.senders[1], small, smallReads);
    Feed(backEnd, bigSide, *setup.senders[0], big, bigReads);
  }
  ASSERT_TRUE(WaitUntil([&] {
    TakeArrivals(*setup.host, setup.watcher, setup.arrivals);
    return setup.arrivals.size() == static_cast<size_t>(kBig) || backEnd.ScriptedReadsLeft(smallSide) == 0;
  }));
  EXPECT_EQ(setup.arrivals.size(), static_cast<size_t>(kBig)) << "the held sender was passed pass after pass";
  for (size_t i = 0; i < setup.arrivals.size(); ++i) ASSERT_EQ(setup.arrivals[i].number, static_cast<int>(i));
}

// A reader the machine starves for some passes while a burst twice its
// buffer's bound comes: its socket takes nothing meanwhile, so it is given
// room rather than holding its senders back, and it stays and gets every
// copy, in order.
TEST_F(LaggingPeers, AReaderWhoseSocketTakesNothingWhileABurstComesStaysAndHoldsNobody) {
  ScriptedNlBackEnd backEnd;
  ReaderAndSenders setup;
  // Not the stall limit's test: the reader is held to one no pass meets.
  ASSERT_NO_FATAL_FAILURE(setup.Start(backEnd, kHangGuardMs, 4));
  backEnd.ScriptWrites(setup.readerSide, std::vector<int32_t>(10, 0));  // ten passes
  constexpr int kEach = 16;  // four senders' 256 copies each, in one pass
  setup.Feed(backEnd, kEach, 1, kEach);
  std::map<std::pair<int32_t, int32_t>, int> next;  // by recipient and sender
  int got = 0;
  bool ended = false;
  NetPacket packet;
  ASSERT_TRUE(WaitUntil([&] {
    PacketRead read;
    while ((read = ReadPacket(setup.reader.Socket(), &packet, nullptr)) == PacketRead::kPacket) {
      if (packet.type != MsgData) continue;
      int& expected = next[std::make_pair(packet.recipient, packet.sender)];
      EXPECT_EQ(std::atoi(PayloadText(packet).c_str()), expected++);
      ++got;
    }
    ended = read == PacketRead::kFailed;
    return ended || got == 16 * 4 * kEach;
  }));
  EXPECT_FALSE(ended) << "let go after " << got << " copies";
  EXPECT_EQ(setup.host.RemoteCount(), setup.players);
  // The senders went on while it took nothing: the watcher got every
  // broadcast within a few passes.
  TakeArrivals(*setup.host, setup.watcher, setup.arrivals);
  ASSERT_EQ(setup.arrivals.size(), 4u * kEach);
  EXPECT_LE(setup.arrivals.back().pass - setup.arrivals.front().pass, 3u);
}

// A pass the machine holds up past the stall limit is one offer: a reader
// whose socket was busy for two such passes, and then takes, stays.
TEST_F(LaggingPeers, TwoLongPassesOfABusySocketLetNoReaderGo) {
  ScriptedNlBackEnd backEnd;
  ScriptedReceiver setup;
  setup.host->timings.passSleepMs = 150;
  ASSERT_NO_FATAL_FAILURE(setup.Start(backEnd, 50));
  const int32_t before = backEnd.ScriptedWriteCount();
  backEnd.ScriptWrites(setup.connection, {0, 0});
  ASSERT_TRUE(setup.Send(1));
  // It reads the message, or the end of its connection.
  NetPacket packet;
  PacketRead read = PacketRead::kNothing;
  ASSERT_TRUE(WaitUntil([&] {
    read = ReadPacket(setup.receiver.Socket(), &packet, nullptr);
    return read == PacketRead::kFailed || (read == PacketRead::kPacket && packet.type == MsgData);
  }));
  EXPECT_TRUE(read == PacketRead::kPacket) << "the reader was let go";
  EXPECT_EQ(backEnd.ScriptedWriteCount() - before, 2);
  EXPECT_EQ(setup.host.RemoteCount(), 2);
  UseNlBackEnd(nullptr);
}

// The oldest waiting copy is timed: a deaf peer sent a new message every
// pass is let go all the same.
TEST_F(LaggingPeers, ADeafPeerFedATrickleIsLetGo) {
  ScriptedNlBackEnd backEnd;
  ScriptedReceiver setup;
  ASSERT_NO_FATAL_FAILURE(setup.Start(backEnd, 30));
  backEnd.ScriptWrites(setup.connection, std::vector<int32_t>(1000000, 0));
  // Some seconds of passes at the least.
  constexpr int kTrickle = 3000;
  const NlSocket senderSide = HostSideOf(*setup.host, setup.from);
  Feed(backEnd, senderSide, setup.sender, setup.from,
       ReadsByPasses(std::vector<NetPacket>(kTrickle, MakePacket(MsgData, setup.to, setup.from, "t"))));
  size_t left = 0;
  ASSERT_TRUE(WaitUntil([&] {
    left = backEnd.ScriptedReadsLeft(senderSide);
    return setup.host.RemoteCount() < 2 || left == 0;
  }));
  EXPECT_EQ(setup.host.RemoteCount(), 1);
  EXPECT_GT(left, 0u) << "let go only once the trickle ended";
  UseNlBackEnd(nullptr);
}

}  // namespace
