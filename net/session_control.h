#pragma once
// What the network commands do with the session, apart from turning BASIC
// values into arguments: host, join, players, messages and the restart of
// the network. The host and join calls here do not restart the network,
// so a test can run several sessions in one process.

#include <cstdint>
#include <string>

#include "net/net_session.h"

inline constexpr uint16_t kDefaultPort = 26000;
// A send that found the own connection busy tries again after this long.
inline constexpr int32_t kBusyRetryMs = 1;

// StopSession, ResetSession, and the socket layer shut down and started
// again for sessions.
void RestartNetwork(NetSession& session);

// Listens on port (0: a port the system picks), connects the own socket to
// it and starts the worker. False at the first failing step.
bool HostSession(NetSession& session, uint16_t port);
// Connects to the server (an empty name: this machine) and starts the
// worker, then asks the server for its hello; without an answer the
// session is stopped and the answer is false.
bool JoinSession(NetSession& session, const char* serverName, uint16_t port);
// The port a hosted session listens on, 0 when none.
uint16_t HostedPort(const NetSession& session);

// Starts SessionThread; false (and no worker) when it cannot.
bool StartWorker(NetSession& session);

// Adds a local player and waits for the worker to join it: its id, or -1
// after the waits (the player is then given up).
int32_t AddLocalPlayer(NetSession& session, const char* name, uint8_t hidden = 0);

// A MsgLeave from the player, on the own connection; never waits: what
// the connection's backlog has no room for is not sent.
PacketWrite SendLeave(NetSession& session, int32_t playerId);
// Writes a packet on the own connection once, never waiting, and keeps
// since when the connection has refused every write (ownRefusingSince).
PacketWrite WriteOwnConnection(NetSession& session, const NetPacket& packet);
// Writes a packet on the own connection, waiting while the connection is
// busy as long as the host takes data: false when the connection is gone
// or broken, or has refused every write for the stall limit, counted
// across calls and the worker's writes on the session's send clock
// (nothing is sent; no wait then until a write is taken again).
bool WriteWhileTaken(NetSession& session, const NetPacket& packet);
// A MsgData; recipient 0 means every player. False when the text is over
// kNetMaxText characters, or WriteWhileTaken did not send it.
bool SendTextMessage(NetSession& session, int32_t sender, int32_t recipient, const char* text);
// The oldest message of the first local player with that id, taken out of
// its queue; false when there is none.
bool TakeMessage(NetSession& session, int32_t playerId, NetPacket* message);

// This machine's addresses as text, "|" between them (at most about 4 KB).
// Restarts the network.
std::string LocalAddressesText(NetSession& session);
