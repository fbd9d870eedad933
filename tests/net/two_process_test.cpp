// Programs in a session: this test program hosts, a second run of it
// joins as a client, or sixteen runs join at the same moment, all through
// the network commands.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/engine_settings.h"
#include "net/net_commands.h"
#include "tests/net/child_process.h"
#include "tests/net/net_test_support.h"
#include "tests/net/peer_end.h"

namespace {

using namespace net_test;

// A child program's engine session on loopback, its commands waiting for
// every answer that comes.
NetSession* StartChildSession() {
  NlLayerSettings settings;
  settings.loopbackOnly = true;
  SetNlLayerSettings(settings);
  NetSession* session = CreateNetSession();
  session->timings.checkSleepMs = 5;
  session->timings.checkCount = kHangGuardMs / 5;
  engineSettings.netSession = session;
  return session;
}

// The client program: joins, adds two players, greets the host's player;
// then ends cleanly when the host says goodbye, or waits to be killed.
TEST(NetChild, DISABLED_Client) {
  NetSession* session = StartChildSession();
  ASSERT_EQ(NETJOINSESSION("127.0.0.1", ChildSetting("QUORRAL_NET_PORT").c_str()), 1);
  const BasicString first = NETADDPLAYER("child one");
  ASSERT_STRNE(first.GetText(), "-1");
  ASSERT_STRNE(NETADDPLAYER("child two").GetText(), "-1");
  ASSERT_EQ(NETSENDMESSAGE(first, "101", "hello from the child"), 1);
  if (ChildSetting("QUORRAL_NET_END") == "clean") {
    ASSERT_TRUE(WaitUntil([&] { return NETRECEIVEMESSAGE(first).CompareText("bye") == 0; }, kHangGuardMs));
    engineSettings.netSession = nullptr;
    DestroyNetSession(session);  // what the engine's shutdown does
    return;
  }
  std::this_thread::sleep_for(std::chrono::seconds(30));  // until killed
}

// One program of a crowd on this machine's address: says it is ready,
// waits for the word to go, joins and adds a player; says so when both
// answered (else ends with 1), then waits to be killed.
TEST(NetChild, DISABLED_OneOfACrowd) {
  StartChildSession();
  SignalReady();
  char go = 0;
  ASSERT_EQ(read(std::atoi(ChildSetting("QUORRAL_NET_GO_FD").c_str()), &go, 1), 1);
  if (NETJOINSESSION("127.0.0.1", ChildSetting("QUORRAL_NET_PORT").c_str()) != 1) _exit(1);
  if (NETADDPLAYER("crowd").CompareText("-1") == 0) _exit(2);
  SignalReady();
  std::this_thread::sleep_for(std::chrono::seconds(60));  // until killed
}

class TwoPrograms : public LoopbackLayer {
 protected:
  void SetUp() override {
    LoopbackLayer::SetUp();
    session_ = NewSession();
    session_->timings.checkCount = kHangGuardMs;  // answers that come are waited for
    session_->timings.passSleepMs = passSleepMs_;
    engineSettings.netSession = session_;
    uint16_t port = 0;
    close(RawListener(&port));
    port_ = std::to_string(port);
    ASSERT_EQ(NETHOSTSESSION(port_.c_str()), 1);
    ASSERT_STREQ(NETADDPLAYER("Host").GetText(), "101");
  }
  void TearDown() override {
    engineSettings.netSession = nullptr;
    DestroyNetSession(session_);
    LoopbackLayer::TearDown();
  }
  pid_t StartClient(const char* end) {
    return StartChildTest("NetChild.DISABLED_Client",
                          {{"QUORRAL_NET_PORT", port_}, {"QUORRAL_NET_END", end}});
  }
  // Waits for the child's greeting; the sender's id as text.
  std::string Greeting() {
    BasicString text;
    EXPECT_TRUE(WaitUntil([&] { return (text = NETRECEIVEMESSAGE("101")).Length() > 0; }, kHangGuardMs));
    EXPECT_STREQ(text.GetText(), "hello from the child");
    return NETLASTSENDER().GetText();
  }
  int32_t RemotePlayers() {
    SessionLock hold(*session_);
    return session_->remotePlayers.Count();
  }

  NetSession* session_ = nullptr;
  std::string port_;
  int32_t passSleepMs_ = QuickTimings().passSleepMs;
};

// The same host at the engine's own pace, for programs of one address.
class ProgramsOfOneAddress : public TwoPrograms {
 protected:
  ProgramsOfOneAddress() { passSleepMs_ = NetTimings().passSleepMs; }
};

TEST_F(TwoPrograms, AClientThatEndsCleanlyTakesItsPlayersAlong) {
  const pid_t child = StartClient("clean");
  const std::string sender = Greeting();
  EXPECT_EQ(NETPLAYERCOUNT(), 3);
  EXPECT_STREQ(NETPLAYERNAME(sender.c_str()).GetText(), "child one");
  ASSERT_EQ(NETSENDMESSAGE("101", sender.c_str(), "bye"), 1);
  EXPECT_EQ(WaitChild(child), 0);
  EXPECT_TRUE(WaitUntil([&] { return RemotePlayers() == 2; }));  // the host's two
  EXPECT_EQ(NETPLAYERCOUNT(), 1);
}

TEST_F(ProgramsOfOneAddress, SixteenThatJoinAtTheSameMomentAllJoin) {
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  constexpr int kCrowd = 16;
  std::vector<pid_t> children;
  std::vector<std::unique_ptr<ChildReady>> ready;
  for (int i = 0; i < kCrowd; ++i) {
    ready.push_back(std::make_unique<ChildReady>());
    children.push_back(StartChildTest("NetChild.DISABLED_OneOfACrowd",
                                      {{"QUORRAL_NET_PORT", port_}, {"QUORRAL_NET_GO_FD", std::to_string(go[0])},
                                       ready.back()->Variable()}));
    ASSERT_GT(children.back(), 0);
  }
  for (auto& child : ready) ASSERT_TRUE(child->Wait(kHangGuardMs)) << "a program of the crowd did not start";
  ASSERT_EQ(write(go[1], std::string(kCrowd, 'g').data(), kCrowd), kCrowd);
  int joined = 0;
  for (int i = 0; i < kCrowd; ++i) {
    // A program that was refused ends at once; one that joined says so.
    ChildReady& child = *ready[static_cast<size_t>(i)];
    bool said = false;
    int status = 0;
    WaitUntil([&] {
      said = child.Wait(0);
      return said || waitpid(children[static_cast<size_t>(i)], &status, WNOHANG) != 0;
    });
    if (said) ++joined;
  }
  EXPECT_EQ(joined, kCrowd);
  EXPECT_EQ(NETPLAYERCOUNT(), kCrowd + 1);
  for (pid_t child : children) {
    kill(child, SIGKILL);
    WaitChild(child);
  }
  close(go[0]);
  close(go[1]);
}

TEST_F(TwoPrograms, AKilledClientsPlayersAreAllGoneAtTheNextPass) {
  const pid_t child = StartClient("killed");
  Greeting();
  const int32_t before = RemotePlayers();
  const std::vector<uint16_t> childEnds = ForeignPeerPorts();
  ASSERT_EQ(childEnds.size(), 1u);
  kill(child, SIGKILL);
  EXPECT_EQ(before, 4);  // the host's, the child's two and its query player
  EXPECT_EQ(WaitChild(child), -1);
  ASSERT_TRUE(WaitUntil([&] { return PeerEndArrived(childEnds[0]); }, kHangGuardMs));
  const uint64_t passes = session_->passes.load();
  ASSERT_TRUE(WaitUntil([&] { return session_->passes.load() >= passes + 2; }));
  EXPECT_EQ(RemotePlayers(), 1);
  EXPECT_EQ(NETPLAYERCOUNT(), 1);
}

}  // namespace
