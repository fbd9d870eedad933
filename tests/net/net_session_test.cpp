#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "net/net_session.h"

namespace {

TEST(NetSession, StartsWithNoPlayersNoSocketsAndNoWorker) {
  NetSession* session = CreateNetSession();
  EXPECT_EQ(session->nextId, 101);
  EXPECT_EQ(session->queryPlayerId, -1);
  EXPECT_EQ(session->listenSocket, -1);
  EXPECT_EQ(session->ownSocket, -1);
  EXPECT_EQ(session->localPlayers.count, 0);
  EXPECT_EQ(session->remotePlayers.first, nullptr);
  EXPECT_EQ(session->stopRequested, 1);
  EXPECT_EQ(session->threadRunning, 0);
  DestroyNetSession(session);
}

TEST(NetSession, LeaveNoticeIsSeventeenLittleEndianBytes) {
  uint8_t notice[kNetHeaderSize];
  BuildLeaveNotice(0x01020304, notice);
  const uint8_t expected[kNetHeaderSize] = {'K', 'L', 'V', 'N', 4, 0, 0, 0, 0, 0, 0, 0, 0,
                                            4,   3,   2,   1};
  EXPECT_EQ(std::memcmp(notice, expected, sizeof expected), 0);
}

NetPlayer* AddLocalPlayer(NetSession& session, int32_t id) {
  auto* player = new NetPlayer{};
  player->id = id;
  player->prev = session.localPlayers.last;
  if (session.localPlayers.last) {
    session.localPlayers.last->next = player;
  } else {
    session.localPlayers.first = player;
  }
  session.localPlayers.last = player;
  ++session.localPlayers.count;
  auto* queued = new PacketNode{};
  player->queue.first = player->queue.last = queued;
  player->queue.count = 1;
  return player;
}

TEST(NetSession, ShutdownSaysGoodbyeForJoinedPlayersOnlyAndClosesTheSocket) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  NetSession* session = CreateNetSession();
  session->ownSocket = pair[0];
  AddLocalPlayer(*session, 101);
  AddLocalPlayer(*session, -3);  // join still unanswered
  AddLocalPlayer(*session, 102);
  DestroyNetSession(session);

  uint8_t received[64] = {};
  const ssize_t n = read(pair[1], received, sizeof received);
  ASSERT_EQ(n, 2 * kNetHeaderSize);
  EXPECT_EQ(received[13], 101);
  EXPECT_EQ(received[kNetHeaderSize + 13], 102);
  EXPECT_EQ(read(pair[1], received, sizeof received), 0);  // the own socket was closed
  close(pair[1]);
}

TEST(NetSession, AFailedWriteIsTriedOnceMoreAndThenGivenUp) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  close(pair[1]);  // nobody listens: every write fails
  uint8_t notice[kNetHeaderSize];
  BuildLeaveNotice(101, notice);
  WriteLeaveNotice(pair[0], notice, kNetHeaderSize);  // returns instead of retrying forever
  close(pair[0]);
  SUCCEED();
}

}  // namespace
