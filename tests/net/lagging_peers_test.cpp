// Peers that cost only themselves, beside the table of peers
// (peer_table_test.cpp): while a reader holds senders back, the room it
// frees goes to each of them in turn, and none that came later passes
// them; a long pass of a busy machine is one offer; a deaf peer is let go
// though it is sent something every pass. Counted in the worker's passes
// on the scripted socket layer, so that a loaded machine changes nothing.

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
