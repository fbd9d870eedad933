// Sessions pushed past what a game needs: a flood of joins, and a flood of
// messages for a game that does not read them. The host keeps to its
// limits, a player whose game does not read keeps the oldest messages and
// has the rest dropped, and a good player is served throughout.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/query_server.h"
#include "net/session_server.h"
#include "tests/net/net_test_support.h"

namespace {

using namespace net_test;

class SessionFlood : public LoopbackLayer {};

TEST_F(SessionFlood, JoinsBeyondTheLimitsAreRefusedAndAGoodPlayerIsStillServed) {
  HostedSession host;
  host->limits = OneAddressForMany();  // its peers stand for peers on many addresses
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

TEST_F(SessionFlood, AHostWhoseGameReadsOnePlayerOnlyLosesTheOthersNewestMessages) {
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
  std::atomic<int> broadcasts{0};
  std::atomic<bool> disorder{false};
  std::thread game([&] {
    std::map<std::string, int> next;
    NetPacket message;
    while (reading) {
      while (TakeMessage(*host, reader, &message)) {
        const std::string text = PayloadText(message);
        if (text == "ping") {
          ++pings;
          continue;
        }
        const std::string from = text.substr(0, text.find(':'));
        if (text != from + ":" + std::to_string(next[from]++)) disorder = true;
        ++broadcasts;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  // A failed assertion below still ends the game's thread, and this test
  // alone, rather than the whole program.
  struct StopGame {
    std::atomic<bool>& reading;
    std::thread& game;
    ~StopGame() {
      reading = false;
      if (game.joinable()) game.join();
    }
  } stopGame{reading, game};
  std::vector<int> sent(kSenders, 0);
  const auto broadcastsSent = [&] {
    int count = 0;
    for (int i = 1; i < kSenders; i += 2) count += sent[i];
    return count;
  };
  // The senders go in rounds, each read by the game before the next: a
  // game thread the machine starves for a while must not find more
  // waiting for its player than the queue holds.
  constexpr int kRoundMessages = 50;
  for (int m = 0; m < kMessagesEach; ++m) {
    for (int i = 0; i < kSenders; ++i) {
      const int32_t to = i % 2 == 0 ? unread : kEveryPlayer;
      const std::string text = std::to_string(i) + ":" + std::to_string(sent[i]);
      if (senders[i]->Send(MakePacket(MsgData, to, senderIds[i], text))) ++sent[i];
    }
    if ((m + 1) % kRoundMessages == 0) {
      const int due = broadcastsSent();
      ASSERT_TRUE(WaitUntil([&] { return broadcasts == due; })) << broadcasts << " of " << due;
    }
  }
  int expected = 0;
  for (int count : sent) expected += count;
  const int broadcast = broadcastsSent();
  // Each message reaches the unread player, directly or as a broadcast:
  // the queue keeps what came first and the rest is dropped.
  ASSERT_TRUE(WaitUntil([&] {
    return QueuedCount(*host, unread) + DroppedCount(*host, unread) == expected;
  }));
  EXPECT_EQ(QueuedCount(*host, unread), kMaxQueuedMessages);

  // The player the game reads loses nothing, in each sender's order; a
  // good player is served meanwhile, both ways.
  EXPECT_TRUE(WaitUntil([&] { return broadcasts == broadcast; }));
  ASSERT_TRUE(good.Send(MakePacket(MsgData, reader, goodId, "ping")));
  EXPECT_TRUE(WaitUntil([&] { return pings == 1; }));
  reading = false;
  game.join();
  EXPECT_FALSE(disorder);
  ASSERT_TRUE(SendTextMessage(*host, reader, goodId, "pong"));
  NetPacket answer;
  ASSERT_TRUE(good.ReceiveType(MsgData, &answer));
  while (answer.sender != reader) ASSERT_TRUE(good.ReceiveType(MsgData, &answer));
  EXPECT_EQ(PayloadText(answer), "pong");

  // What the unread player kept is in each sender's order.
  std::map<std::string, int> last;
  for (const std::string& text : QueuedTexts(*host, unread)) {
    const std::string from = text.substr(0, text.find(':'));
    const int number = std::stoi(text.substr(from.size() + 1));
    EXPECT_GT(number, last.count(from) ? last[from] : -1) << text;
    last[from] = number;
  }
}

TEST_F(SessionFlood, AClientWhoseGameDoesNotReadKeepsReadingAndDropsTheNewest) {
  NetSession* client = NewSession();
  ScriptedPeer server;
  JoinScriptedServer(*client, server, 200);
  ASSERT_NO_FATAL_FAILURE(AddScriptedPlayer(*client, server, 201));

  constexpr int kMessages = 3 * kMaxQueuedMessages;
  for (int i = 0; i < kMessages; ++i) {
    ASSERT_TRUE(server.Send(MakePacket(MsgData, 201, 300, std::to_string(i))));
  }
  ASSERT_TRUE(
      WaitUntil([&] { return DroppedCount(*client, 201) == kMessages - kMaxQueuedMessages; }));
  EXPECT_EQ(QueuedCount(*client, 201), kMaxQueuedMessages);

  // The client read on: an answer behind the flood comes.
  auto counted = std::async(std::launch::async, [&] {
    NetPacket request = MakePacket(MsgCountPlayers, 0, 0);
    return QueryServer(*client, request) ? PacketInteger(request) : -1;
  });
  NetPacket request;
  ASSERT_TRUE(server.ReceiveType(MsgCountPlayers, &request));
  ASSERT_TRUE(server.Send(ServerAnswer(request, 2)));
  EXPECT_EQ(counted.get(), 2);

  // The oldest were kept, in order; once read, the queue takes more.
  NetPacket message;
  for (int i = 0; i < kMaxQueuedMessages; ++i) {
    ASSERT_TRUE(TakeMessage(*client, 201, &message)) << i;
    ASSERT_EQ(PayloadText(message), std::to_string(i));
  }
  EXPECT_FALSE(TakeMessage(*client, 201, &message));
  ASSERT_TRUE(server.Send(MakePacket(MsgData, 201, 300, "later")));
  EXPECT_TRUE(TakeUntil(*client, 201, "later"));
  FreeSession(client);
}

}  // namespace
