#include "net/session_host.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <optional>

#include "net/local_delivery.h"
#include "net/outgoing_packets.h"
#include "net/session_lists.h"

// A client connection as the worker keeps it: what it sent that waits to
// be served, the packet being served (a broadcast's copies may take
// several passes), what waits for its socket, and the senders held back
// for want of room in it.
struct ClientConnection {
  explicit ClientConnection(NlSocket handle) : socket(handle) {}

  NlSocket socket;
  PacketQueue read;        // read, not yet served, in order
  ServerCopies serving;    // copies of the packet being served
  size_t nextCopy = 0;     // the first of them not yet made
  int32_t copiesLeft = 0;  // of the copies this pass makes for it
  OutgoingPackets out;     // copies for this connection
  ConnectionLag lag;       // whether its socket refuses them
  // Senders whose copies wait for room here, first held first: the room
  // its socket frees goes to each in turn, a copy at a time.
  std::deque<NlSocket> held;
  // A peer's address; the host's own connection has none, and none of
  // the limits on peers.
  bool peer = false;
  uint32_t ip = 0;
  // Since when it holds no player.
  std::optional<WaitingSince> emptySince;
  // Part of a message waits: since when none of it came, and what the
  // connection had received then.
  struct Partial {
    WaitingSince since;
    int64_t received = 0;
  };
  std::optional<Partial> partial;
  // The pass that last read it before an admission could refuse one.
  std::optional<uint64_t> readForRoom;
  NlSocket heldFor = kNlInvalid;   // the connection its own next copy waits for
  NlSocket resumedFor = kNlInvalid;  // its held copy, let through now, skips the queue there
  bool letGo = false;  // its players are gone; closed at the end of the pass
};

SessionHost::SessionHost(NetSession& session) : session_(session), group_(nlGroupCreate()) {}

SessionHost::~SessionHost() {
  for (const auto& connection : connections_) {
    FreeQueue(connection->read);
    nlClose(connection->socket);
  }
  if (group_ != kNlInvalid) nlGroupDestroy(group_);
}

bool SessionHost::Pass(WaitingSince now) {
  now_ = now;
  if (!AcceptConnections()) return false;
  ReadClientConnections();
  LetGoOverdue();
  Serve();
  WriteClientConnections();
  CloseLetGo();
  return true;
}

size_t SessionHost::BytesWaiting() const {
  size_t bytes = 0;
  for (const auto& connection : connections_) bytes += connection->out.Bytes();
  return bytes;
}

// Connections a pass accepts at most: the listen queue empties within a
// few passes, however fast peers connect and go.
constexpr int32_t kMaxAcceptsPerPass = 1024;

bool SessionHost::AcceptConnections() {
  for (int32_t accepted = 0; accepted < kMaxAcceptsPerPass; ++accepted) {
    const NlSocket connection = nlAcceptConnection(session_.listenSocket);
    if (connection == kNlInvalid) {
      const int32_t error = nlGetError();
      if (error != kNlSystemError && error != kNlNotListening) return true;  // none waiting
      EndSessionItself();
      return false;
    }
    if (!Admit(connection)) nlClose(connection);
  }
  return true;
}

// Whether a new connection is kept: the own connection always; a peer's
// while the host and the peer's address have room for it.
bool SessionHost::Admit(NlSocket connection) {
  NlAddress peer;
  if (!nlGetRemoteAddr(connection, &peer)) return false;  // gone already
  const bool own = IsOwnConnection(peer);
  if (!own && !HasRoomFor(peer.ip)) return false;
  if (!nlGroupAddSocket(group_, connection)) return false;
  auto client = std::make_unique<ClientConnection>(connection);
  client->peer = !own;
  client->ip = peer.ip;
  client->emptySince = now_;
  if (client->peer) {
    SessionLock hold(session_);
    session_.remotePlayers.SetAddress(connection, peer.ip);
  }
  connections_.push_back(std::move(client));
  return true;
}

// Room for one more connection from the address: the host's and the
// address's connections, and of those the ones waiting (Waiting). What a
// peer did before it connected again counts: before it refuses, the host
// reads the connections that fill it (the address's, or all at its own
// bound), so that a close, or a join, that came before this connection
// frees its room. Each is read so at most once a pass.
bool SessionHost::HasRoomFor(uint32_t ip) {
  const PeerCounts counts = CountPeers(ip);
  if (Fits(counts)) return true;
  const bool hostFull = counts.peers >= kMaxConnections;
  for (const auto& connection : connections_) {
    if (!connection->peer || connection->letGo || connection->readForRoom == now_.pass) continue;
    if (!hostFull && connection->ip != ip) continue;
    connection->readForRoom = now_.pass;
    ReadConnection(*connection);
  }
  return Fits(CountPeers(ip));
}

SessionHost::PeerCounts SessionHost::CountPeers(uint32_t ip) const {
  PeerCounts counts;
  for (const auto& other : connections_) {
    if (!other->peer || other->letGo) continue;
    ++counts.peers;
    if (other->ip != ip) continue;
    ++counts.fromAddress;
    if (Waiting(*other)) ++counts.waiting;
  }
  return counts;
}

bool SessionHost::Fits(const PeerCounts& counts) const {
  const HostLimits& limits = session_.limits;
  return counts.peers < kMaxConnections && counts.fromAddress < limits.connectionsPerAddress &&
         counts.waiting < limits.waitingPerAddress;
}

// A peer's connection that has had its time to join and has not: it has
// held no player for the join grace, and no join of it is under way, read
// and not yet served, or coming in part.
bool SessionHost::Waiting(const ClientConnection& connection) const {
  const bool underWay = connection.partial || HasJoinToServe(connection);
  if (session_.remotePlayers.CountOn(connection.socket) > 0 || underWay) return false;
  return connection.emptySince && Past(*connection.emptySince, session_.timings.joinGraceMs);
}

bool SessionHost::HasJoinToServe(const ClientConnection& connection) {
  for (const PacketNode* node = connection.read.first; node; node = node->next) {
    if (node->type == MsgJoin) return true;
  }
  return false;
}

// Since then limitMs have passed on the pass clock, and a pass at the least.
bool SessionHost::Past(const WaitingSince& since, int32_t limitMs) const {
  return now_.pass > since.pass && now_.at - since.at >= std::chrono::milliseconds(limitMs);
}

// The own connection is the one whose other end is the own socket; it
// connected before the worker began.
bool SessionHost::IsOwnConnection(const NlAddress& peer) {
  if (!ownAddress_.valid) {
    const NlSocket own = session_.ownSocket;
    if (own == kNlInvalid || !nlGetLocalAddr(own, &ownAddress_)) return false;
  }
  return peer.ip == ownAddress_.ip && peer.port == ownAddress_.port;
}

void SessionHost::EndSessionItself() {
  {
    SessionLock hold(session_);
    session_.stopRequested = 1;
  }
  for (std::atomic<NlSocket>* socket : {&session_.listenSocket, &session_.ownSocket}) {
    const NlSocket old = socket->exchange(kNlInvalid);
    if (old != kNlInvalid) nlClose(old);
  }
}

ClientConnection* SessionHost::Find(NlSocket socket) const {
  for (const auto& connection : connections_) {
    if (connection->socket == socket) return connection->letGo ? nullptr : connection.get();
  }
  return nullptr;
}

void SessionHost::ReadClientConnections() {
  const int32_t ready = nlPollGroup(group_, kNlReadStatus, pollSockets_, kMaxConnections, 0);
  for (int32_t i = 0; i < ready; ++i) {
    if (ClientConnection* connection = Find(pollSockets_[i])) ReadConnection(*connection);
  }
}

// The whole packets waiting on a client connection, up to the bound of a
// pass less what still waits to be served; whatever is no packet of ours
// ends the reading there until the next pass.
void SessionHost::ReadConnection(ClientConnection& connection) {
  while (connection.read.count < kMaxReadsPerPass) {
    int32_t error = kNlNoError;
    switch (ReadPacket(connection.socket, &clientPacket_, &error)) {
      case PacketRead::kPacket:
        AppendPacket(connection.read, clientPacket_, connection.socket, session_.passes.load());
        connection.partial.reset();
        break;
      case PacketRead::kFailed:
        if (error == kNlConnectionClosed || error == kNlConnectionBroken) {
          SessionLock hold(session_);
          LetGoHeld(connection);
        }
        return;
      case PacketRead::kNothing:
        if (error == kNlPartialMessage) {
          NotePartial(connection);
        } else {
          connection.partial.reset();
        }
        return;
      default:
        connection.partial.reset();  // a whole message, if not ours
        return;
    }
  }
}

// Part of a message waits: its time runs from the last read that found
// more of it come, so a slow link whose message keeps coming is kept and
// one that stops is let go.
void SessionHost::NotePartial(ClientConnection& connection) {
  const int64_t received = nlGetSocketStat(connection.socket, kNlBytesReceived);
  if (!connection.partial || connection.partial->received != received) {
    connection.partial = ClientConnection::Partial{now_, received};
  }
}

// Lets go the peers' connections that held no player, or part of a
// message that stopped coming, past their limits.
void SessionHost::LetGoOverdue() {
  SessionLock hold(session_);
  for (const auto& connection : connections_) {
    if (connection->peer && !connection->letGo && Overdue(*connection)) LetGoHeld(*connection);
  }
}

// A join read and not yet served is under way: a host its machine held up
// serves it first. Needs the mutex.
bool SessionHost::Overdue(ClientConnection& connection) {
  if (session_.remotePlayers.CountOn(connection.socket) > 0) {
    connection.emptySince.reset();
  } else if (!connection.emptySince) {
    connection.emptySince = now_;
  }
  const bool empty = connection.emptySince && !HasJoinToServe(connection) &&
                     Past(*connection.emptySince, session_.timings.joinLimitMs);
  const bool stopped = connection.partial && Past(connection.partial->since, session_.timings.partialMessageLimitMs);
  return empty || stopped;
}

// The connection's players leave at once, and the senders held for it go
// on; the socket is closed at the end of the pass, as no socket call is
// made under the mutex. Needs the mutex.
void SessionHost::LetGoHeld(ClientConnection& connection) {
  if (connection.letGo) return;
  connection.letGo = true;
  session_.remotePlayers.ForgetAddress(connection.socket);
  FreeQueue(connection.read);
  connection.serving.sends.clear();
  connection.out.Clear();
  connection.lag.Clear();
  for (const NlSocket held : connection.held) {
    if (ClientConnection* sender = Find(held)) sender->heldFor = kNlInvalid;
  }
  connection.held.clear();
  if (ClientConnection* target = Find(connection.heldFor)) {
    std::erase(target->held, connection.socket);
  }
  connection.heldFor = kNlInvalid;
}

// Each connection's packets in the order they were read, each checked
// then rather than when read, so that a join or a leave before it counts;
// up to the copies a pass makes for one connection. The senders held for
// room go first, in turn; then every other.
void SessionHost::Serve() {
  SessionLock hold(session_);
  size_t over = 0;
  for (const auto& connection : connections_) {
    connection->copiesLeft = kMaxCopiesPerPass;
    over += IdleRoom::Over(connection->out.Bytes());
  }
  idleRoom_.Recount(over);
  for (const auto& connection : connections_) {
    if (!connection->letGo) AnswerRequests(*connection);
  }
  for (const auto& connection : connections_) {
    if (!connection->letGo) ServeHeld(*connection);
  }
  for (const auto& connection : connections_) {
    if (!connection->letGo && connection->heldFor == kNlInvalid) ServeConnection(*connection);
  }
  for (const auto& connection : connections_) {
    if (connection->held.empty() && connection->out.Bytes() <= kConnectionBufferBytes / 2) {
      connection->lag.CaughtUp();
    }
  }
}

// A connection's requests are answered ahead of the copies its messages
// still owe, so that a query never waits behind its program's broadcasts;
// a join or a leave before one, which its answer counts, is served first,
// in order. Needs the mutex.
void SessionHost::AnswerRequests(ClientConnection& connection) {
  for (PacketNode* node = connection.read.first; node;) {
    PacketNode* next = node->next;
    if (node->type == MsgJoin || node->type == MsgLeave) return;
    if (node->type != MsgData) {
      if (!AnswerRequest(connection, node->Packet())) return;  // no room: in order, later
      UnlinkNode(connection.read, node);
      FreePacketNode(node);
    }
    node = next;
  }
}

// False when the answer has no room in its connection now.
bool SessionHost::AnswerRequest(ClientConnection& connection, const NetPacket& request) {
  if (!AcceptClientPacket(session_.remotePlayers, request, connection.socket)) return true;  // dropped
  ServerCopies answer;
  ServePacket(session_, request, connection.socket, answer, now_.at);
  for (const ServerSend& send : answer.sends) {
    ClientConnection* target = Find(send.connection);
    if (!target) continue;
    answer.packet.recipient = send.recipient;
    if (!target->held.empty() || !Put(*target, answer.packet)) return false;
  }
  return true;
}

// The senders held for a connection, first held first, each making its
// held copy while the buffer has room; one whose next copy is for this
// connection again waits behind the others.
void SessionHost::ServeHeld(ClientConnection& target) {
  while (!target.held.empty() && !target.letGo) {
    ClientConnection* sender = Find(target.held.front());
    if (sender && (sender->copiesLeft == 0 || !RoomForHeldCopy(*sender, target))) return;
    target.held.pop_front();
    if (!sender) continue;
    sender->heldFor = kNlInvalid;
    sender->resumedFor = target.socket;
    ServeConnection(*sender);
    sender->resumedFor = kNlInvalid;
  }
}

void SessionHost::ServeConnection(ClientConnection& connection) {
  while (connection.copiesLeft > 0 && !connection.letGo) {
    if (connection.nextCopy < connection.serving.sends.size()) {
      if (!MakeCopies(connection)) return;  // held back until its turn comes
      continue;
    }
    PacketNode* node = TakeFirstPacket(connection.read);
    if (!node) return;
    const NetPacket packet = node->Packet();
    FreePacketNode(node);
    connection.serving.sends.clear();
    connection.nextCopy = 0;
    if (AcceptClientPacket(session_.remotePlayers, packet, connection.socket)) {
      ServePacket(session_, packet, connection.socket, connection.serving, now_.at);
    }
  }
}

// False when a copy has to wait for room: the sender's copies wait, in
// order, for its turn in a later pass.
bool SessionHost::MakeCopies(ClientConnection& from) {
  ServerCopies& serving = from.serving;
  while (from.copiesLeft > 0 && from.nextCopy < serving.sends.size() && !from.letGo) {
    const ServerSend& send = serving.sends[from.nextCopy];
    serving.packet.recipient = send.recipient;
    if (!Send(send.connection, serving.packet, from)) return false;
    ++from.nextCopy;
    --from.copiesLeft;
  }
  return true;
}

// A copy for one of this program's own players is queued here rather than
// sent to the own connection; any other waits for its connection's socket.
// A copy is not made (false) while senders held before it wait for that
// connection, or while its buffer has no room: its sender is held. Needs
// the mutex.
bool SessionHost::Send(NlSocket to, const NetPacket& copy, ClientConnection& from) {
  if (copy.type == MsgData && HasLocalPlayer(session_, copy.recipient)) {
    DeliverToLocalPlayer(session_, NewPacketNode(copy, from.socket, session_.passes.load()));
    return true;
  }
  ClientConnection* target = Find(to);
  if (!target) return true;
  if (from.resumedFor == to) {
    from.resumedFor = kNlInvalid;
  } else if (!target->held.empty()) {
    return Hold(from, *target);
  }
  return Put(*target, copy) || Hold(from, *target);
}

// Appends a copy to the connection's buffer; false when it has no room.
bool SessionHost::Put(ClientConnection& target, const NetPacket& copy) {
  const size_t before = target.out.Bytes();
  if (!target.out.Append(copy, BoundOf(target))) return false;
  idleRoom_.Changed(before, target.out.Bytes());
  target.lag.Appended();
  return true;
}

bool SessionHost::Hold(ClientConnection& sender, ClientConnection& target) {
  target.held.push_back(sender.socket);
  sender.heldFor = target.socket;
  target.lag.HeldSender(now_);
  return false;
}

// Each connection takes what its socket takes now; then those that are
// to go go, together, so that the room one let go frees does not keep
// another that took nothing in the same pass.
void SessionHost::WriteClientConnections() {
  std::vector<ClientConnection*> going;
  for (const auto& connection : connections_) {
    if (!connection->letGo && LetsGo(*connection)) going.push_back(connection.get());
  }
  if (going.empty()) return;
  SessionLock hold(session_);
  for (ClientConnection* connection : going) LetGoHeld(*connection);
}

// Offers the connection's buffer to its socket: whether it is to be let
// go, for a failed write, for falling behind, or for taking nothing at its
// last offers while its room is full.
bool SessionHost::LetsGo(ClientConnection& connection) {
  if (!connection.out.Empty()) {
    const OutgoingPackets::Flushed flushed = connection.out.Flush(connection.socket);
    connection.lag.Offered(now_, flushed.taken, connection.out.Bytes());
    if (flushed.broken) return true;
  }
  const bool deaf = connection.lag.TookNothingAtLast(ConnectionLag::kStallOffers) && Full(connection);
  return deaf || connection.lag.Behind(now_, std::chrono::milliseconds(session_.timings.stallLimitMs));
}

// Whether the connection's buffer has no room for a packet of the longest
// kind: its senders wait for it, or the next will. The room is as the
// pass's serving left it, so that the shared room that one let go frees
// keeps none of the others that took nothing.
bool SessionHost::Full(const ClientConnection& connection) const {
  return connection.out.Bytes() + kNetPacketSize > BoundOf(connection);
}

// What may wait for a connection: a peer whose socket takes nothing holds
// nobody back while the idle room lasts.
size_t SessionHost::BoundOf(const ClientConnection& connection) const {
  return idleRoom_.BoundFor(connection.out.Bytes(), connection.lag.TookNothingAtLast(1));
}

// Whether the copy the sender is held with has room in the target now.
bool SessionHost::RoomForHeldCopy(const ClientConnection& sender, const ClientConnection& target) const {
  return target.out.HasRoomFor(sender.serving.packet, BoundOf(target));
}

void SessionHost::CloseLetGo() {
  std::erase_if(connections_, [this](const std::unique_ptr<ClientConnection>& connection) {
    if (!connection->letGo) return false;
    nlGroupDeleteSocket(group_, connection->socket);
    nlClose(connection->socket);
    return true;
  });
}
