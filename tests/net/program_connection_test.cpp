// A program's own connection to its host: a send waits while the host
// takes data, so a burst larger than the socket takes arrives whole, and
// answers 0 at once once the host has taken nothing for the stall limit,
// until the host takes any of the program's writes again;
// a program whose connection ended knows it at once: its sends answer 0
// and its requests answer as out of a session, without waiting; and its
// next session starts clean.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "net/nl/nl_back_end.h"
#include "net/nl/testing/scripted_nl_back_end.h"
#include "net/query_server.h"
#include "net/session_lists.h"
#include "tests/net/net_test_support.h"
#include "tests/net/scripted_send_clock.h"

namespace {

using namespace net_test;

class ProgramConnection : public LoopbackLayer {};

TEST_F(ProgramConnection, ABurstLargerThanTheSocketTakesArrivesWholeAtAReadingHost) {
  UseSmallSocketBuffers();
  HostedSession host;
  host->timings.stallLimitMs = kStarvedThreadStallMs;
  ASSERT_TRUE(host.Host());
  ScriptedPeer reader;
  ASSERT_TRUE(reader.Connect(host.Port()));
  const int32_t readerId = reader.Join("reader");
  JoinedSession client(host.Port());
  ASSERT_TRUE(client.Joined());
  // The program's sends wait for a host the machine starves as long.
  client->timings.stallLimitMs = kStarvedThreadStallMs;
  const int32_t player = AddLocalPlayer(*client, "player");
  ASSERT_GT(player, 0);

  // Far more than the layer's backlog and the system's buffers hold.
  constexpr int kMessages = 2000;
  auto got = std::async(std::launch::async, [&] {
    int count = 0;
    NetPacket packet;
    while (count < kMessages && reader.Receive(&packet)) {
      if (packet.type != MsgData) continue;
      EXPECT_EQ(PayloadText(packet).substr(0, 8), std::to_string(100000000 + count).substr(1));
      ++count;
    }
    return count;
  });
  int accepted = 0;
  for (int i = 0; i < kMessages; ++i) {
    const std::string text = std::to_string(100000000 + i).substr(1) + std::string(992, 'm');
    accepted += SendTextMessage(*client, player, readerId, text.c_str()) ? 1 : 0;
  }
  EXPECT_EQ(accepted, kMessages);
  EXPECT_EQ(got.get(), kMessages);
}

// The answer of each call the program makes after its connection ended,
// each bounded far below the waits a command would make for an answer.
void ExpectAnswersAtOnce(NetSession& session, int32_t player) {
  session.timings.checkCount = 1000000;  // a wait for an answer would last minutes
  EXPECT_FALSE(SendTextMessage(session, player, kEveryPlayer, "after"));
  auto queried = std::async(std::launch::async, [&] {
    NetPacket count;
    count.type = MsgCountPlayers;
    const bool counted = QueryServer(session, count);
    NetPacket name;
    name.type = MsgPlayerName;
    SetPacketInteger(name, player);
    const bool named = QueryServer(session, name);
    const int32_t added = AddLocalPlayer(session, "late");
    return !counted && !named && added == -1;
  });
  ASSERT_EQ(queried.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_TRUE(queried.get());
}

TEST_F(ProgramConnection, AProgramWhoseHostClosedItsConnectionKnowsAtOnce) {
  std::unique_ptr<NetSession, void (*)(NetSession*)> client(NewSession(), FreeSession);
  ScriptedPeer server;
  JoinScriptedServer(*client, server, 200);
  ASSERT_NO_FATAL_FAILURE(AddScriptedPlayer(*client, server, 201));
  EXPECT_TRUE(SendTextMessage(*client, 201, kEveryPlayer, "before"));
  server.Close();
  // The end is on the program's connection; its worker takes it within
  // a few passes.
  const uint64_t passes = client->passes.load();
  ASSERT_TRUE(WaitUntil([&] { return client->passes.load() >= passes + 3; }));
  ExpectAnswersAtOnce(*client, 201);
}

TEST_F(ProgramConnection, AProgramItsHostLetGoKnowsAtOnce) {
  ScriptedNlBackEnd backEnd;
  UseNlBackEnd(&backEnd);
  HostedSession host;
  ASSERT_TRUE(host.Host());
  JoinedSession client(host.Port());
  ASSERT_TRUE(client.Joined());
  const int32_t player = AddLocalPlayer(*client, "player");
  ASSERT_GT(player, 0);
  ScriptedPeer sender;
  ASSERT_TRUE(sender.Connect(host.Port()));
  const int32_t from = sender.Join("sender");
  NlSocket connection = kNlInvalid;
  {
    SessionLock hold(*host);
    connection = host->remotePlayers.Find(player)->socket;
  }
  // The host's socket for the program takes nothing: the program is let go.
  backEnd.ScriptWrites(connection, std::vector<int32_t>(2000000, 0));
  ASSERT_TRUE(sender.Send(MakePacket(MsgData, player, from, "unread")));
  ASSERT_TRUE(WaitUntil([&] { return host.RemoteCount() == 1; }, 30000));
  // Its players leave before the host closes the connection, at the end
  // of that pass; the program meets the close at its next passes.
  ASSERT_TRUE(host.WaitPasses(1));
  const uint64_t passes = client->passes.load();
  ASSERT_TRUE(WaitUntil([&] { return client->passes.load() >= passes + 3; }));
  ExpectAnswersAtOnce(*client, player);
  UseNlBackEnd(nullptr);
}

TEST_F(ProgramConnection, ALeaveThatFindsTheConnectionBusyGoesOutLater) {
  ScriptedNlBackEnd backEnd;
  UseNlBackEnd(&backEnd);
  std::unique_ptr<NetSession, void (*)(NetSession*)> client(NewSession(), FreeSession);
  ScriptedPeer server;
  JoinScriptedServer(*client, server, 200);
  // A's join goes out, and its command gives up before the reply comes;
  // given up only once the join went out, whenever the worker sends it.
  auto* player = new NetPlayer;
  CopyPlayerName(player->name, "A");
  {
    SessionLock hold(*client);
    AppendNode(client->localPlayers, player);
  }
  NetPacket packet;
  ASSERT_TRUE(server.ReceiveType(MsgJoin, &packet));
  client->timings.checkCount = 0;
  int32_t id = 0;
  EXPECT_FALSE(WaitForJoin(*client, player, &id));  // what a command out of checks does
  // A's reply comes late, while the program's connection is busy: the
  // leave for its id waits for room.
  backEnd.ScriptWrites(client->ownSocket, {0, 0, 0});
  const int32_t before = backEnd.ScriptedWriteCount();
  ASSERT_TRUE(server.Send(MakePacket(MsgJoinReply, 201, kServerId)));
  ASSERT_TRUE(WaitUntil([&] { return backEnd.ScriptedWriteCount() - before == 3; }));
  ASSERT_TRUE(server.ReceiveType(MsgLeave, &packet));
  EXPECT_EQ(packet.sender, 201);
  UseNlBackEnd(nullptr);
}

// A program joined to a server the test plays, on the scripted back end.
struct ScriptedProgram {
  ScriptedProgram() { UseNlBackEnd(&backEnd); }
  ~ScriptedProgram() { UseNlBackEnd(nullptr); }
  ScriptedProgram(const ScriptedProgram&) = delete;
  ScriptedProgram& operator=(const ScriptedProgram&) = delete;
  // Joins, and adds player 201; under ASSERT_NO_FATAL_FAILURE.
  void JoinWithAPlayer() {
    JoinScriptedServer(*client, server, 200);
    ASSERT_NO_FATAL_FAILURE(AddScriptedPlayer(*client, server, 201));
  }
  // The attempts send made to write its message while the connection is
  // stalled, whatever else the worker tried there meanwhile.
  template <typename Send>
  int32_t MessageWritesDuring(Send send) {
    backEnd.RefusedWrites(client->ownSocket);
    send();
    int32_t count = 0;
    for (const std::string& write : backEnd.RefusedWrites(client->ownSocket)) {
      NetPacket packet;
      if (DecodeNetPacket(reinterpret_cast<const uint8_t*>(write.data()),
                          static_cast<int32_t>(write.size()), &packet) &&
          packet.type == MsgData) {
        ++count;
      }
    }
    return count;
  }

  ScriptedNlBackEnd backEnd;
  std::unique_ptr<NetSession, void (*)(NetSession*)> client{NewSession(), FreeSession};
  ScriptedPeer server;
};

TEST_F(ProgramConnection, SendsToAHostThatTookNothingForTheStallLimitAnswerAtOnceUntilItTakesAgain) {
  ScriptedProgram program;
  ASSERT_NO_FATAL_FAILURE(program.JoinWithAPlayer());
  NetSession& client = *program.client;
  client.timings.stallLimitMs = 50;
  const NlSocket own = client.ownSocket;

  // The host stops taking: the first send waits out the stall limit;
  // each later one tries once and answers 0, without a new wait.
  program.backEnd.StallWrites(own, true);
  EXPECT_FALSE(SendTextMessage(client, 201, 300, "first"));
  for (int i = 0; i < 5; ++i) {
    bool sent = true;
    EXPECT_EQ(program.MessageWritesDuring([&] { sent = SendTextMessage(client, 201, 300, "later"); }),
              1);
    EXPECT_FALSE(sent);
  }
  // It takes again: sends go through.
  program.backEnd.StallWrites(own, false);
  EXPECT_TRUE(SendTextMessage(client, 201, 300, "back"));
  NetPacket packet;
  ASSERT_TRUE(program.server.ReceiveType(MsgData, &packet));
  EXPECT_EQ(PayloadText(packet), "back");

  // It stops again while the worker tries a join once a pass: the time
  // the host took nothing counts from the join's first try. Each pass
  // sleeps at least passSleepMs, so the limit has passed after these.
  client.timings.checkCount = 1000000;
  program.backEnd.StallWrites(own, true);
  const int32_t before = program.backEnd.ScriptedWriteCount();
  auto added = std::async(std::launch::async, [&] { return AddLocalPlayer(client, "late"); });
  ASSERT_TRUE(WaitUntil([&] { return program.backEnd.ScriptedWriteCount() > before; }));
  const uint64_t passes = client.passes.load();
  const auto limitPasses =
      static_cast<uint64_t>(client.timings.stallLimitMs / client.timings.passSleepMs + 2);
  ASSERT_TRUE(WaitUntil([&] { return client.passes.load() >= passes + limitPasses; }));
  bool sent = true;
  EXPECT_EQ(program.MessageWritesDuring([&] { sent = SendTextMessage(client, 201, 300, "x"); }), 1);
  EXPECT_FALSE(sent);
  program.backEnd.StallWrites(own, false);
  ASSERT_TRUE(program.server.ReceiveType(MsgJoin, &packet));
  ASSERT_TRUE(program.server.Send(MakePacket(MsgJoinReply, 202, kServerId)));
  EXPECT_EQ(added.get(), 202);
  EXPECT_TRUE(SendTextMessage(client, 202, 201, "joined"));
}

// The first write the host takes after a stall, made by each of the
// program's calls that write on its connection.
struct TakenAfterAStall {
  const char* name;
  void (*write)(ScriptedProgram& program);
};

const TakenAfterAStall kTakenAfterAStall[] = {
    {"a message",
     [](ScriptedProgram& program) {
       EXPECT_TRUE(SendTextMessage(*program.client, 201, 300, "taken"));
       NetPacket packet;
       EXPECT_TRUE(program.server.ReceiveType(MsgData, &packet));
     }},
    {"a leave",
     [](ScriptedProgram& program) {
       EXPECT_EQ(SendLeave(*program.client, 201), PacketWrite::kTaken);
       NetPacket packet;
       EXPECT_TRUE(program.server.ReceiveType(MsgLeave, &packet));
     }},
    {"a request",
     [](ScriptedProgram& program) {
       auto counted = std::async(std::launch::async, [&] {
         NetPacket count;
         count.type = MsgCountPlayers;
         return QueryServer(*program.client, count);
       });
       NetPacket request;
       ASSERT_TRUE(program.server.ReceiveType(MsgCountPlayers, &request));
       ASSERT_TRUE(program.server.Send(ServerAnswer(request, 1)));
       EXPECT_TRUE(counted.get());
     }},
    {"the worker's join",
     [](ScriptedProgram& program) {
       auto added = std::async(std::launch::async, [&] { return AddLocalPlayer(*program.client, "B"); });
       NetPacket join;
       ASSERT_TRUE(program.server.ReceiveType(MsgJoin, &join));
       ASSERT_TRUE(program.server.Send(MakePacket(MsgJoinReply, 202, kServerId)));
       EXPECT_EQ(added.get(), 202);
     }},
};

TEST_F(ProgramConnection, AnyWriteTheHostTakesAfterAStallLetsTheNextBusySendWaitAgain) {
  for (const TakenAfterAStall& taken : kTakenAfterAStall) {
    SCOPED_TRACE(taken.name);
    ScriptedSendClock clock;  // outlives the program's worker
    ScriptedProgram program;
    ASSERT_NO_FATAL_FAILURE(program.JoinWithAPlayer());
    NetSession& client = *program.client;
    client.sendClock = &clock;
    client.timings.stallLimitMs = 50;
    const NlSocket own = client.ownSocket;
    // The host takes nothing for the stall limit, then takes again.
    program.backEnd.StallWrites(own, true);
    EXPECT_FALSE(SendTextMessage(client, 201, 300, "stalled"));
    program.backEnd.StallWrites(own, false);
    ASSERT_NO_FATAL_FAILURE(taken.write(program));
    // Busy once, then room: the send waits for it as a send to a host
    // that takes does, rather than answering 0 at once.
    program.backEnd.ScriptWrites(own, {0});
    const bool sent = SendTextMessage(client, 201, 300, "after");
    EXPECT_TRUE(sent);
    NetPacket packet;
    if (sent && program.server.ReceiveType(MsgData, &packet)) {
      EXPECT_EQ(PayloadText(packet), "after");
    }
  }
}

TEST_F(ProgramConnection, AQueryUnderWayWhenTheConnectionEndsAnswersAtOnce) {
  // Error 0: the host closes the connection; else the read ends with it.
  const struct {
    const char* name;
    int32_t error;
  } ends[] = {{"closed by the host", 0}, {"reset", kNlConnectionBroken}};
  for (const auto& end : ends) {
    SCOPED_TRACE(end.name);
    ScriptedProgram program;
    ASSERT_NO_FATAL_FAILURE(program.JoinWithAPlayer());
    NetSession& client = *program.client;
    client.timings.checkCount = 1000000;  // a query that waited its time would last minutes
    auto counted = std::async(std::launch::async, [&] {
      NetPacket count;
      count.type = MsgCountPlayers;
      return QueryServer(client, count);
    });
    NetPacket request;
    ASSERT_TRUE(program.server.ReceiveType(MsgCountPlayers, &request));
    if (end.error == 0) {
      program.server.Close();
    } else {
      program.backEnd.ScriptReads(client.ownSocket, {{"", end.error}});
    }
    ASSERT_EQ(counted.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_FALSE(counted.get());
    ExpectAnswersAtOnce(client, 201);
  }
}

TEST_F(ProgramConnection, AProgramWhoseConnectionEndedWhileStalledStartsCleanInItsNextSession) {
  ScriptedProgram program;
  ASSERT_NO_FATAL_FAILURE(program.JoinWithAPlayer());
  NetSession& client = *program.client;
  client.timings.stallLimitMs = 20;
  program.backEnd.StallWrites(client.ownSocket, true);
  EXPECT_FALSE(SendTextMessage(client, 201, 300, "stalled"));
  program.backEnd.ScriptReads(client.ownSocket, {{"", kNlConnectionBroken}});
  ASSERT_TRUE(WaitUntil([&] { return program.backEnd.ScriptedReadsLeft(client.ownSocket) == 0; }));
  const uint64_t passes = client.passes.load();
  ASSERT_TRUE(WaitUntil([&] { return client.passes.load() >= passes + 2; }));
  EXPECT_FALSE(SendTextMessage(client, 201, 300, "ended"));

  // Another host, joined in the same run: sends go through.
  RestartNetwork(client);
  ScriptedPeer other;
  JoinScriptedServer(client, other, 300);
  ASSERT_NO_FATAL_FAILURE(AddScriptedPlayer(client, other, 301));
  EXPECT_TRUE(SendTextMessage(client, 301, kEveryPlayer, "again"));
  NetPacket packet;
  ASSERT_TRUE(other.ReceiveType(MsgData, &packet));
  EXPECT_EQ(PayloadText(packet), "again");

  // That host takes nothing for the stall limit, and the program hosts:
  // its first send to a host that takes nothing waits anew (the limit is
  // far longer than a loaded machine pauses a thread between two steps).
  client.timings.stallLimitMs = 500;
  program.backEnd.StallWrites(client.ownSocket, true);
  EXPECT_FALSE(SendTextMessage(client, 301, kEveryPlayer, "stalled"));
  RestartNetwork(client);
  ASSERT_TRUE(HostSession(client, 0));
  program.backEnd.StallWrites(client.ownSocket, true);
  bool sent = true;
  EXPECT_GE(program.MessageWritesDuring(
                [&] { sent = SendTextMessage(client, 101, kEveryPlayer, "new"); }),
            2);
  EXPECT_FALSE(sent);
}

}  // namespace
