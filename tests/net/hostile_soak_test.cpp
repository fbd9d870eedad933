// A hosted session under attack for a few seconds: malformed and forged
// messages, resets in the middle of frames, peers that send a byte now and
// then or never finish a frame, a peer that never reads, more connections
// than the host serves. Meanwhile two good peers exchange numbered
// messages, none of which may be lost, doubled or reordered.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "net/session_server.h"
#include "tests/net/net_test_support.h"

namespace {

using namespace net_test;

int SoakMilliseconds() {
  const char* value = std::getenv("QUORRAL_NET_SOAK_MS");
  return value ? std::atoi(value) : 2000;
}

// Sends without waiting; false when the connection is gone.
bool SendSome(int fd, const std::string& bytes) {
  const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  return n >= 0 || errno == EAGAIN || errno == EWOULDBLOCK;
}

// Well-framed messages that are no acceptable packets, and forged ones.
std::vector<std::string> HostileMessages(int32_t a, int32_t b) {
  std::vector<std::string> messages;
  NetPacket forged = MakePacket(MsgData, b, a, "seq:0");  // a's id, another connection
  messages.push_back(WireBytes(forged));
  forged.recipient = kEveryPlayer;
  messages.push_back(WireBytes(forged));
  messages.push_back(WireBytes(MakePacket(MsgLeave, kServerId, a)));
  messages.push_back(WireBytes(MakePacket(MsgJoinReply, a, kServerId)));
  messages.push_back(WireBytes(MakePacket(MsgCountPlayers, kServerId, b)));
  messages.push_back(WireBytes(MakePacket(MsgPlayerIdAt, kServerId, 0)));
  messages.push_back(WireBytes(MakePacket(200, kServerId, a)));
  std::string badMagic = WireBytes(MakePacket(MsgData, b, a, "x"));
  badMagic[0] = 'Q';
  messages.push_back(badMagic);
  std::string longLength = WireBytes(MakePacket(MsgData, b, a, "x"));
  longLength[5] = 100;  // more than came
  messages.push_back(longLength);
  std::string negative = WireBytes(MakePacket(MsgData, b, a, "x"));
  negative[8] = '\xff';
  messages.push_back(negative);
  NetPacket shortJoin = JoinPacket("short");
  shortJoin.length = 40;
  messages.push_back(WireBytes(shortJoin));
  messages.push_back(std::string(3000, 'K'));  // too long for a packet
  messages.push_back("KLVN");                   // too short
  return messages;
}

class HostileSoak : public LoopbackLayer {
 protected:
  void Spawn(std::function<void()> body) {
    threads_.emplace_back([this, body] {
      while (!stop_) body();
    });
  }
  void StopAll() {
    stop_ = true;
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
  }
  int RawPeer(uint16_t port) {
    const int fd = ConnectRaw(port);
    return fd;
  }

  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

TEST_F(HostileSoak, GoodPeersAreServedInOrderWhileTheRestMisbehaves) {
  nlShutdown();
  const int descriptorsBefore = OpenDescriptorCount();
  ASSERT_TRUE(nlInit());
  UseSmallSocketBuffers();

  auto host = std::make_unique<HostedSession>();
  (*host)->timings.stallLimitMs = kStarvedThreadStallMs;
  ASSERT_TRUE(host->Host());
  const uint16_t port = host->Port();
  ScriptedPeer a, b, flood;
  ASSERT_TRUE(a.Connect(port));
  ASSERT_TRUE(b.Connect(port));
  ASSERT_TRUE(flood.Connect(port));
  const int32_t idA = a.Join("A");
  const int32_t idB = b.Join("B");
  const int32_t idFlood = flood.Join("flood");
  ASSERT_GT(idA, 0);
  ASSERT_GT(idB, 0);

  // The peer that never reads: joined, then deaf, its buffers small.
  const int deaf = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  {
    const int small = 2048;
    setsockopt(deaf, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(deaf, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    SendAll(deaf, Frame(WireBytes(JoinPacket("deaf"))));
  }
  ASSERT_TRUE(WaitUntil([&] { return host->RemoteCount() == 4; }));

  const std::vector<std::string> hostile = HostileMessages(idA, idB);
  std::atomic<int64_t> malformedSent{0};
  for (int i = 0; i < 4; ++i) {
    Spawn([&, i] {
      const int fd = RawPeer(port);
      std::mt19937 random(static_cast<uint32_t>(i));
      for (int n = 0; n < 500 && !stop_; ++n) {
        const std::string& message = hostile[random() % hostile.size()];
        if (!SendSome(fd, Frame(message))) break;
        ++malformedSent;
        if (n % 20 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      close(fd);
    });
  }
  Spawn([&] {  // resets in the middle of a frame
    const int fd = RawPeer(port);
    SendAll(fd, Frame(WireBytes(MakePacket(MsgData, idB, idA, "seq:0"))).substr(0, 11));
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    Reset(fd);
  });
  Spawn([&] {  // frames that break the connection
    const int fd = RawPeer(port);
    SendAll(fd, "GET / HTTP/1.0\r\n\r\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    close(fd);
  });
  Spawn([&] {  // a byte per pass, and half frames left for ever
    std::vector<int> loris;
    const std::string frame = Frame(WireBytes(MakePacket(MsgData, idB, idA, "seq:0")));
    for (int i = 0; i < 5; ++i) loris.push_back(RawPeer(port));
    for (size_t at = 0; at < frame.size() - 1 && !stop_; ++at) {
      for (int fd : loris) SendSome(fd, frame.substr(at, 1));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (int fd : loris) close(fd);
  });
  Spawn([&] {  // broadcasts, which the deaf peer never takes
    flood.Send(MakePacket(MsgData, kEveryPlayer, idFlood, std::string(1000, 'f')));
    NetPacket ignored;
    while (ReadPacket(flood.Socket(), &ignored, nullptr) == PacketRead::kPacket) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  std::vector<int> crowd;  // more connections than the host serves
  for (int i = 0; i < kMaxConnections; ++i) crowd.push_back(RawPeer(port));

  // The good peers: numbered messages each way, checked on arrival.
  std::atomic<int> sentA{0}, sentB{0}, gotA{0}, gotB{0};
  std::atomic<bool> disorder{false};
  auto talk = [&](ScriptedPeer& self, int32_t own, int32_t partner, std::atomic<int>& sent,
                  std::atomic<int>& got, bool sending) {
    if (sending) {
      const std::string text = "seq:" + std::to_string(sent + 1);
      if (self.Send(MakePacket(MsgData, partner, own, text))) ++sent;
    }
    NetPacket packet;
    while (ReadPacket(self.Socket(), &packet, nullptr) == PacketRead::kPacket) {
      if (packet.type != MsgData || packet.sender != partner) continue;
      if (PayloadText(packet) != "seq:" + std::to_string(got + 1)) disorder = true;
      ++got;
    }
  };
  // Each reads until told to end, since its partner's last message may
  // still be on its way when the sending stops; quiet counts those whose
  // sends are all counted.
  std::atomic<bool> giveUp{false};
  std::atomic<int> quiet{0};
  auto good = [&](ScriptedPeer& self, int32_t own, int32_t partner, std::atomic<int>& sent,
                  std::atomic<int>& got) {
    bool counted = false;
    while (!giveUp) {
      const bool sending = !stop_;
      talk(self, own, partner, sent, got, sending);
      if (!sending && !counted) {
        counted = true;
        ++quiet;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  };
  std::thread goodA([&] { good(a, idA, idB, sentA, gotA); });
  std::thread goodB([&] { good(b, idB, idA, sentB, gotB); });

  std::this_thread::sleep_for(std::chrono::milliseconds(SoakMilliseconds()));
  // The flood goes on until the deaf peer, whose copies wait, is let go.
  EXPECT_TRUE(WaitUntil([&] {
    SessionLock hold(**host);
    for (const NetPlayer* player = (*host)->remotePlayers.List().first; player; player = player->next) {
      if (std::string(player->name) == "deaf") return false;
    }
    return true;
  }));
  StopAll();
  stop_ = true;
  // What is still on its way arrives.
  WaitUntil([&] { return quiet == 2; });
  WaitUntil([&] { return gotA == sentB && gotB == sentA; });
  giveUp = true;
  goodA.join();
  goodB.join();
  EXPECT_FALSE(disorder);
  EXPECT_GT(sentA.load(), 100);
  EXPECT_EQ(gotB.load(), sentA.load());
  EXPECT_EQ(gotA.load(), sentB.load());
  EXPECT_GT(malformedSent.load(), 1000);
  {
    // The deaf peer was let go; the good peers and the flood are still in.
    SessionLock hold(**host);
    std::vector<std::string> names;
    for (const NetPlayer* player = (*host)->remotePlayers.List().first; player; player = player->next) {
      names.push_back(player->name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "flood"}));
  }

  for (int fd : crowd) close(fd);
  close(deaf);
  a.Close();
  b.Close();
  flood.Close();
  host.reset();
  nlShutdown();
  EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore);
  ASSERT_TRUE(nlInit());
}

}  // namespace
