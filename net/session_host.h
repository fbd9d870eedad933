#pragma once
// SessionHost: the hosting side of the session worker, one pass at a
// time. A pass accepts a client connection, reads what the connections
// sent, serves it (a bounded share of copies for each connection, the
// senders held for a full buffer first, in turn), and writes to each
// connection what its socket takes then; it waits for no peer. A
// connection is let go when its socket refuses what it is offered for the
// stall limit (ConnectionLag), when a write fails, or when it took nothing
// at its last offers while its room is full: even the room of a peer that
// takes nothing (IdleRoom) is used up, and it is not waited for.
//
// Every connection waiting is accepted when a pass begins; one past the
// host's connections, or past what its peer's address may hold
// (HostLimits), is closed at once. Only a connection that has had its
// time to join and has not counts as waiting; one whose peer closed it
// counts for nothing. A peer's connection that holds no player, or part
// of a message that stopped coming, for the limits of NetTimings is let
// go: no peer keeps the others out by holding connections.

#include <cstddef>
#include <memory>
#include <vector>

#include "net/connection_lag.h"
#include "net/idle_room.h"
#include "net/net_session.h"
#include "net/session_server.h"

struct ClientConnection;

class SessionHost {
 public:
  explicit SessionHost(NetSession& session);
  ~SessionHost();  // closes every client connection
  SessionHost(const SessionHost&) = delete;
  SessionHost& operator=(const SessionHost&) = delete;

  // One pass, timed at now (the pass's one clock, so that connections
  // whose copies began to wait in one pass reach the stall limit in one
  // pass). False when the listener failed: the session then ended itself.
  bool Pass(WaitingSince now);

  // The bytes waiting in the connections' buffers, together.
  size_t BytesWaiting() const;

 private:
  bool AcceptConnections();
  bool Admit(NlSocket connection);
  bool HasRoomFor(uint32_t ip);
  struct PeerCounts {
    int32_t peers = 1;  // the own connection is one of the host's, there or not
    int32_t fromAddress = 0;
    int32_t waiting = 0;
  };
  PeerCounts CountPeers(uint32_t ip) const;
  bool Fits(const PeerCounts& counts) const;
  bool Waiting(const ClientConnection& connection) const;
  static bool HasJoinToServe(const ClientConnection& connection);
  bool Past(const WaitingSince& since, int32_t limitMs) const;
  bool IsOwnConnection(const NlAddress& peer);
  void LetGoOverdue();
  bool Overdue(ClientConnection& connection);
  void EndSessionItself();
  void ReadClientConnections();
  void ReadConnection(ClientConnection& connection);
  void NotePartial(ClientConnection& connection);
  ClientConnection* Find(NlSocket socket) const;
  void LetGoHeld(ClientConnection& connection);
  void Serve();
  void AnswerRequests(ClientConnection& connection);
  bool AnswerRequest(ClientConnection& connection, const NetPacket& request);
  void ServeHeld(ClientConnection& target);
  void ServeConnection(ClientConnection& connection);
  bool MakeCopies(ClientConnection& from);
  bool Send(NlSocket to, const NetPacket& copy, ClientConnection& from);
  bool Hold(ClientConnection& sender, ClientConnection& target);
  bool Put(ClientConnection& target, const NetPacket& copy);
  void WriteClientConnections();
  bool LetsGo(ClientConnection& connection);
  bool Full(const ClientConnection& connection) const;
  size_t BoundOf(const ClientConnection& connection) const;
  bool RoomForHeldCopy(const ClientConnection& sender, const ClientConnection& target) const;
  void CloseLetGo();

  NetSession& session_;
  NlGroup group_ = kNlInvalid;
  NlSocket pollSockets_[kMaxConnections] = {};
  NlAddress ownAddress_;  // the own connection's end, once known
  std::vector<std::unique_ptr<ClientConnection>> connections_;
  NetPacket clientPacket_;
  IdleRoom idleRoom_;
  WaitingSince now_;
};
