#pragma once
// The server of a hosted session, as plain functions of the session's
// lists: which packets from client connections it takes, and what it does
// and sends for each. The worker reads and writes the sockets.

#include <cstddef>
#include <vector>

#include "net/net_session.h"

// The host serves at most this many client connections.
inline constexpr int32_t kMaxConnections = 100;
// Players one connection may join, and players a host holds; a join
// beyond either is answered with no id (a MsgJoinReply to -1). A
// connection's first hidden player (its program's query player) needs
// room on its connection alone, so that every program that connects can
// ask about the session, however full it is.
inline constexpr int32_t kMaxPlayersPerConnection = 256;
inline constexpr int32_t kMaxSessionPlayers = 4096;
inline constexpr int32_t kJoinRefused = -1;
// What one peer address may hold is the session's HostLimits.

// Packets a pass of the worker reads from one client connection at most:
// a busy connection is not held to one packet a pass, and leaves the
// others their turn. It reads no more while that many of its packets
// wait to be served.
inline constexpr int32_t kMaxReadsPerPass = 64;
// Copies a pass makes of one connection's packets at most (each copy of a
// broadcast, a routed message, an answer or a join reply is one): a
// sender's broadcasts cost it passes, not the session. The rest is made
// in the next passes, in order.
inline constexpr int32_t kMaxCopiesPerPass = 256;
// Wire bytes that may wait for one client connection while its socket
// takes data; a copy past them waits, with its sender, for a later pass.
inline constexpr size_t kConnectionBufferBytes = 512 * 1024;
// The same while its socket took nothing at its last offer: a peer that
// stopped, or a reader the machine starves, holds nobody back, and one
// that stops while it is sent up to 4 MB a second reaches the stall
// limit first. What such connections hold past kConnectionBufferBytes
// comes out of one room for the whole host (IdleRoom), so that a few of
// them get all of it and a crowd that stops at once costs the host a
// buffer each and that room.
inline constexpr size_t kIdleConnectionBufferBytes = 2 * 1024 * 1024;
inline constexpr size_t kIdleRoomBytes = 8 * 1024 * 1024;

// What the server sends for one packet it served: copies of one packet,
// each to a connection and with a recipient of its own.
struct ServerSend {
  NlSocket connection;
  int32_t recipient;
};
struct ServerCopies {
  NetPacket packet;
  std::vector<ServerSend> sends;
};

// Whether a packet read from a client connection is one the server takes:
// a MsgJoin to the server with a whole PlayerRecord; a MsgData, a MsgLeave
// or a request (101 to 104, with its integer where it needs one) whose
// sender is a remote player that joined on that very connection. Anything
// else (a forged sender, replies, unknown types) is dropped.
bool AcceptClientPacket(const RemotePlayers& remotePlayers, const NetPacket& packet,
                        NlSocket connection);

// Serves one packet that AcceptClientPacket took, at now on the worker's
// pass clock: joins (while the connection, its address and the host have
// room), leaves, routes messages and answers requests; out receives what
// to send (no sends: nothing).
void ServePacket(NetSession& session, const NetPacket& packet, NlSocket connection,
                 ServerCopies& out, PassClock::time_point now = {});

// The id of the n-th visible remote player (a negative n: the first), 0
// when there is none.
int32_t VisiblePlayerIdAt(const PlayerList& remotePlayers, int32_t n);
