#include "net/net_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "core/engine_settings.h"
#include "net/nl/nl_back_end.h"
#include "net/nl/testing/scripted_nl_back_end.h"
#include "tests/net/net_test_support.h"

namespace {

using namespace net_test;

// The commands work on the engine's session: one made for each test.
class NetCommands : public LoopbackLayer {
 protected:
  void SetUp() override {
    LoopbackLayer::SetUp();
    session_ = NewSession();
    session_->timings.checkCount = kHangGuardMs;  // answers that come are waited for
    engineSettings.netSession = session_;
  }
  void TearDown() override {
    engineSettings.netSession = nullptr;
    DestroyNetSession(session_);
    LoopbackLayer::TearDown();
  }
  // A port nobody listens on just now.
  static std::string FreePort() {
    uint16_t port = 0;
    nlClose(ListenFramed(&port));
    return std::to_string(port);
  }
  // Short waits for the answers that are meant not to come.
  void ExpectNoAnswerSoon() { session_->timings.checkCount = 30; }

  NetSession* session_ = nullptr;
};

TEST(SessionPortFromText, FollowsThePortRule) {
  const std::pair<const char*, uint16_t> cases[] = {
      {"0", 26000},     {"-5", 26000}, {"letters", 26000}, {"", 26000},   {"70000", 4464},
      {"123.9", 123},   {"65536", 0},  {"  8080", 8080},   {"1e10", 0},   {"26001", 26001},
  };
  for (const auto& [text, port] : cases) EXPECT_EQ(SessionPortFromText(text), port) << text;
}

TEST_F(NetCommands, AHostsPlayersTalkWithAClientsPlayers) {
  const std::string port = FreePort();
  ASSERT_EQ(NETHOSTSESSION(port.c_str()), 1);
  const BasicString mine = NETADDPLAYER("Host");
  EXPECT_STREQ(mine.GetText(), "101");
  ScriptedPeer peer;
  ASSERT_TRUE(peer.Connect(static_cast<uint16_t>(std::stoi(port))));
  const int32_t theirs = peer.Join(std::string(200, 'p').c_str());
  ASSERT_EQ(theirs, 102);

  ASSERT_TRUE(peer.Send(MakePacket(MsgData, 101, theirs, "hello host")));
  BasicString received;
  ASSERT_TRUE(WaitUntil([&] { return (received = NETRECEIVEMESSAGE("101")).Length() > 0; }));
  EXPECT_STREQ(received.GetText(), "hello host");
  EXPECT_STREQ(NETLASTSENDER().GetText(), "102");
  // Nothing for an id without a local player; the last sender stays.
  EXPECT_STREQ(NETRECEIVEMESSAGE("102").GetText(), "");
  EXPECT_STREQ(NETLASTSENDER().GetText(), "102");

  // Recipient 0: every player but the sender.
  EXPECT_EQ(NETSENDMESSAGE("101", "0", "hello all"), 1);
  NetPacket message;
  ASSERT_TRUE(peer.ReceiveType(MsgData, &message));
  EXPECT_EQ(message.recipient, 102);
  EXPECT_EQ(message.sender, 101);
  EXPECT_EQ(PayloadText(message), "hello all");
  EXPECT_EQ(NETSENDMESSAGE("101", "102", std::string(1023, 'L').c_str()), 1);
  ASSERT_TRUE(peer.ReceiveType(MsgData, &message));
  EXPECT_EQ(message.length, 1023);
  EXPECT_EQ(NETSENDMESSAGE("101", "102", std::string(1024, 'X').c_str()), 0);

  EXPECT_EQ(NETPLAYERCOUNT(), 2);  // the hidden query player is not counted
  EXPECT_STREQ(NETPLAYERIDAT(0).GetText(), "101");
  EXPECT_STREQ(NETPLAYERIDAT(1.9).GetText(), "102");
  EXPECT_STREQ(NETPLAYERNAME("102").GetText(), std::string(127, 'p').c_str());

  EXPECT_EQ(NETREMOVEPLAYER("-3"), 1);  // sends nothing
  EXPECT_EQ(NETREMOVEPLAYER("101"), 1);
  EXPECT_EQ(NETPLAYERCOUNT(), 1);
  // The host's player is forgotten by the server, but stays local.
  EXPECT_EQ(session_->localPlayers.first->id, 101);

  // The 1024-character message and the negative removal never arrived.
  ASSERT_TRUE(peer.Send(MakePacket(MsgCountPlayers, 0, theirs)));
  ASSERT_TRUE(peer.Receive(&message));
  EXPECT_EQ(message.type, MsgCountPlayers);

  ExpectNoAnswerSoon();
  EXPECT_STREQ(NETPLAYERNAME("999").GetText(), "NO_DATA");
}

TEST_F(NetCommands, QueriesWithoutVisiblePlayersAnswerZero) {
  ASSERT_EQ(NETHOSTSESSION(FreePort().c_str()), 1);
  EXPECT_STREQ(NETPLAYERIDAT(0).GetText(), "0");
  EXPECT_EQ(NETPLAYERCOUNT(), 0);
}

TEST_F(NetCommands, JoiningFailsWithoutAServerThatAnswers) {
  ScriptedNlBackEnd backEnd;  // resolves no name at all
  UseNlBackEnd(&backEnd);
  EXPECT_EQ(NETJOINSESSION("nowhere.example", "4000"), 0);
  EXPECT_EQ(session_->ownSocket.load(), kNlInvalid);
  EXPECT_EQ(NETJOINSESSION("127.0.0.1", FreePort().c_str()), 0);  // refused
  UseNlBackEnd(nullptr);

  // A server that takes the connection but never answers: the join stops
  // its session again. A plain descriptor plays it, since the command's
  // restart closes every socket of the layer.
  uint16_t port = 0;
  const int fd = RawListener(&port);
  ExpectNoAnswerSoon();
  EXPECT_EQ(NETJOINSESSION("", std::to_string(port).c_str()), 0);
  SessionLock hold(*session_);
  EXPECT_EQ(session_->threadRunning, 0);
  close(fd);
}

TEST_F(NetCommands, LocalAddressesAreJoinedByBars) {
  ScriptedNlBackEnd backEnd;
  backEnd.SetLocalAddresses({0xC0A80105, 0x0A000002});
  UseNlBackEnd(&backEnd);
  NlLayerSettings settings = GetNlLayerSettings();
  settings.loopbackOnly = false;
  SetNlLayerSettings(settings);
  EXPECT_STREQ(NETLOCALADDRESSES().GetText(), "192.168.1.5|10.0.0.2");
  backEnd.SetLocalAddresses({0x0A000002});
  EXPECT_STREQ(NETLOCALADDRESSES().GetText(), "10.0.0.2");
  backEnd.SetLocalAddresses(std::vector<uint32_t>(400, 0x0A000002));
  EXPECT_LE(NETLOCALADDRESSES().Length(), 4096u);
  backEnd.SetLocalAddresses({});
  EXPECT_STREQ(NETLOCALADDRESSES().GetText(), "");
  UseNlBackEnd(nullptr);
}

TEST(NetCommandsWithoutSession, AnswerTheirFailureValues) {
  ASSERT_EQ(engineSettings.netSession, nullptr);
  EXPECT_EQ(NETHOSTSESSION("0"), 0);
  EXPECT_EQ(NETJOINSESSION("", "0"), 0);
  EXPECT_STREQ(NETADDPLAYER("x").GetText(), "-1");
  EXPECT_EQ(NETREMOVEPLAYER("101"), 1);
  EXPECT_EQ(NETSENDMESSAGE("101", "0", "x"), 0);
  EXPECT_STREQ(NETRECEIVEMESSAGE("101").GetText(), "");
  EXPECT_STREQ(NETLASTSENDER().GetText(), "0");
  EXPECT_EQ(NETPLAYERCOUNT(), 0);
  EXPECT_STREQ(NETPLAYERIDAT(0).GetText(), "0");
  EXPECT_STREQ(NETPLAYERNAME("101").GetText(), "NO_DATA");
  EXPECT_STREQ(NETLOCALADDRESSES().GetText(), "");
}

}  // namespace
