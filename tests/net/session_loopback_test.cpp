// The worker over real loopback connections, with peers scripted by the
// test: clients of a hosted session, or the server of a joined one.

#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <future>
#include <string>
#include <vector>

#include "net/nl/nl_back_end.h"
#include "net/nl/nl_layer.h"
#include "net/nl/testing/scripted_nl_back_end.h"
#include "net/query_server.h"
#include "net/session_server.h"
#include "net/session_control.h"
#include "tests/net/net_test_support.h"
#include "tests/net/peer_end.h"

namespace {

using namespace net_test;

class SessionLoopback : public LoopbackLayer {};

struct QueuedMessage {
  NetPacket packet;
  NlSocket connection;
  uint64_t pass;
};

// The messages queued for a local player, copied under the mutex.
std::vector<QueuedMessage> Queued(NetSession& session, int32_t id) {
  std::vector<QueuedMessage> messages;
  SessionLock hold(session);
  NetPlayer* player = FindPlayer(session.localPlayers, id);
  for (PacketNode* node = player ? player->queue.first : nullptr; node; node = node->next) {
    messages.push_back({node->Packet(), node->connection, node->pass});
  }
  return messages;
}

TEST_F(SessionLoopback, PlayersGetIdsInTheOrderTheyJoinedOnAnyConnection) {
  HostedSession host;
  ASSERT_TRUE(host.Host());
  ScriptedPeer a, b;
  ASSERT_TRUE(a.Connect(host.Port()));
  ASSERT_TRUE(b.Connect(host.Port()));
  // A client posing as the server hands out nothing: its replies never
  // reach the host's waiting players.
  a.Send(MakePacket(MsgJoinReply, 999, kServerId));
  a.Send(ServerAnswer(MakePacket(MsgHello, 0, 999), 1));
  EXPECT_EQ(a.Join("a1"), 101);
  EXPECT_EQ(b.Join("b1"), 102);
  EXPECT_EQ(AddLocalPlayer(*host, "h1"), 103);
  EXPECT_EQ(AddLocalPlayer(*host, "h2"), 104);
  EXPECT_EQ(a.Join("a2"), 105);
  // Two local players added at once join in the order they were added.
  auto first = std::async(std::launch::async, [&] { return AddLocalPlayer(*host, "h3"); });
  WaitUntil([&] {
    SessionLock hold(*host);
    return host->localPlayers.count == 3;
  });
  auto second = std::async(std::launch::async, [&] { return AddLocalPlayer(*host, "h4"); });
  EXPECT_EQ(first.get(), 106);
  EXPECT_EQ(second.get(), 107);
}

TEST_F(SessionLoopback, TheHostHandsAClientsMessageToItsOwnPlayerInThePassThatReadsIt) {
  HostedSession host;
  ASSERT_TRUE(host.Host());
  const int32_t mine = AddLocalPlayer(*host, "Host");
  ScriptedPeer a;
  ASSERT_TRUE(a.Connect(host.Port()));
  const int32_t theirs = a.Join("A");
  // Addressed to the player, then a broadcast, whose copy is addressed to
  // it; each followed by a request. The message is queued when it is
  // served, so before the request behind it is answered: not a pass later,
  // nor on a way back through the host's own connection.
  for (const int32_t to : {mine, kEveryPlayer}) {
    ASSERT_TRUE(a.Send(MakePacket(MsgData, to, theirs, "over here")));
    ASSERT_TRUE(a.Send(MakePacket(MsgCountPlayers, kServerId, theirs)));
    NetPacket answer;
    ASSERT_TRUE(a.ReceiveType(MsgCountPlayers, &answer));
    const std::vector<QueuedMessage> queued = Queued(*host, mine);
    ASSERT_EQ(queued.size(), 1u) << to;
    EXPECT_EQ(PayloadText(queued[0].packet), "over here") << to;
    EXPECT_EQ(queued[0].packet.sender, theirs) << to;
    EXPECT_EQ(queued[0].packet.recipient, mine) << to;
    // Taken straight from the client's connection.
    EXPECT_NE(queued[0].connection, host->ownSocket.load()) << to;

    NetPacket message;
    ASSERT_TRUE(TakeMessage(*host, mine, &message));
    EXPECT_EQ(PayloadText(message), "over here");
    EXPECT_FALSE(TakeMessage(*host, mine, &message));
  }
}

TEST_F(SessionLoopback, AClientWorkerDeliversWithinTwoPassesAndKeepsOnlyTheServersWord) {
  NetSession* client = NewSession();
  ScriptedPeer server;
  JoinScriptedServer(*client, server, 201);
  auto added = std::async(std::launch::async, [&] { return AddLocalPlayer(*client, "C"); });
  NetPacket join;
  ASSERT_TRUE(server.ReceiveType(MsgJoin, &join));
  EXPECT_EQ(join.length, kPlayerRecordSize);
  EXPECT_STREQ(DecodePlayerRecord(join.payload).name, "C");
  ASSERT_TRUE(server.Send(MakePacket(MsgJoinReply, 202, kServerId)));
  ASSERT_EQ(added.get(), 202);

  // Counted from when the bytes reach the client's end of the connection:
  // a loaded machine may hand loopback bytes over well after the send.
  const NlSocketRef own = FindNlSocket(client->ownSocket.load());
  ASSERT_TRUE(own);
  ASSERT_TRUE(server.Send(MakePacket(MsgData, 202, 300, "from afar")));
  uint64_t arrived = 0;
  ASSERT_TRUE(WaitUntil([&] {
    int waiting = 0;
    const bool there = (ioctl(own->fd, FIONREAD, &waiting) == 0 && waiting > 0) ||
                       !Queued(*client, 202).empty();
    arrived = client->passes.load();
    return there;
  }));
  ASSERT_TRUE(WaitUntil([&] { return !Queued(*client, 202).empty(); }));
  EXPECT_LE(Queued(*client, 202)[0].pass, arrived + 2);

  // A join or leave from the server is neither delivered nor an answer,
  // and a late answer of another type does not answer a query.
  server.Send(MakePacket(MsgJoin, 202, kServerId));
  server.Send(MakePacket(MsgLeave, 202, kServerId));
  auto counted = std::async(std::launch::async, [&] {
    NetPacket request = MakePacket(MsgCountPlayers, 0, 0);
    return QueryServer(*client, request) ? PacketInteger(request) : -1;
  });
  NetPacket request;
  ASSERT_TRUE(server.ReceiveType(MsgCountPlayers, &request));
  EXPECT_EQ(request.sender, 201);  // the hidden query player asks
  server.Send(ServerAnswer(MakePacket(MsgHello, 0, 201), 1));
  server.Send(ServerAnswer(request, 7));
  EXPECT_EQ(counted.get(), 7);
  EXPECT_EQ(Queued(*client, 202).size(), 1u);
  FreeSession(client);
}

// The checks a waiting command makes, changed while one waits: it reads them
// under the session's mutex.
void SetCheckCount(NetSession& session, int32_t count) {
  SessionLock hold(session);
  session.timings.checkCount = count;
}

// The next request the scripted server reads, whatever its type.
NetPacket NextRequest(ScriptedPeer& server) {
  NetPacket packet;
  EXPECT_TRUE(server.Receive(&packet));
  return packet;
}

TEST_F(SessionLoopback, AJoinReplyAfterItsPlayerGaveUpGoesToNoOtherPlayer) {
  NetSession* client = NewSession();
  ScriptedPeer server;
  JoinScriptedServer(*client, server, 200);
  client->timings.checkCount = kHangGuardMs;
  auto a = std::async(std::launch::async, [&] { return AddLocalPlayer(*client, "A"); });
  NetPacket join = NextRequest(server);
  ASSERT_EQ(join.type, MsgJoin);
  EXPECT_STREQ(DecodePlayerRecord(join.payload).name, "A");
  // Its join sent and not answered, A is waited for no longer.
  SetCheckCount(*client, 0);
  EXPECT_EQ(a.get(), -1);

  SetCheckCount(*client, kHangGuardMs);
  auto b = std::async(std::launch::async, [&] { return AddLocalPlayer(*client, "B"); });
  join = NextRequest(server);
  ASSERT_EQ(join.type, MsgJoin);
  EXPECT_STREQ(DecodePlayerRecord(join.payload).name, "B");
  ASSERT_TRUE(server.Send(MakePacket(MsgJoinReply, 201, kServerId)));  // A's, late
  ASSERT_TRUE(server.Send(MakePacket(MsgJoinReply, 202, kServerId)));
  EXPECT_EQ(b.get(), 202);
  // The server hears that nobody plays A's id.
  const NetPacket leave = NextRequest(server);
  EXPECT_EQ(leave.type, MsgLeave);
  EXPECT_EQ(leave.sender, 201);

  // B gets its own messages, and nobody A's.
  ASSERT_TRUE(server.Send(MakePacket(MsgData, 201, 300, "for A")));
  ASSERT_TRUE(server.Send(MakePacket(MsgData, 202, 300, "for B")));
  NetPacket message;
  ASSERT_TRUE(WaitUntil([&] { return TakeMessage(*client, 202, &message); }));
  EXPECT_EQ(PayloadText(message), "for B");
  EXPECT_FALSE(TakeMessage(*client, 201, &message));
  FreeSession(client);
}

TEST_F(SessionLoopback, ARefusedJoinAnswersMinusOneAndTheNextReplyGoesToTheNextJoin) {
  NetSession* client = NewSession();
  ScriptedPeer server;
  JoinScriptedServer(*client, server, 200);
  auto a = std::async(std::launch::async, [&] { return AddLocalPlayer(*client, "A"); });
  ASSERT_EQ(NextRequest(server).type, MsgJoin);
  auto b = std::async(std::launch::async, [&] { return AddLocalPlayer(*client, "B"); });
  ASSERT_EQ(NextRequest(server).type, MsgJoin);
  ASSERT_TRUE(server.Send(MakePacket(MsgJoinReply, -1, kServerId)));  // no room for A
  ASSERT_TRUE(server.Send(MakePacket(MsgJoinReply, 202, kServerId)));
  EXPECT_EQ(a.get(), -1);
  EXPECT_EQ(b.get(), 202);
  SessionLock hold(*client);
  EXPECT_EQ(FindPlayer(client->localPlayers, 202)->name, std::string("B"));
  hold.Release();
  FreeSession(client);
}

// The server's answer to a request: an integer, or a name for a name query.
NetPacket AnswerWith(const NetPacket& request, int32_t value, const char* name) {
  NetPacket answer = ServerAnswer(request, value);
  if (request.type == MsgPlayerName) SetPacketText(answer, name);
  return answer;
}

TEST_F(SessionLoopback, AnAnswerToAQueryGivenUpAnswersNoLaterQuery) {
  NetSession* client = NewSession();
  ScriptedPeer server;
  JoinScriptedServer(*client, server, 200);
  const struct {
    const char* name;
    uint8_t type;
    bool answeredLate;  // else never: the server knew no such player
  } cases[] = {
      {"count", MsgCountPlayers, true},
      {"id at", MsgPlayerIdAt, true},
      {"hello", MsgHello, true},
      {"name answered late", MsgPlayerName, true},
      {"name never answered", MsgPlayerName, false},
  };
  for (const auto& c : cases) {
    client->timings.checkCount = 50;
    NetPacket givenUp = MakePacket(c.type, 0, 0);
    SetPacketInteger(givenUp, 1);
    EXPECT_FALSE(QueryServer(*client, givenUp)) << c.name;
    const NetPacket first = NextRequest(server);
    ASSERT_EQ(first.type, c.type) << c.name;

    client->timings.checkCount = kHangGuardMs;
    auto second = std::async(std::launch::async, [&] {
      NetPacket request = MakePacket(c.type, 0, 0);
      SetPacketInteger(request, 2);
      return QueryServer(*client, request) ? request : NetPacket{};
    });
    // What the program asks from here on, up to the second query.
    std::vector<NetPacket> asked;
    do {
      asked.push_back(NextRequest(server));
    } while (asked.back().type != c.type && asked.back().type != 0);
    if (c.answeredLate) {
      ASSERT_TRUE(server.Send(AnswerWith(first, 5, "Ann")));
      // Read on its own, before the answers behind it: a late answer taken
      // would then stand where the second query looks.
      const uint64_t read = client->passes.load() + 2;
      ASSERT_TRUE(WaitUntil([&] { return client->passes.load() >= read; }));
    }
    for (const NetPacket& request : asked) ASSERT_TRUE(server.Send(AnswerWith(request, 7, "Bob")));
    const NetPacket answer = second.get();
    ASSERT_EQ(answer.type, c.type) << c.name;
    if (c.type == MsgPlayerName) {
      EXPECT_EQ(PayloadText(answer), "Bob") << c.name;
    } else {
      EXPECT_EQ(PacketInteger(answer), 7) << c.name;
    }
  }
  FreeSession(client);
}

TEST_F(SessionLoopback, AClosedClientAndAllItsPlayersAreGoneAtTheNextPass) {
  HostedSession host;
  ASSERT_TRUE(host.Host());
  AddLocalPlayer(*host, "Host");
  ScriptedPeer a, b;
  ASSERT_TRUE(a.Connect(host.Port()));
  ASSERT_TRUE(b.Connect(host.Port()));
  a.Join("a1");
  const int32_t b1 = b.Join("b1");
  a.Join("a2");
  a.Join("", 1);
  ASSERT_EQ(host.RemoteCount(), 5);
  NlAddress aEnd;
  ASSERT_TRUE(nlGetLocalAddr(a.Socket(), &aEnd));
  a.Close();
  ASSERT_TRUE(WaitUntil([&] { return PeerEndArrived(aEnd.port); }, kHangGuardMs));
  ASSERT_TRUE(host.WaitPasses(2));  // a whole pass began after it reached the host
  EXPECT_EQ(host.RemoteCount(), 2);
  // The other client is still served.
  NetPacket answer;
  ASSERT_TRUE(b.Send(MakePacket(MsgCountPlayers, 0, b1)));
  ASSERT_TRUE(b.ReceiveType(MsgCountPlayers, &answer));
  EXPECT_EQ(PacketInteger(answer), 2);
}

TEST_F(SessionLoopback, AQueryReadTogetherWithAJoinOrALeaveBeforeItCountsThem) {
  HostedSession host;
  ASSERT_TRUE(host.Host());
  const int fd = ConnectRaw(host.Port());
  ASSERT_GE(fd, 0);
  std::string pending;
  NetPacket packet;
  SendAll(fd, Frame(WireBytes(JoinPacket("", 1))));
  ASSERT_TRUE(ReceiveTypeRaw(fd, pending, MsgJoinReply, &packet));
  const int32_t query = packet.recipient;
  // One write, so that one pass reads both.
  SendAll(fd, Frame(WireBytes(JoinPacket("late"))) + Frame(WireBytes(MakePacket(MsgCountPlayers, 0, query))));
  ASSERT_TRUE(ReceiveTypeRaw(fd, pending, MsgCountPlayers, &packet));
  EXPECT_EQ(PacketInteger(packet), 1) << "answered before the join";
  // The same for a leave.
  const std::vector<int32_t> late = IdsNamed(*host, "late");
  ASSERT_EQ(late.size(), 1u);
  SendAll(fd, Frame(WireBytes(MakePacket(MsgLeave, 0, late[0]))) +
                  Frame(WireBytes(MakePacket(MsgCountPlayers, 0, query))));
  ASSERT_TRUE(ReceiveTypeRaw(fd, pending, MsgCountPlayers, &packet));
  EXPECT_EQ(PacketInteger(packet), 0) << "answered before the leave";
  close(fd);
}

TEST_F(SessionLoopback, AProgramThatDropsAndJoinsAgainBesideFifteenOfItsAddressAlwaysJoins) {
  HostedSession host;
  host->timings.passSleepMs = NetTimings().passSleepMs;  // the engine's pass
  ASSERT_TRUE(host.Host());
  // A program whose commands wait for every answer that comes.
  const auto joined = [&] {
    auto program = std::make_unique<JoinedSession>();
    (*program)->timings.checkCount = kHangGuardMs;
    program->Join(host.Port());
    return program;
  };
  std::vector<std::unique_ptr<JoinedSession>> programs;
  while (programs.size() < static_cast<size_t>(host->limits.connectionsPerAddress)) {
    programs.push_back(joined());
    ASSERT_TRUE(programs.back()->Joined());
  }
  int refused = 0;
  for (int round = 0; round < 40; ++round) {
    programs.back() = nullptr;  // its connection closed
    programs.back() = joined();
    if (!programs.back()->Joined()) ++refused;
  }
  EXPECT_EQ(refused, 0) << "of 40 rejoins";
}

TEST_F(SessionLoopback, ANewcomerBeyondAHundredConnectionsIsClosed) {
  HostedSession host;
  host->limits = OneAddressForMany();  // its peers stand for peers on many addresses
  ASSERT_TRUE(host.Host());
  std::vector<std::unique_ptr<ScriptedPeer>> peers;
  // The host's own connection is one of the hundred.
  for (int i = 0; i < kMaxConnections; ++i) {
    peers.push_back(std::make_unique<ScriptedPeer>());
    ASSERT_TRUE(peers.back()->Connect(host.Port()));
  }
  NetPacket packet;
  int32_t error = 0;
  PacketRead read = PacketRead::kNothing;
  ASSERT_TRUE(WaitUntil([&] {
    read = ReadPacket(peers.back()->Socket(), &packet, &error);
    return read != PacketRead::kNothing;
  }));
  EXPECT_EQ(read, PacketRead::kFailed);
  EXPECT_EQ(error, kNlConnectionClosed);
  EXPECT_GT(peers[kMaxConnections - 2]->Join("99th"), 100);
}

TEST_F(SessionLoopback, AStopRightAfterTheStartFindsTheWorkerAndEndsIt) {
  HostedSession host;
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(host.Host());
    StopSession(*host);
    SessionLock hold(*host);
    ASSERT_EQ(host->threadRunning, 0);
    ASSERT_EQ(host->stopRequested, 1);
  }
  const uint64_t passes = host.Passes();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(host.Passes(), passes);  // no worker runs on
}

TEST_F(SessionLoopback, APlayerGivenUpWhileItsJoinIsBeingSentIsDropped) {
  ScriptedNlBackEnd backEnd;
  UseNlBackEnd(&backEnd);
  HostedSession host;
  host->timings.checkCount = 5;
  ASSERT_TRUE(host.Host());
  // The join's send finds the connection busy far longer than the player
  // is waited for.
  backEnd.ScriptWrites(host->ownSocket, std::vector<int32_t>(1000000, 0));
  EXPECT_EQ(AddLocalPlayer(*host, "late"), -1);
  ASSERT_TRUE(WaitUntil([&] {
    SessionLock hold(*host);
    return host->localPlayers.count == 0;
  }));
  UseNlBackEnd(nullptr);
  host->timings.checkCount = kHangGuardMs;
  EXPECT_EQ(AddLocalPlayer(*host, "on time"), 101);
}

TEST_F(SessionLoopback, AListenerThatFailsEndsTheSessionFromInsideTheWorker) {
  for (int32_t error : {kNlSystemError, kNlNotListening}) {
    ScriptedNlBackEnd backEnd;
    HostedSession host;
    ASSERT_TRUE(host.Host());
    backEnd.FailAccepts(kNlNothingWaiting, 3);  // ignored
    UseNlBackEnd(&backEnd);
    ASSERT_TRUE(host.WaitPasses(5));
    backEnd.FailAccepts(error, 1);
    ASSERT_TRUE(WaitUntil([&] {
      SessionLock hold(*host);
      return host->threadRunning == 0;
    }));
    EXPECT_EQ(host->listenSocket.load(), kNlInvalid);
    EXPECT_EQ(host->ownSocket.load(), kNlInvalid);
    UseNlBackEnd(nullptr);
  }
}

TEST_F(SessionLoopback, AWorkerThatCannotStartLeavesNoSessionBehind) {
  ScriptedNlBackEnd backEnd;
  backEnd.SetThreadStartFails(true);
  UseNlBackEnd(&backEnd);
  HostedSession host;
  EXPECT_FALSE(host.Host());
  UseNlBackEnd(nullptr);
  SessionLock hold(*host);
  EXPECT_EQ(host->threadRunning, 0);
  EXPECT_EQ(host->stopRequested, 1);
  EXPECT_EQ(host->ownSocket.load(), kNlInvalid);
  EXPECT_EQ(host->listenSocket.load(), kNlInvalid);
}

}  // namespace
