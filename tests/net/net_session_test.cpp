/*
 * Tests a new session's starting state, and that destroying a session sends a leave for each
 * joined local player and then closes its connection. The connection goes to a plain listener, so
 * the test sees the raw bytes with the layer's frame around each message.
 */
#include "net/net_session.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "net/nl/nl_layer_settings.h"
#include "tests/net/net_test_support.h"

namespace {

using net_test::Frame;

TEST(NetSession, StartsWithNoPlayersNoSocketsAndNoWorker) {
  NetSession* session = CreateNetSession();
  EXPECT_EQ(session->nextId, 101);
  EXPECT_EQ(session->queryPlayerId, -1);
  EXPECT_EQ(session->listenSocket.load(), -1);
  EXPECT_EQ(session->ownSocket.load(), -1);
  EXPECT_EQ(session->localPlayers.count, 0);
  EXPECT_EQ(session->remotePlayers.Count(), 0);
  EXPECT_EQ(session->stopRequested, 1);
  EXPECT_EQ(session->threadRunning, 0);
  EXPECT_NE(session->mutex, nullptr);
  DestroyNetSession(session);  // no worker to wait for: returns at once
}

NetPlayer* AddLocalPlayerWithId(NetSession& session, int32_t id) {
  auto* player = new NetPlayer;
  player->id = id;
  AppendNode(session.localPlayers, player);
  AppendPacket(player->queue, NetPacket{}, kNlInvalid);  // freed with it
  return player;
}

TEST(NetSession, ShutdownSendsOneLeaveMessagePerJoinedPlayerAndClosesTheConnection) {
  const NlLayerSettings saved = GetNlLayerSettings();
  NlLayerSettings settings = saved;
  settings.loopbackOnly = true;
  SetNlLayerSettings(settings);
  ASSERT_TRUE(nlInit());
  uint16_t port = 0;
  const int listener = net_test::RawListener(&port);
  NetSession* session = CreateNetSession();
  session->ownSocket = net_test::ConnectFramed(port);
  ASSERT_NE(session->ownSocket.load(), kNlInvalid);
  const int peer = accept(listener, nullptr, nullptr);
  AddLocalPlayerWithId(*session, 101);
  // With the ids 101, -3 and 0x01020304, only 101 (0x65) and 0x01020304 appear as senders in the
  // two expected leaves; -3 gets none.
  AddLocalPlayerWithId(*session, -3);  // its join is still unanswered
  AddLocalPlayerWithId(*session, 0x01020304);
  DestroyNetSession(session);

  std::string received;
  char chunk[256];
  // recv answers 0 only once the session has closed the connection, so this loop ends by itself
  // after the leaves.
  for (ssize_t n; (n = recv(peer, chunk, sizeof chunk, 0)) > 0;) received.append(chunk, n);
  const std::string first("KLVN\x04\0\0\0\0\0\0\0\0\x65\0\0\0", 17);
  const std::string second("KLVN\x04\0\0\0\0\0\0\0\0\x04\x03\x02\x01", 17);
  EXPECT_EQ(received, Frame(first) + Frame(second));  // then the end of the connection
  close(peer);
  close(listener);
  SetNlLayerSettings(saved);
}

}  // namespace
