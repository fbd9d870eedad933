// A player whose game does not read its messages: once its queue is full,
// the messages for it are dropped and counted, and nobody else waits for
// it: not the other players of its program or of the connection its
// messages came on, in either direction, and not the program's place in
// the session. A pass reads whatever a connection has waiting, up to a
// bound that leaves the other connections their turn.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/query_server.h"
#include "net/session_server.h"
#include "tests/net/net_test_support.h"

namespace {

using namespace net_test;

class FullQueue : public LoopbackLayer {};

constexpr int kExtra = 50;  // messages beyond a full queue

std::vector<std::string> Numbers(int count) {
  std::vector<std::string> numbers;
  for (int i = 0; i < count; ++i) numbers.push_back(std::to_string(i));
  return numbers;
}

// Messages to one player numbered from 0, a queue's worth and kExtra more.
void Flood(ScriptedPeer& peer, int32_t to, int32_t from) {
  for (int i = 0; i < kMaxQueuedMessages + kExtra; ++i) {
    ASSERT_TRUE(peer.Send(MakePacket(MsgData, to, from, std::to_string(i)))) << i;
  }
}

TEST_F(FullQueue, AHostPlayerWithAFullQueueHoldsUpNoOtherPlayerOfTheConnection) {
  HostedSession host;
  ASSERT_TRUE(host.Host());
  const int32_t unread = AddLocalPlayer(*host, "not read");
  const int32_t reader = AddLocalPlayer(*host, "read");
  ScriptedPeer two, third;
  ASSERT_TRUE(two.Connect(host.Port()));
  ASSERT_TRUE(third.Connect(host.Port()));
  const int32_t first = two.Join("first");
  const int32_t second = two.Join("second");
  const int32_t far = third.Join("third");
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  ASSERT_GT(far, 0);

  Flood(two, unread, first);
  // The other player of that connection, to the host's reading player and
  // to a player elsewhere; and the host's player writes back.
  ASSERT_TRUE(two.Send(MakePacket(MsgData, reader, second, "to the reader")));
  ASSERT_TRUE(two.Send(MakePacket(MsgData, far, second, "to the third")));
  EXPECT_TRUE(TakeUntil(*host, reader, "to the reader"));
  NetPacket got;
  ASSERT_TRUE(third.ReceiveType(MsgData, &got));
  EXPECT_EQ(PayloadText(got), "to the third");
  EXPECT_EQ(got.sender, second);
  ASSERT_TRUE(SendTextMessage(*host, reader, second, "back"));
  ASSERT_TRUE(two.ReceiveType(MsgData, &got));
  EXPECT_EQ(PayloadText(got), "back");
  EXPECT_EQ(got.recipient, second);

  // The unread player keeps the oldest, in order; the newest were dropped.
  EXPECT_EQ(QueuedTexts(*host, unread), Numbers(kMaxQueuedMessages));
  EXPECT_EQ(DroppedCount(*host, unread), kExtra);
  // Once read, it takes messages again.
  NetPacket message;
  ASSERT_TRUE(TakeMessage(*host, unread, &message));
  EXPECT_EQ(PayloadText(message), "0");
  ASSERT_TRUE(two.Send(MakePacket(MsgData, unread, first, "read again")));
  ASSERT_TRUE(WaitUntil([&] { return QueuedTexts(*host, unread).back() == "read again"; }));
  EXPECT_EQ(QueuedCount(*host, unread), kMaxQueuedMessages);
  EXPECT_EQ(DroppedCount(*host, unread), kExtra);
}

// A hosted session; a program joined to it, with a player its game does
// not read and one it reads; a peer with one player.
class ClientOfTwoPlayers : public FullQueue {
 protected:
  void SetUp() override {
    FullQueue::SetUp();
    host = std::make_unique<HostedSession>();
    ASSERT_TRUE(host->Host());
    client = std::make_unique<JoinedSession>(host->Port());
    ASSERT_TRUE(client->Joined());
    unread = AddLocalPlayer(**client, "not read");
    reader = AddLocalPlayer(**client, "read");
    ASSERT_TRUE(peer.Connect(host->Port()));
    theirs = peer.Join("peer");
    ASSERT_GT(theirs, 0);
  }
  void TearDown() override {
    peer.Close();
    client.reset();
    host.reset();
    FullQueue::TearDown();
  }

  std::unique_ptr<HostedSession> host;
  std::unique_ptr<JoinedSession> client;
  int32_t unread = 0;
  int32_t reader = 0;
  ScriptedPeer peer;
  int32_t theirs = 0;
};

TEST_F(ClientOfTwoPlayers, APlayerWithAFullQueueHoldsUpNoOtherPlayerOfTheProgram) {
  NetSession& program = **client;
  Flood(peer, unread, theirs);
  ASSERT_TRUE(peer.Send(MakePacket(MsgData, reader, theirs, "to the reader")));
  EXPECT_TRUE(TakeUntil(program, reader, "to the reader"));
  ASSERT_TRUE(SendTextMessage(program, reader, theirs, "back"));
  NetPacket got;
  ASSERT_TRUE(peer.ReceiveType(MsgData, &got));
  EXPECT_EQ(PayloadText(got), "back");
  EXPECT_EQ(got.sender, reader);

  EXPECT_EQ(QueuedTexts(program, unread), Numbers(kMaxQueuedMessages));
  EXPECT_EQ(DroppedCount(program, unread), kExtra);
  EXPECT_EQ(DroppedCount(program, reader), 0);
}

TEST_F(FullQueue, MessagesToAHiddenQueryPlayerAreNotQueued) {
  HostedSession host;
  ASSERT_TRUE(host.Host());
  const int32_t hostPlayer = AddLocalPlayer(*host, "host");
  NetPacket count = MakePacket(MsgCountPlayers, 0, 0);
  ASSERT_TRUE(QueryServer(*host, count));  // the host's query player joins
  JoinedSession client(host.Port());
  ASSERT_TRUE(client.Joined());
  const int32_t clientPlayer = AddLocalPlayer(*client, "client");
  ScriptedPeer peer;
  ASSERT_TRUE(peer.Connect(host.Port()));
  const int32_t theirs = peer.Join("peer");

  const struct {
    const char* name;
    NetSession& program;
    int32_t player;
  } programs[] = {{"host", *host, hostPlayer}, {"client", *client, clientPlayer}};
  for (const auto& [name, program, player] : programs) {
    const int32_t hidden = program.queryPlayerId;
    ASSERT_GT(hidden, 0) << name;
    Flood(peer, hidden, theirs);
    ASSERT_TRUE(peer.Send(MakePacket(MsgData, player, theirs, "for the game")));
    EXPECT_TRUE(TakeUntil(program, player, "for the game")) << name;
    EXPECT_EQ(QueuedCount(program, hidden), 0) << name;
    NetPacket request = MakePacket(MsgCountPlayers, 0, 0);
    ASSERT_TRUE(QueryServer(program, request)) << name;
    EXPECT_EQ(PacketInteger(request), 3) << name;
  }
}

TEST_F(ClientOfTwoPlayers, AFloodOfLongMessagesForTheUnreadPlayerCostsOnlyItsQueue) {
  NetSession& program = **client;
  ASSERT_EQ(host->RemoteCount(), 4);  // the client's query player too

  // 24 MB for a queue of 1,024 messages: what is kept of it is the queue.
  constexpr int kFlood = 24000;
  const std::string text(1000, 'x');
  const int64_t before = HeapInUse();
  for (int i = 0; i < kFlood; ++i) {
    ASSERT_TRUE(peer.Send(MakePacket(MsgData, unread, theirs, text))) << i;
  }
  ASSERT_TRUE(peer.Send(MakePacket(MsgData, reader, theirs, "after the flood")));
  EXPECT_TRUE(TakeUntil(program, reader, "after the flood"));
  const int64_t grown = HeapInUse() - before;
  EXPECT_LT(grown, 12 << 20);

  // The host kept the client, whose other player is served both ways.
  EXPECT_EQ(host->RemoteCount(), 4);
  EXPECT_EQ(QueuedCount(program, unread), kMaxQueuedMessages);
  EXPECT_EQ(DroppedCount(program, unread), kFlood - kMaxQueuedMessages);
  ASSERT_TRUE(SendTextMessage(program, reader, theirs, "still here"));
  NetPacket got;
  ASSERT_TRUE(peer.ReceiveType(MsgData, &got));
  EXPECT_EQ(PayloadText(got), "still here");
}

// Joins a player over a plain descriptor; its id, or 0.
int32_t RawJoin(int fd) {
  SendAll(fd, Frame(WireBytes(JoinPacket("burst"))));
  uint8_t reply[kNlFrameHeader + kNetHeaderSize];
  if (recv(fd, reply, sizeof reply, MSG_WAITALL) != static_cast<ssize_t>(sizeof reply)) return 0;
  NetPacket packet;
  if (!DecodeNetPacket(reply + kNlFrameHeader, kNetHeaderSize, &packet)) return 0;
  return packet.recipient;
}

// What a local player's queue holds of a burst: how many came in each
// pass, their texts in order, and the pass of the one message from the
// other sender.
struct BurstArrivals {
  std::map<uint64_t, int> perPass;
  std::vector<std::string> texts;
  uint64_t otherPass = 0;
};

BurstArrivals Arrivals(NetSession& session, int32_t reader, int32_t otherId) {
  BurstArrivals arrivals;
  SessionLock hold(session);
  for (const PacketNode* node = FindPlayer(session.localPlayers, reader)->queue.first; node;
       node = node->next) {
    if (node->sender == otherId) {
      arrivals.otherPass = node->pass;
      continue;
    }
    ++arrivals.perPass[node->pass];
    arrivals.texts.push_back(PayloadText(node->Packet()));
  }
  return arrivals;
}

std::string Burst(int count, int32_t to, int32_t from) {
  std::string burst;
  for (int i = 0; i < count; ++i) {
    burst += Frame(WireBytes(MakePacket(MsgData, to, from, std::to_string(i))));
  }
  return burst;
}

// A host with a player its game reads; a plain connection with a player
// that sends bursts, and a neighbouring connection with one player.
struct BurstToTheHost {
  ~BurstToTheHost() {
    if (fd >= 0) close(fd);
  }
  void Start() {
    ASSERT_TRUE(host.Host());
    reader = AddLocalPlayer(*host, "read");
    fd = ConnectRaw(host.Port());
    ASSERT_GE(fd, 0);
    burster = RawJoin(fd);
    ASSERT_GT(burster, 0);
    ASSERT_TRUE(other.Connect(host.Port()));
    otherId = other.Join("other");
  }

  HostedSession host;
  int32_t reader = 0;
  int fd = -1;
  int32_t burster = 0;
  ScriptedPeer other;
  int32_t otherId = 0;
};

TEST_F(FullQueue, APassReadsTheWaitingPacketsOfAConnectionUpToABound) {
  BurstToTheHost setup;
  ASSERT_NO_FATAL_FAILURE(setup.Start());
  HostedSession& host = setup.host;
  ScriptedPeer& other = setup.other;
  const int32_t reader = setup.reader, burster = setup.burster, otherId = setup.otherId;
  const int fd = setup.fd;

  // The whole burst in one write, so that it waits whole for a pass.
  constexpr int kBurst = 10 * kMaxReadsPerPass;
  SendAll(fd, Burst(kBurst, reader, burster));
  ASSERT_TRUE(other.Send(MakePacket(MsgData, reader, otherId, "other")));
  const uint64_t otherSent = host.Passes();
  ASSERT_TRUE(WaitUntil([&] { return QueuedCount(*host, reader) == kBurst + 1; }));

  const auto [perPass, texts, otherPass] = Arrivals(*host, reader, otherId);
  EXPECT_EQ(texts, Numbers(kBurst));
  for (const auto& [pass, count] : perPass) EXPECT_LE(count, kMaxReadsPerPass) << pass;
  // Not one a pass: a few passes for the whole burst.
  EXPECT_LE(perPass.rbegin()->first - perPass.begin()->first,
            static_cast<uint64_t>(kBurst / kMaxReadsPerPass + 2));
  // The other connection had its turn meanwhile.
  EXPECT_LE(otherPass, otherSent + 2);
}

// A burst of a set size, whatever the bound: both it and a neighbour's
// message wait whole for the same pass; the burst is read many packets a
// pass, yet not all in one, so the neighbour is served before its end.
TEST_F(FullQueue, ABurstIsReadManyAPassButNotAllBeforeItsNeighbour) {
  BurstToTheHost setup;
  ASSERT_NO_FATAL_FAILURE(setup.Start());
  HostedSession& host = setup.host;
  ScriptedPeer& other = setup.other;
  const int32_t reader = setup.reader, burster = setup.burster, otherId = setup.otherId;
  const int fd = setup.fd;

  constexpr int kBurst = 512;  // within a queue, and some 12 KB: within the socket's buffer
  {
    SessionLock stall(*host);  // the worker waits for it meanwhile
    SendAll(fd, Burst(kBurst, reader, burster));
    ASSERT_TRUE(other.Send(MakePacket(MsgData, reader, otherId, "other")));
  }
  ASSERT_TRUE(WaitUntil([&] { return QueuedCount(*host, reader) == kBurst + 1; }));

  const auto [perPass, texts, otherPass] = Arrivals(*host, reader, otherId);
  EXPECT_EQ(texts, Numbers(kBurst));
  const uint64_t first = perPass.begin()->first;
  const uint64_t last = perPass.rbegin()->first;
  // Eight packets a pass at the least: a connection's rate is not the pass rate.
  EXPECT_LE(last - first, static_cast<uint64_t>(kBurst / 8)) << first << " to " << last;
  EXPECT_LT(otherPass, last) << "the burst's passes " << first << " to " << last;
}

// Packets read in one pass are each checked after those before them were
// served: a message behind its sender's leave is from no player any more.
TEST_F(FullQueue, AMessageReadInThePassOfItsSendersLeaveIsDropped) {
  BurstToTheHost setup;
  ASSERT_NO_FATAL_FAILURE(setup.Start());
  HostedSession& host = setup.host;
  const int32_t reader = setup.reader, leaver = setup.burster;
  const int32_t stayer = RawJoin(setup.fd);
  ASSERT_GT(stayer, 0);
  const int32_t players = host.RemoteCount();

  SendAll(setup.fd, Frame(WireBytes(MakePacket(MsgLeave, kServerId, leaver))) +
                        Frame(WireBytes(MakePacket(MsgData, reader, leaver, "after its leave"))) +
                        Frame(WireBytes(MakePacket(MsgData, reader, stayer, "still here"))));
  ASSERT_TRUE(WaitUntil([&] { return QueuedCount(*host, reader) > 0; }));
  EXPECT_EQ(QueuedTexts(*host, reader), std::vector<std::string>{"still here"});
  EXPECT_EQ(host.RemoteCount(), players - 1);
}

// Broadcasts and messages to the host's player read in one pass reach it
// in the order they were sent, as they reach a player elsewhere.
TEST_F(FullQueue, BroadcastsAndMessagesReadInOnePassKeepTheirOrder) {
  BurstToTheHost setup;
  ASSERT_NO_FATAL_FAILURE(setup.Start());
  HostedSession& host = setup.host;
  const int32_t reader = setup.reader, burster = setup.burster;

  std::string burst;
  for (int i = 0; i < 6; ++i) {
    const int32_t to = i % 2 == 0 ? kEveryPlayer : reader;
    burst += Frame(WireBytes(MakePacket(MsgData, to, burster, std::to_string(i))));
  }
  SendAll(setup.fd, burst);
  ASSERT_TRUE(WaitUntil([&] { return QueuedCount(*host, reader) == 6; }));
  EXPECT_EQ(QueuedTexts(*host, reader), Numbers(6));
  NetPacket got;
  for (const char* text : {"0", "2", "4"}) {
    ASSERT_TRUE(setup.other.ReceiveType(MsgData, &got));
    EXPECT_EQ(PayloadText(got), text);
  }
}

// A join and a message from the id it is given, in one write: each packet
// is checked when it is served, after the join before it.
TEST_F(FullQueue, AJoinAndAMessageFromItsNewIdInOneWriteAreBothServed) {
  BurstToTheHost setup;
  ASSERT_NO_FATAL_FAILURE(setup.Start());
  HostedSession& host = setup.host;
  int32_t next = 0;
  {
    SessionLock hold(*host);
    next = host->nextId;
  }
  const int fd = ConnectRaw(host.Port());
  ASSERT_GE(fd, 0);
  SendAll(fd, Frame(WireBytes(JoinPacket("newcomer"))) +
                  Frame(WireBytes(MakePacket(MsgData, setup.reader, next, "first words"))));
  EXPECT_TRUE(TakeUntil(*host, setup.reader, "first words"));
  close(fd);
}

// The client's side: what waits whole on its own connection is read in
// the same pass, however much.
TEST_F(FullQueue, AClientReadsTheWholePacketsWaitingOnItsConnectionInAPass) {
  std::unique_ptr<NetSession, void (*)(NetSession*)> client(NewSession(), FreeSession);
  ScriptedPeer server;
  JoinScriptedServer(*client, server, 200);
  ASSERT_NO_FATAL_FAILURE(AddScriptedPlayer(*client, server, 201));

  constexpr int kBurst = 512;
  {
    SessionLock stall(*client);
    for (int i = 0; i < kBurst; ++i) {
      ASSERT_TRUE(server.Send(MakePacket(MsgData, 201, 300, std::to_string(i))));
    }
  }
  ASSERT_TRUE(WaitUntil([&] { return QueuedCount(*client, 201) == kBurst; }));
  // None of them is the server's own.
  const auto [perPass, texts, otherPass] = Arrivals(*client, 201, kServerId);
  EXPECT_EQ(texts, Numbers(kBurst));
  EXPECT_LE(perPass.rbegin()->first - perPass.begin()->first, 1u);
}

TEST_F(FullQueue, AJoinBeyondAConnectionsShareAnswersAtOnce) {
  HostedSession host;
  ASSERT_TRUE(host.Host());
  {
    SessionLock hold(*host);
    for (int i = 0; i < kMaxPlayersPerConnection - 1; ++i) {
      AppendNode(host->localPlayers, new NetPlayer);
    }
  }
  ASSERT_TRUE(WaitUntil([&] {
    SessionLock hold(*host);
    for (const NetPlayer* player = host->localPlayers.first; player; player = player->next) {
      if (player->id < kFirstPlayerId) return false;
    }
    return true;
  }));
  // The last of the connection's share still joins.
  EXPECT_GT(AddLocalPlayer(*host, "last"), 0);

  // One more is refused: the answer comes at once, not after the waits.
  const NetTimings engine;
  host->timings.checkCount = engine.checkCount;
  host->timings.checkSleepMs = engine.checkSleepMs;
  const auto wait = std::chrono::milliseconds(engine.checkCount * engine.checkSleepMs);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(AddLocalPlayer(*host, "one too many"), -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, wait / 5);
}

}  // namespace
