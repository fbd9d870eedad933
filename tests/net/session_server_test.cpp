/*
 * Tests the server's per-packet logic without sockets. A fixture builds remote players by hand on
 * made-up connection numbers. Its Serve helper runs a packet through the same acceptance check the
 * worker applies, then through ServePacket, and turns the collected copies into one (connection,
 * packet) pair per send. The tests read those pairs and the session's remote player list to check
 * routing, answers to requests, how ids are handed out, join limits, and which forged or malformed
 * packets are dropped. Each test gets a fresh session, which the fixture destroys when the test
 * ends.
 */
#include "net/session_server.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/session_lists.h"
#include "tests/net/net_test_support.h"

namespace {

using net_test::JoinPacket;
using net_test::MakePacket;
using net_test::PayloadText;

// These connection values are only labels compared by value; no socket exists behind any of them.
constexpr NlSocket kHostConnection = 11;  // the host's own players joined here
constexpr NlSocket kClientA = 12;
constexpr NlSocket kClientB = 13;

// Builds a request to the server whose four-byte integer payload carries value: the index for an
// id-at query, or the player id for a name query.
NetPacket IntegerRequest(uint8_t type, int32_t sender, int32_t value) {
  NetPacket packet = MakePacket(type, kServerId, sender);
  SetPacketInteger(packet, value);
  return packet;
}

// A server whose remote players are set up by hand, without sockets.
class Server : public ::testing::Test {
 protected:
  // Each test owns its own session for exactly the test's lifetime, so players and nextId never
  // leak between tests.
  Server() : session_(CreateNetSession()) {}
  ~Server() override { DestroyNetSession(session_); }

  // Registers a player as if it had joined on connection. hidden marks a query player, which
  // broadcasts, counts and id lookups skip.
  void AddRemote(int32_t id, NlSocket connection, uint8_t hidden = 0, const char* name = "") {
    auto* player = new NetPlayer;
    player->id = id;
    player->socket = connection;
    player->hidden = hidden;
    CopyPlayerName(player->name, name);
    session_->remotePlayers.Add(player);
  }
  // Each copy the server sends for a packet from a connection, after the
  // check the worker makes when it serves the packet.
  struct Sent {
    NlSocket connection;
    NetPacket packet;
  };
  // A packet the acceptance check refuses yields an empty result, as the worker would drop it.
  // Every send in copies shares one packet body, so each result is rebuilt with that send's
  // recipient; a broadcast from 101 thus comes out addressed to 102.
  std::vector<Sent> Serve(const NetPacket& packet, NlSocket connection) {
    ServerCopies copies;
    if (AcceptClientPacket(session_->remotePlayers, packet, connection)) {
      ServePacket(*session_, packet, connection, copies);
    }
    std::vector<Sent> sent;
    for (const ServerSend& send : copies.sends) {
      sent.push_back({send.connection, copies.packet});
      sent.back().packet.recipient = send.recipient;
    }
    return sent;
  }
  // Ids in list order, used to see which players survive a leave or a closed connection.
  std::vector<int32_t> RemoteIds() const {
    std::vector<int32_t> ids;
    for (NetPlayer* p = session_->remotePlayers.List().first; p; p = p->next) ids.push_back(p->id);
    return ids;
  }

  NetSession* session_;
};

TEST_F(Server, ABroadcastReachesEveryVisiblePlayerButTheSenderEachCopyAddressed) {
  AddRemote(101, kClientA);
  AddRemote(102, kClientB);
  AddRemote(103, kClientA, 1);  // a hidden query player
  // Three players, yet one copy: 101 is the sender and 103 is hidden, which leaves only 102 on
  // kClientB.
  const std::vector<Sent> sends = Serve(MakePacket(MsgData, -1, 101, "hi all"), kClientA);
  ASSERT_EQ(sends.size(), 1u);
  EXPECT_EQ(sends[0].connection, kClientB);
  EXPECT_EQ(sends[0].packet.recipient, 102);
  EXPECT_EQ(sends[0].packet.sender, 101);
  EXPECT_EQ(PayloadText(sends[0].packet), "hi all");

  // Addressed to one player: unchanged, on its connection; to nobody: dropped.
  const std::vector<Sent> one = Serve(MakePacket(MsgData, 101, 102, "psst"), kClientB);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].connection, kClientA);
  EXPECT_EQ(one[0].packet.recipient, 101);
  // No player has id 555, so no copy is made.
  EXPECT_TRUE(Serve(MakePacket(MsgData, 555, 102, "lost"), kClientB).empty());
}

TEST_F(Server, AnswersRequestsOnTheRequestersConnection) {
  AddRemote(101, kHostConnection, 0, "Host");
  AddRemote(102, kHostConnection, 1);  // the host's query player
  AddRemote(103, kClientA, 1);
  AddRemote(104, kClientA, 0, "Vela");
  AddRemote(105, kClientB, 0, "");
  // answered false means the server sends nothing back, as for the server's own id 0, an unknown
  // id, or a player whose name is empty.
  const struct {
    const char* name;
    NetPacket request;
    NlSocket connection;
    bool answered;
    int32_t integer;  // or the text below
    const char* text;
  } cases[] = {
      {"count: the host's players too, no hidden one", MakePacket(MsgCountPlayers, 0, 103), kClientA,
       true, 3, nullptr},
      {"id at 0", IntegerRequest(MsgPlayerIdAt, 103, 0), kClientA, true, 101, nullptr},
      {"id at 1 skips hidden players", IntegerRequest(MsgPlayerIdAt, 103, 1), kClientA, true, 104,
       nullptr},
      {"id at 2", IntegerRequest(MsgPlayerIdAt, 103, 2), kClientA, true, 105, nullptr},
      {"id at 3: none", IntegerRequest(MsgPlayerIdAt, 103, 3), kClientA, true, 0, nullptr},
      {"id at 50: none", IntegerRequest(MsgPlayerIdAt, 102, 50), kHostConnection, true, 0, nullptr},
      {"id at -5: the first", IntegerRequest(MsgPlayerIdAt, 102, -5), kHostConnection, true, 101,
       nullptr},
      {"name", IntegerRequest(MsgPlayerName, 102, 104), kHostConnection, true, 0, "Vela"},
      {"name of the server", IntegerRequest(MsgPlayerName, 102, 0), kHostConnection, false, 0, nullptr},
      {"name of nobody", IntegerRequest(MsgPlayerName, 102, 999), kHostConnection, false, 0, nullptr},
      {"an empty name", IntegerRequest(MsgPlayerName, 102, 105), kHostConnection, false, 0, nullptr},
      {"hello", MakePacket(MsgHello, 0, 105), kClientB, true, 1, nullptr},
  };
  // Each answer must come back on the request's connection, from kServerId, addressed to the
  // requester and with the request's type; integer answers have a four-byte payload.
  for (const auto& c : cases) {
    const std::vector<Sent> sends = Serve(c.request, c.connection);
    ASSERT_EQ(sends.size(), c.answered ? 1u : 0u) << c.name;
    if (!c.answered) continue;
    const NetPacket& answer = sends[0].packet;
    EXPECT_EQ(sends[0].connection, c.connection) << c.name;
    EXPECT_EQ(answer.type, c.request.type) << c.name;
    EXPECT_EQ(answer.recipient, c.request.sender) << c.name;
    EXPECT_EQ(answer.sender, kServerId) << c.name;
    if (c.text) {
      EXPECT_EQ(PayloadText(answer), c.text) << c.name;
    } else {
      EXPECT_EQ(answer.length, 4) << c.name;
      EXPECT_EQ(PacketInteger(answer), c.integer) << c.name;
    }
  }
}

TEST_F(Server, JoinsHandOutIdsInOrderAndLeavesRemoveThePlayer) {
  // Ids start at 101 and rise with each join; the reply carries the id in recipient and has no
  // payload.
  const std::vector<Sent> first = Serve(JoinPacket("Ash"), kClientA);
  const std::vector<Sent> second = Serve(JoinPacket("", 1), kClientB);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(first[0].connection, kClientA);
  EXPECT_EQ(first[0].packet.type, MsgJoinReply);
  EXPECT_EQ(first[0].packet.recipient, 101);
  EXPECT_EQ(first[0].packet.length, 0);
  EXPECT_EQ(second[0].packet.recipient, 102);
  EXPECT_EQ(session_->remotePlayers.List().first->socket, kClientA);
  EXPECT_STREQ(session_->remotePlayers.List().first->name, "Ash");
  EXPECT_EQ(session_->remotePlayers.List().last->hidden, 1);

  EXPECT_TRUE(Serve(MakePacket(MsgLeave, 0, 101), kClientA).empty());
  EXPECT_EQ(RemoteIds(), std::vector<int32_t>{102});
  // 101 has left, but the next join still gets 103 because nextId only moves forward here.
  EXPECT_EQ(Serve(JoinPacket("Cole"), kClientA)[0].packet.recipient, 103);  // never twice

  // A name without its terminator is cut to 127 characters.
  NetPacket longName = JoinPacket("");
  // Fills kPlayerNameSize bytes from payload offset 10 with 'w', so no terminator remains and the
  // stored name must be cut.
  std::memset(longName.payload + 10, 'w', kPlayerNameSize);
  Serve(longName, kClientA);
  EXPECT_EQ(std::string(session_->remotePlayers.List().last->name), std::string(127, 'w'));
}

TEST_F(Server, JoinsBeyondAConnectionsShareOrTheHostsRoomAreAnsweredWithNoId) {
  // Each join expects exactly one reply and returns the id in its recipient, or 0 when no reply
  // came.
  const auto join = [&](NlSocket connection) {
    const std::vector<Sent> sends = Serve(JoinPacket("p"), connection);
    EXPECT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0].packet.type, MsgJoinReply);
    return sends.empty() ? 0 : sends[0].packet.recipient;
  };
  // kMaxPlayersPerConnection joins fill kClientA's share, so the next join on it is refused and
  // the count does not grow.
  for (int32_t i = 0; i < kMaxPlayersPerConnection; ++i) ASSERT_GT(join(kClientA), 100);
  EXPECT_EQ(join(kClientA), kJoinRefused);
  EXPECT_EQ(session_->remotePlayers.Count(), kMaxPlayersPerConnection);
  // Another connection still joins; a leave makes room on the first.
  const int32_t other = join(kClientB);
  EXPECT_GT(other, 100);
  EXPECT_TRUE(Serve(MakePacket(MsgLeave, 0, 101), kClientA).empty());
  EXPECT_GT(join(kClientA), other);

  // The host's room: connections up to the last player, then none.
  NlSocket connection = 100;
  // Whenever a connection's share is full, moves on to the next connection until the session holds
  // kMaxSessionPlayers; the bound on connection stops a runaway loop.
  while (session_->remotePlayers.Count() < kMaxSessionPlayers) {
    const int32_t id = join(connection);
    if (id == kJoinRefused) ++connection;
    ASSERT_LT(connection, 200);
  }
  // A connection with no players yet is refused too, so this limit is the session's, not the
  // connection's.
  EXPECT_EQ(join(connection + 1), kJoinRefused);
  EXPECT_EQ(session_->remotePlayers.Count(), kMaxSessionPlayers);
  // Lookups still find the first and the last player on their connections.
  const int32_t last = session_->remotePlayers.List().last->id;
  const std::vector<Sent> toLast = Serve(MakePacket(MsgData, last, other, "hi"), kClientB);
  ASSERT_EQ(toLast.size(), 1u);
  EXPECT_EQ(toLast[0].connection, session_->remotePlayers.List().last->socket);
}

TEST_F(Server, AConnectionsQueryPlayerJoinsWhateverItsAddressMayHoldAlsoAfterTheLastOneLeft) {
  // Registering an address for kClientA makes the per-address join limits apply to its joins.
  constexpr uint32_t kAddress = 0x0A000001;
  session_->limits.joinBurst = 1;  // and the clock stands still
  session_->remotePlayers.SetAddress(kClientA, kAddress);
  const auto join = [&](uint8_t hidden) {
    const std::vector<Sent> sends = Serve(JoinPacket("p", hidden), kClientA);
    return sends.size() == 1 ? sends[0].packet.recipient : 0;
  };
  const int32_t query = join(1);
  ASSERT_GT(query, 100);
  ASSERT_GT(join(0), 100);  // the address's one join
  EXPECT_EQ(join(0), kJoinRefused);
  // The first hidden join was allowed, yet a second is refused, so only the connection's first
  // query player is exempt.
  EXPECT_EQ(join(1), kJoinRefused) << "a second hidden player is judged by the limits";
  // Its query player leaves (a program that gave it up): the next one
  // is again the connection's first.
  EXPECT_TRUE(Serve(MakePacket(MsgLeave, 0, query), kClientA).empty());
  EXPECT_GT(join(1), 100);
  EXPECT_EQ(join(1), kJoinRefused);
}

// When nextId runs past INT32_MAX, ids start again from the lowest one no player holds.
TEST_F(Server, OnceTheLastIdWasGivenJoinsTakeTheFirstIdsNoPlayerHas) {
  const auto join = [&] {
    const std::vector<Sent> sends = Serve(JoinPacket("p"), kClientA);
    return sends.empty() ? 0 : sends[0].packet.recipient;
  };
  ASSERT_EQ(join(), 101);
  ASSERT_EQ(join(), 102);
  EXPECT_TRUE(Serve(MakePacket(MsgLeave, 0, 101), kClientA).empty());
  // Forces the counter two below the top, so the next joins hand out INT32_MAX - 1 and INT32_MAX.
  session_->nextId = INT32_MAX - 1;
  EXPECT_EQ(join(), INT32_MAX - 1);
  EXPECT_EQ(join(), INT32_MAX);
  EXPECT_EQ(join(), 101);  // left
  EXPECT_EQ(join(), 103);  // 102 plays on
}

TEST_F(Server, ForgedAndMalformedPacketsAreDroppedWithoutATrace) {
  AddRemote(101, kClientA, 0, "Ash");
  AddRemote(102, kClientB, 0, "Bo");
  NetPacket shortJoin = JoinPacket("Eve");
  shortJoin.length = kPlayerRecordSize - 1;
  NetPacket joinToAPlayer = JoinPacket("Eve");
  joinToAPlayer.recipient = 101;
  NetPacket noIndex = MakePacket(MsgPlayerIdAt, 0, 101);
  // A one-byte payload, fewer than the four bytes an id needs.
  NetPacket noId = MakePacket(MsgPlayerName, 0, 101, "\x66");
  const struct {
    const char* name;
    NetPacket packet;
  } forged[] = {
      {"message as another connection's player", MakePacket(MsgData, 101, 102, "x")},
      {"message as nobody", MakePacket(MsgData, 101, 777, "x")},
      {"message as the server", MakePacket(MsgData, 101, 0, "x")},
      {"broadcast as another connection's player", MakePacket(MsgData, -1, 102, "x")},
      {"leave for another connection's player", MakePacket(MsgLeave, 0, 102)},
      {"leave for a player but not to the server", MakePacket(MsgLeave, 102, 101)},
      {"count as nobody", MakePacket(MsgCountPlayers, 0, 555)},
      {"id at as another's player", IntegerRequest(MsgPlayerIdAt, 102, 0)},
      {"name as the server", IntegerRequest(MsgPlayerName, 0, 101)},
      {"hello as another's player", MakePacket(MsgHello, 0, 102)},
      {"id at without its index", noIndex},
      {"name without a whole id", noId},
      {"join shorter than a player record", shortJoin},
      {"join not to the server", joinToAPlayer},
      {"join reply from a client", MakePacket(MsgJoinReply, 101, 0)},
      {"a server's answer from a client", MakePacket(MsgCountPlayers, 101, 0, "\3\0\0\0")},
      {"type 0", MakePacket(0, 0, 101)},
      {"type 5", MakePacket(5, 0, 101)},
      {"type 100", MakePacket(100, 0, 101)},
      {"type 105", MakePacket(105, 0, 101)},
      {"type 255", MakePacket(255, 0, 101)},
  };
  // From kClientA, whose only player is 101, each packet must be refused by the check and produce
  // no copy at all.
  for (const auto& c : forged) {
    EXPECT_FALSE(AcceptClientPacket(session_->remotePlayers, c.packet, kClientA)) << c.name;
    EXPECT_TRUE(Serve(c.packet, kClientA).empty()) << c.name;
  }
  // No forged join or leave changed the players, and no id was used up.
  EXPECT_EQ(RemoteIds(), (std::vector<int32_t>{101, 102}));
  EXPECT_EQ(session_->nextId, 101);
  // The same kinds of packets from their rightful connection go through.
  EXPECT_TRUE(AcceptClientPacket(session_->remotePlayers, MakePacket(MsgData, 101, 102, "x"), kClientB));
  EXPECT_TRUE(AcceptClientPacket(session_->remotePlayers, MakePacket(MsgLeave, 0, 102), kClientB));
  EXPECT_TRUE(AcceptClientPacket(session_->remotePlayers, JoinPacket("Eve"), kClientA));
}

// Every player on the closed connection goes, the hidden 103 included, and all counts drop to
// match.
TEST_F(Server, AClosedConnectionTakesEveryPlayerOnIt) {
  AddRemote(101, kClientA);
  AddRemote(102, kClientB);
  AddRemote(103, kClientA, 1);
  AddRemote(104, kClientA);
  session_->remotePlayers.RemoveConnection(kClientA);
  EXPECT_EQ(RemoteIds(), std::vector<int32_t>{102});
  EXPECT_EQ(session_->remotePlayers.Count(), 1);
  EXPECT_EQ(session_->remotePlayers.CountOn(kClientA), 0);
  EXPECT_EQ(session_->remotePlayers.VisibleCount(), 1);
}

// Index n counts over visible players only: hidden 103 is skipped, an index past the end gives 0,
// and negative indexes give the first visible player.
TEST(VisiblePlayerIdAt, CountsDownOverVisiblePlayers) {
  PlayerList players;
  for (int32_t id : {101, 103, 104}) {
    auto* player = new NetPlayer;
    player->id = id;
    player->hidden = id == 103 ? 1 : 0;
    AppendNode(players, player);
  }
  const std::pair<int32_t, int32_t> cases[] = {{0, 101}, {1, 104}, {2, 0},
                                               {50, 0},  {-5, 101}, {INT32_MIN, 101}};
  for (const auto& [n, id] : cases) EXPECT_EQ(VisiblePlayerIdAt(players, n), id) << n;
  FreePlayers(players);
  // Once the list is freed and empty, index 0 finds nobody and gives 0.
  EXPECT_EQ(VisiblePlayerIdAt(players, 0), 0);
}

}  // namespace
