// Bursts that many senders make at once for a connection that reads: the
// copies of one pass that its buffer cannot hold wait for the next passes
// (their senders held back), so the reader stays and gets every copy, in
// order, while a deaf connection beside it is still let go.

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/session_server.h"
#include "tests/net/net_test_support.h"

namespace {

using namespace net_test;

class ReadingPeers : public LoopbackLayer {
 protected:
  // Small buffers, so that the burst fills the layer's and the system's
  // and lands in the host's own.
  void SetUp() override {
    LoopbackLayer::SetUp();
    UseSmallSocketBuffers();
  }
};

// Reads a connection all the time and keeps each message's sender and
// text, until told to stop; notes an end of the connection.
class Reader {
 public:
  explicit Reader(NlSocket socket) : socket_(socket) {
    thread_ = std::thread([this] {
      NetPacket packet;
      while (running_) {
        int32_t error = kNlNoError;
        const PacketRead read = ReadPacket(socket_, &packet, &error);
        if (read == PacketRead::kPacket) {
          if (packet.type == MsgData) {
            std::lock_guard<std::mutex> hold(lock_);
            got_[packet.recipient].push_back({packet.sender, PayloadText(packet)});
            ++count_;
          }
          continue;
        }
        if (read == PacketRead::kFailed) ended_ = true;
        std::this_thread::yield();
      }
    });
  }
  ~Reader() { Stop(); }
  void Stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
  }
  int Count() const { return count_; }
  bool Ended() const { return ended_; }
  // After Stop: per recipient, the (sender, text) of each message in order.
  const std::map<int32_t, std::vector<std::pair<int32_t, std::string>>>& Got() const { return got_; }

 private:
  NlSocket socket_;
  std::atomic<bool> running_{true};
  std::atomic<int> count_{0};
  std::atomic<bool> ended_{false};
  std::mutex lock_;
  std::map<int32_t, std::vector<std::pair<int32_t, std::string>>> got_;
  std::thread thread_;
};

std::string Numbered(int32_t sender, int i) {
  const std::string head = std::to_string(sender) + ":" + std::to_string(i) + ":";
  return head + std::string(1000 - head.size(), 'x');
}

// Every sender's messages reached every recipient whole and in the order
// sent: the i-th message from a sender is numbered i.
void ExpectInOrder(const Reader& reader, const std::vector<int32_t>& recipients, int perSender,
                   size_t senders) {
  for (int32_t recipient : recipients) {
    const auto found = reader.Got().find(recipient);
    ASSERT_NE(found, reader.Got().end()) << "recipient " << recipient;
    std::map<int32_t, int> next;
    for (const auto& [sender, text] : found->second) {
      EXPECT_EQ(text, Numbered(sender, next[sender]++)) << "recipient " << recipient;
    }
    EXPECT_EQ(next.size(), senders) << "recipient " << recipient;
    for (const auto& [sender, count] : next) EXPECT_EQ(count, perSender) << "from " << sender;
  }
}

struct BurstCase {
  int readerPlayers;
  int senders;
  int broadcastsEach;
  int directEach;  // to each of the reader's players
};

class BurstAtAReader : public ReadingPeers, public ::testing::WithParamInterface<BurstCase> {};

// The senders write while the worker is held, so their packets are read,
// and their copies made, in one pass; together they are far past the
// buffer's bound for one connection.
TEST_P(BurstAtAReader, TheReaderStaysAndGetsEveryCopyInOrderWhileADeafOneIsLetGo) {
  const BurstCase burst = GetParam();
  HostedSession host;
  host->limits = OneAddressForMany();  // its peers stand for peers on many addresses
  host->timings.stallLimitMs = kStarvedThreadStallMs;
  ASSERT_TRUE(host.Host());
  ScriptedPeer reader;
  ASSERT_TRUE(reader.Connect(host.Port()));
  std::vector<int32_t> readerIds;
  for (int i = 0; i < burst.readerPlayers; ++i) {
    readerIds.push_back(reader.Join("reader"));
    ASSERT_GT(readerIds.back(), 0);
  }
  const int deaf = ConnectRaw(host.Port(), 2048);
  ASSERT_GE(deaf, 0);
  SendAll(deaf, Frame(WireBytes(JoinPacket("deaf"))));
  std::vector<std::unique_ptr<ScriptedPeer>> senders;
  std::vector<int32_t> senderIds;
  for (int i = 0; i < burst.senders; ++i) {
    senders.push_back(std::make_unique<ScriptedPeer>());
    ASSERT_TRUE(senders.back()->Connect(host.Port()));
    senderIds.push_back(senders.back()->Join("sender"));
    ASSERT_GT(senderIds.back(), 0);
  }
  ASSERT_TRUE(WaitUntil([&] { return host.RemoteCount() == burst.readerPlayers + 1 + burst.senders; }));
  int32_t deafId = 0;
  {
    SessionLock hold(*host);
    for (const NetPlayer* p = host->remotePlayers.List().first; p; p = p->next) {
      if (std::string(p->name) == "deaf") deafId = p->id;
    }
  }
  Reader reading(reader.Socket());

  std::vector<std::thread> sending;
  {
    SessionLock hold(*host);  // the worker waits: the burst is read in one pass
    for (int s = 0; s < burst.senders; ++s) {
      sending.emplace_back([&, s] {
        ScriptedPeer& peer = *senders[static_cast<size_t>(s)];
        const int32_t from = senderIds[static_cast<size_t>(s)];
        int i = 0;
        for (int b = 0; b < burst.broadcastsEach; ++b) {
          EXPECT_TRUE(peer.Send(MakePacket(MsgData, kEveryPlayer, from, Numbered(from, i++))));
        }
        for (int d = 0; d < burst.directEach; ++d) {
          for (int32_t to : readerIds) {
            EXPECT_TRUE(peer.Send(MakePacket(MsgData, to, from, Numbered(from, i))));
          }
          ++i;
        }
        // More than the deaf one's buffers hold, so that some waits for it.
        for (int d = 0; s == 0 && d < 64; ++d) {
          EXPECT_TRUE(peer.Send(MakePacket(MsgData, deafId, from, std::string(1000, 'd'))));
        }
      });
    }
    for (std::thread& thread : sending) thread.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // on their way to the host
  }
  const int expected = burst.readerPlayers * burst.senders * (burst.broadcastsEach + burst.directEach);
  ASSERT_GT(static_cast<size_t>(expected) * 1000, kConnectionBufferBytes);
  const bool all = WaitUntil([&] { return reading.Count() >= expected || reading.Ended(); }, 30000);
  // The deaf one takes nothing: let go, and its going holds up nobody.
  EXPECT_TRUE(WaitUntil([&] { return host.RemoteCount() <= burst.readerPlayers + burst.senders; }, 30000));
  // Its connection is closed: it reads the end after what came.
  char bytes[4096];
  EXPECT_TRUE(WaitUntil([&] { return recv(deaf, bytes, sizeof bytes, MSG_DONTWAIT) == 0; }, 30000));
  reading.Stop();
  EXPECT_TRUE(all);
  EXPECT_FALSE(reading.Ended());
  EXPECT_EQ(reading.Count(), expected);
  ExpectInOrder(reading, readerIds, burst.broadcastsEach + burst.directEach, senderIds.size());
  close(deaf);
}

INSTANTIATE_TEST_SUITE_P(
    Bursts, BurstAtAReader,
    ::testing::Values(BurstCase{16, 60, 1, 0},    // sixty broadcasts at once, 960 copies
                      BurstCase{256, 3, 1, 0},    // three senders' 256 copies each
                      BurstCase{8, 12, 2, 6}));  // broadcasts and direct messages

TEST_F(ReadingPeers, AProgramWhosePlayerIsSentABurstFromManyConnectionsGetsEveryMessage) {
  HostedSession host;
  host->timings.stallLimitMs = kStarvedThreadStallMs;
  ASSERT_TRUE(host.Host());
  JoinedSession client(host.Port());
  ASSERT_TRUE(client.Joined());
  const int32_t player = AddLocalPlayer(*client, "player");
  ASSERT_GT(player, 0);
  constexpr int kSenders = 12;
  constexpr int kEach = 64;  // 768 in all, within the player's queue
  std::vector<std::unique_ptr<ScriptedPeer>> senders;
  std::vector<int32_t> ids;
  for (int i = 0; i < kSenders; ++i) {
    senders.push_back(std::make_unique<ScriptedPeer>());
    ASSERT_TRUE(senders.back()->Connect(host.Port()));
    ids.push_back(senders.back()->Join("sender"));
  }
  std::vector<std::thread> sending;
  {
    SessionLock hold(*host);
    for (int s = 0; s < kSenders; ++s) {
      sending.emplace_back([&, s] {
        for (int i = 0; i < kEach; ++i) {
          const int32_t from = ids[static_cast<size_t>(s)];
          EXPECT_TRUE(senders[static_cast<size_t>(s)]->Send(MakePacket(MsgData, player, from, Numbered(from, i))));
        }
      });
    }
    for (std::thread& thread : sending) thread.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(WaitUntil([&] { return QueuedCount(*client, player) == kSenders * kEach; }, 30000))
      << QueuedCount(*client, player) << " of " << kSenders * kEach;
  std::map<int32_t, int> next;
  NetPacket message;
  while (TakeMessage(*client, player, &message)) {
    EXPECT_EQ(PayloadText(message), Numbered(message.sender, next[message.sender]++));
  }
  for (int32_t id : ids) EXPECT_EQ(next[id], kEach);
  // The program is still in the session: a later message reaches it.
  ASSERT_TRUE(senders[0]->Send(MakePacket(MsgData, player, ids[0], "later")));
  EXPECT_TRUE(TakeUntil(*client, player, "later"));
}

}  // namespace
