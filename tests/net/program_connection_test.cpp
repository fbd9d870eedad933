// A program's own connection to its host: a send waits while the host
// takes data, so a burst larger than the socket takes arrives whole; and a
// program whose connection ended knows it at once: its sends answer 0
// and its requests answer as out of a session, without waiting.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "net/nl/nl_back_end.h"
#include "net/nl/testing/scripted_nl_back_end.h"
#include "net/query_server.h"
#include "tests/net/net_test_support.h"

namespace {

using namespace net_test;

class ProgramConnection : public LoopbackLayer {};

TEST_F(ProgramConnection, ABurstLargerThanTheSocketTakesArrivesWholeAtAReadingHost) {
  UseSmallSocketBuffers();
  HostedSession host;
  host->timings.stallLimitMs = kStarvedReaderStallMs;
  ASSERT_TRUE(host.Host());
  ScriptedPeer reader;
  ASSERT_TRUE(reader.Connect(host.Port()));
  const int32_t readerId = reader.Join("reader");
  JoinedSession client(host.Port());
  ASSERT_TRUE(client.Joined());
  // The program's sends wait for a host the machine starves as long.
  client->timings.stallLimitMs = kStarvedReaderStallMs;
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
  client->timings.checkCount = 50;
  EXPECT_EQ(AddLocalPlayer(*client, "A"), -1);  // its join is not answered in time
  NetPacket packet;
  ASSERT_TRUE(server.ReceiveType(MsgJoin, &packet));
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

}  // namespace
