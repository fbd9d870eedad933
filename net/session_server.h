#pragma once
// The server of a hosted session, as plain functions of the session's
// lists: which packets from client connections it takes, and what it does
// and sends for each. The worker reads and writes the sockets.

#include <vector>

#include "net/net_session.h"

// The host serves at most this many client connections.
inline constexpr int32_t kMaxConnections = 100;
// Players one connection may join, and players a host holds; a join
// beyond either is answered with no id (a MsgJoinReply to -1).
inline constexpr int32_t kMaxPlayersPerConnection = 256;
inline constexpr int32_t kMaxSessionPlayers = 4096;
inline constexpr int32_t kJoinRefused = -1;
// Packets a pass of the worker reads from one client connection at most:
// a busy connection is not held to one packet a pass, and leaves the
// others their turn.
inline constexpr int32_t kMaxReadsPerPass = 64;

struct ServerSend {
  NlSocket connection;
  NetPacket packet;
};

// Whether a packet read from a client connection is one the server takes:
// a MsgJoin to the server with a whole PlayerRecord; a MsgData, a MsgLeave
// or a request (101 to 104, with its integer where it needs one) whose
// sender is a remote player that joined on that very connection. Anything
// else (a forged sender, replies, unknown types) is dropped.
bool AcceptClientPacket(const RemotePlayers& remotePlayers, const NetPacket& packet,
                        NlSocket connection);

// Serves one packet that AcceptClientPacket took: joins (while the
// connection and the host have room), leaves, routes messages and answers
// requests, appending what to send to sends.
void ServePacket(NetSession& session, const NetPacket& packet, NlSocket connection,
                 std::vector<ServerSend>& sends);

// The id of the n-th visible remote player (a negative n: the first), 0
// when there is none.
int32_t VisiblePlayerIdAt(const PlayerList& remotePlayers, int32_t n);
