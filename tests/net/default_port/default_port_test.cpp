// Two programs meet on the session's default port, 26000: a second run of
// this test program hosts with port "0", this one joins with an empty
// server name and port "0". The only test that takes that port.

#include <gtest/gtest.h>

#include <string>

#include "core/engine_settings.h"
#include "net/net_commands.h"
#include "tests/net/child_process.h"
#include "tests/net/net_test_support.h"

namespace {

using namespace net_test;

NetSession* QuickEngineSession() {
  NlLayerSettings settings;
  settings.loopbackOnly = true;
  SetNlLayerSettings(settings);
  NetSession* session = CreateNetSession();
  session->timings.checkSleepMs = 5;
  session->timings.checkCount = 2000;
  engineSettings.netSession = session;
  return session;
}

// The host: echoes every message to its sender until one says "quit".
TEST(DefaultPortChild, DISABLED_Host) {
  NetSession* session = QuickEngineSession();
  ASSERT_EQ(NETHOSTSESSION("0"), 1);
  ASSERT_STREQ(NETADDPLAYER("Host").GetText(), "101");
  SignalReady();
  for (;;) {
    BasicString text;
    ASSERT_TRUE(WaitUntil([&] { return (text = NETRECEIVEMESSAGE("101")).Length() > 0; }, 15000));
    if (text.CompareText("quit") == 0) break;
    const std::string echo = "echo: " + std::string(text.GetText());
    NETSENDMESSAGE("101", NETLASTSENDER(), echo.c_str());
  }
  engineSettings.netSession = nullptr;
  DestroyNetSession(session);
}

TEST(DefaultPort, ProgramsMeetOnPort26000ByDefault) {
  NetSession* session = QuickEngineSession();
  ChildReady ready;
  const pid_t host = StartChildTest("DefaultPortChild.DISABLED_Host", {ready.Variable()});
  ASSERT_TRUE(ready.Wait());
  ASSERT_EQ(NETJOINSESSION("", "0"), 1);
  const BasicString guest = NETADDPLAYER("Guest");
  EXPECT_STREQ(guest.GetText(), "103");  // after the query player
  EXPECT_STREQ(NETPLAYERNAME("101").GetText(), "Host");
  for (const char* text : {"ping", "pong"}) {
    ASSERT_EQ(NETSENDMESSAGE(guest, "101", text), 1);
    BasicString echo;
    ASSERT_TRUE(WaitUntil([&] { return (echo = NETRECEIVEMESSAGE(guest)).Length() > 0; }));
    EXPECT_EQ(std::string(echo.GetText()), std::string("echo: ") + text);
  }
  EXPECT_STREQ(NETLASTSENDER().GetText(), "101");
  NETSENDMESSAGE(guest, "101", "quit");
  EXPECT_EQ(WaitChild(host), 0);
  engineSettings.netSession = nullptr;
  DestroyNetSession(session);
}

}  // namespace
