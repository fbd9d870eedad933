// Sessions pushed past what a game needs: a flood of joins, and a flood of
// messages for a game that does not read them. The host keeps to its
// limits, loses nothing it took, and a good player is served throughout.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/session_server.h"
#include "tests/net/net_test_support.h"

namespace {

using namespace net_test;

class SessionFlood : public LoopbackLayer {};

// Takes a local player's messages until one with that text; false when it
// does not come.
bool TakeUntil(NetSession& session, int32_t id, const std::string& text) {
  NetPacket message;
  return WaitUntil([&] { return TakeMessage(session, id, &message) && PayloadText(message) == text; });
}

TEST_F(SessionFlood, JoinsBeyondTheLimitsAreRefusedAndAGoodPlayerIsStillServed) {
  HostedSession host;
  ASSERT_TRUE(host.Host());
  const int32_t hostId = AddLocalPlayer(*host, "host");
  ScriptedPeer good;
  ASSERT_TRUE(good.Connect(host.Port()));
  const int32_t goodId = good.Join("good");
  ASSERT_GT(goodId, 0);

  // Sixteen connections ask for more players than one connection may
  // join, all at once, and together for more than the host holds.
  constexpr int kFlooders = 16;
  constexpr int kJoinsEach = kMaxPlayersPerConnection + 8;
  std::vector<std::unique_ptr<ScriptedPeer>> flooders;
  for (int i = 0; i < kFlooders; ++i) {
    flooders.push_back(std::make_unique<ScriptedPeer>());
    ASSERT_TRUE(flooders.back()->Connect(host.Port()));
    for (int j = 0; j < kJoinsEach; ++j) ASSERT_TRUE(flooders.back()->Send(JoinPacket("flood")));
  }
  int32_t accepted = 0;
  int32_t refused = 0;
  for (auto& flooder : flooders) {
    int32_t mine = 0;
    for (int j = 0; j < kJoinsEach; ++j) {
      NetPacket reply;
      ASSERT_TRUE(flooder->ReceiveType(MsgJoinReply, &reply));
      if (reply.recipient > 0) {
        ++mine;
      } else {
        EXPECT_EQ(reply.recipient, kJoinRefused);
        ++refused;
      }
    }
    EXPECT_LE(mine, kMaxPlayersPerConnection);
    accepted += mine;
  }
  EXPECT_EQ(accepted + 2, kMaxSessionPlayers);
  EXPECT_EQ(refused, kFlooders * kJoinsEach - accepted);
  EXPECT_EQ(host.RemoteCount(), kMaxSessionPlayers);

  ASSERT_TRUE(good.Send(MakePacket(MsgData, hostId, goodId, "ping")));
  EXPECT_TRUE(TakeUntil(*host, hostId, "ping"));
  ASSERT_TRUE(SendTextMessage(*host, hostId, goodId, "pong"));
  NetPacket answer;
  ASSERT_TRUE(good.ReceiveType(MsgData, &answer));
  EXPECT_EQ(PayloadText(answer), "pong");
}

TEST_F(SessionFlood, AHostWhoseGameDoesNotReadKeepsItsQueueBoundedAndLosesNothing) {
  HostedSession host;
  ASSERT_TRUE(host.Host());
  const int32_t unread = AddLocalPlayer(*host, "not read");
  const int32_t reader = AddLocalPlayer(*host, "read");
  ScriptedPeer good;
  ASSERT_TRUE(good.Connect(host.Port()));
  const int32_t goodId = good.Join("good");

  // Half the senders address the player the game does not read, half
  // broadcast; the game reads its other player all along.
  constexpr int kSenders = 8;
  constexpr int kMessagesEach = 400;
  std::vector<std::unique_ptr<ScriptedPeer>> senders;
  std::vector<int32_t> senderIds;
  for (int i = 0; i < kSenders; ++i) {
    senders.push_back(std::make_unique<ScriptedPeer>());
    ASSERT_TRUE(senders.back()->Connect(host.Port()));
    senderIds.push_back(senders.back()->Join("sender"));
    ASSERT_GT(senderIds.back(), 0);
  }
  std::atomic<bool> reading{true};
  std::atomic<int> pings{0};
  std::thread game([&] {
    NetPacket message;
    while (reading) {
      while (TakeMessage(*host, reader, &message)) {
        if (PayloadText(message) == "ping") ++pings;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  std::vector<int> sent(kSenders, 0);
  for (int m = 0; m < kMessagesEach; ++m) {
    for (int i = 0; i < kSenders; ++i) {
      const int32_t to = i % 2 == 0 ? unread : kEveryPlayer;
      const std::string text = std::to_string(i) + ":" + std::to_string(sent[i]);
      if (senders[i]->Send(MakePacket(MsgData, to, senderIds[i], text))) ++sent[i];
    }
  }
  ASSERT_TRUE(WaitUntil([&] { return QueuedCount(*host, unread) >= kMaxQueuedMessages; }));
  ASSERT_TRUE(host.WaitPasses(20));
  EXPECT_EQ(QueuedCount(*host, unread), kMaxQueuedMessages);

  // A good player is served meanwhile, both ways.
  ASSERT_TRUE(good.Send(MakePacket(MsgData, reader, goodId, "ping")));
  EXPECT_TRUE(WaitUntil([&] { return pings == 1; }));
  ASSERT_TRUE(SendTextMessage(*host, reader, goodId, "pong"));
  NetPacket answer;
  ASSERT_TRUE(good.ReceiveType(MsgData, &answer));
  while (answer.sender != reader) ASSERT_TRUE(good.ReceiveType(MsgData, &answer));
  EXPECT_EQ(PayloadText(answer), "pong");

  // The game reads the other player too: every message comes, in each
  // sender's order.
  std::map<int32_t, int> next;
  int total = 0;
  int expected = 0;
  for (int i = 0; i < kSenders; ++i) expected += sent[i];
  int32_t most = 0;
  NetPacket message;
  while (total < expected &&
         WaitUntil([&] { return TakeMessage(*host, unread, &message); }, 2000)) {
    most = std::max(most, QueuedCount(*host, unread));
    const std::string text = PayloadText(message);
    const int i = std::stoi(text.substr(0, text.find(':')));
    ASSERT_EQ(message.sender, senderIds[static_cast<size_t>(i)]);
    EXPECT_EQ(text, std::to_string(i) + ":" + std::to_string(next[i]));
    ++next[i];
    ++total;
  }
  reading = false;
  game.join();
  EXPECT_EQ(total, expected);
  EXPECT_LE(most, kMaxQueuedMessages);
}

TEST_F(SessionFlood, AClientWhoseGameDoesNotReadStopsReadingAndLosesNothing) {
  NetSession* client = NewSession();
  ScriptedPeer server;
  JoinScriptedServer(*client, server, 200);
  auto added = std::async(std::launch::async, [&] { return AddLocalPlayer(*client, "C"); });
  NetPacket join;
  ASSERT_TRUE(server.ReceiveType(MsgJoin, &join));
  ASSERT_TRUE(server.Send(MakePacket(MsgJoinReply, 201, kServerId)));
  ASSERT_EQ(added.get(), 201);

  constexpr int kMessages = 3 * kMaxQueuedMessages;
  for (int i = 0; i < kMessages; ++i) {
    ASSERT_TRUE(server.Send(MakePacket(MsgData, 201, 300, std::to_string(i))));
  }
  ASSERT_TRUE(WaitUntil([&] { return QueuedCount(*client, 201) >= kMaxQueuedMessages; }));
  const uint64_t passes = client->passes.load();
  ASSERT_TRUE(WaitUntil([&] { return client->passes.load() >= passes + 20; }));
  EXPECT_EQ(QueuedCount(*client, 201), kMaxQueuedMessages);

  int32_t most = 0;
  NetPacket message;
  for (int i = 0; i < kMessages; ++i) {
    ASSERT_TRUE(WaitUntil([&] { return TakeMessage(*client, 201, &message); })) << i;
    ASSERT_EQ(PayloadText(message), std::to_string(i));
    most = std::max(most, QueuedCount(*client, 201));
  }
  EXPECT_LE(most, kMaxQueuedMessages);
  FreeSession(client);
}

}  // namespace
