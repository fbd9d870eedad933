#include "net/session_thread.h"

#include <sys/prctl.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <vector>

#include "net/connection_lag.h"
#include "net/local_delivery.h"
#include "net/outgoing_packets.h"
#include "net/session_client.h"
#include "net/session_lists.h"
#include "net/session_server.h"

namespace {

// A sender whose next copy waits for room in a connection's buffer, and
// since when.
struct HeldSender {
  NlSocket sender;
  WaitingSince since;
};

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
  ConnectionLag lag;       // how far it is behind them
  // Senders whose copies wait for room here, first held first: the room
  // its socket frees goes to each in turn, a copy at a time.
  std::deque<HeldSender> held;
  NlSocket heldFor = kNlInvalid;  // the connection its own next copy waits for
  // Its held copy, let through now, keeps the pass it began to wait in.
  NlSocket resumedFor = kNlInvalid;
  WaitingSince resumedSince;
  bool letGo = false;      // its players are gone; closed at the end of the pass
};

// What may wait for a connection: a peer whose socket takes nothing holds
// nobody back.
size_t BoundOf(const ClientConnection& connection) {
  return connection.lag.TookNothingAtLast(1) ? kIdleConnectionBufferBytes : kConnectionBufferBytes;
}

// Whether the copy the sender is held with has room in the target now.
bool RoomForHeldCopy(const ClientConnection& sender, const ClientConnection& target) {
  return target.out.HasRoomFor(sender.serving.packet, BoundOf(target));
}

class SessionWorker {
 public:
  explicit SessionWorker(NetSession& session) : session_(session), client_(session) {}
  void Run();

 private:
  bool StopWanted();
  bool AcceptConnection();
  void ReadClientConnections();
  void ReadConnection(ClientConnection& connection);
  ClientConnection* Find(NlSocket socket);
  void LetGoHeld(ClientConnection& connection);
  void Serve();
  void ServeHeld(ClientConnection& target);
  void ServeConnection(ClientConnection& connection);
  bool MakeCopies(ClientConnection& from);
  bool Send(NlSocket to, const NetPacket& copy, ClientConnection& from);
  bool Hold(ClientConnection& sender, ClientConnection& target);
  void WriteClientConnections();
  void CloseLetGo();
  void EndSessionItself();
  void CloseConnections();
  bool WaitsForRoom(const ClientConnection& target);
  WaitingSince Now() const { return {now_, pass_}; }

  NetSession& session_;
  SessionClient client_;
  NlGroup group_ = kNlInvalid;
  NlSocket pollSockets_[kMaxConnections] = {};
  std::vector<std::unique_ptr<ClientConnection>> connections_;
  NetPacket clientPacket_;
  // The pass's one clock: connections whose copies began to wait in one
  // pass reach the stall limit in one pass.
  PassClock::time_point now_ = PassClock::now();
  uint64_t pass_ = 0;
};

void SessionWorker::Run() {
  group_ = nlGroupCreate();
  while (!StopWanted()) {
    client_.SendJoins();
    client_.ReadOwnConnection();
    const bool hosting = session_.listenSocket != kNlInvalid;
    if (hosting) {
      now_ = PassClock::now();
      pass_ = session_.passes.load();
      if (!AcceptConnection()) break;
      ReadClientConnections();
      Serve();
      WriteClientConnections();
      CloseLetGo();
    }
    session_.passes.fetch_add(1);
    SleepMilliseconds(session_.timings.passSleepMs);
  }
  CloseConnections();
  // The last touch of the session: once the flag is clear, the session may
  // be freed.
  SessionLock hold(session_);
  session_.threadRunning = 0;
  session_.stopRequested = 1;
}

bool SessionWorker::StopWanted() {
  SessionLock hold(session_);
  return session_.stopRequested != 0;
}

bool SessionWorker::AcceptConnection() {
  const NlSocket connection = nlAcceptConnection(session_.listenSocket);
  if (connection != kNlInvalid) {
    if (static_cast<int32_t>(connections_.size()) >= kMaxConnections) {
      nlClose(connection);  // no room to poll it
    } else {
      nlGroupAddSocket(group_, connection);
      connections_.push_back(std::make_unique<ClientConnection>(connection));
    }
    return true;
  }
  const int32_t error = nlGetError();
  if (error != kNlSystemError && error != kNlNotListening) return true;  // none waiting
  EndSessionItself();
  return false;
}

void SessionWorker::EndSessionItself() {
  {
    SessionLock hold(session_);
    session_.stopRequested = 1;
  }
  for (std::atomic<NlSocket>* socket : {&session_.listenSocket, &session_.ownSocket}) {
    const NlSocket old = socket->exchange(kNlInvalid);
    if (old != kNlInvalid) nlClose(old);
  }
}

ClientConnection* SessionWorker::Find(NlSocket socket) {
  for (const auto& connection : connections_) {
    if (connection->socket == socket) return connection->letGo ? nullptr : connection.get();
  }
  return nullptr;
}

void SessionWorker::ReadClientConnections() {
  const int32_t ready = nlPollGroup(group_, kNlReadStatus, pollSockets_, kMaxConnections, 0);
  for (int32_t i = 0; i < ready; ++i) {
    if (ClientConnection* connection = Find(pollSockets_[i])) ReadConnection(*connection);
  }
}

// The whole packets waiting on a client connection, up to the bound of a
// pass less what still waits to be served; whatever is no packet of ours
// ends the reading there until the next pass.
void SessionWorker::ReadConnection(ClientConnection& connection) {
  while (connection.read.count < kMaxReadsPerPass) {
    int32_t error = kNlNoError;
    switch (ReadPacket(connection.socket, &clientPacket_, &error)) {
      case PacketRead::kPacket:
        AppendPacket(connection.read, clientPacket_, connection.socket, session_.passes.load());
        break;
      case PacketRead::kFailed:
        if (error == kNlConnectionClosed || error == kNlConnectionBroken) {
          SessionLock hold(session_);
          LetGoHeld(connection);
        }
        return;
      default:
        return;
    }
  }
}

// The connection's players leave at once, and the senders held for it go
// on; the socket is closed at the end of the pass, as no socket call is
// made under the mutex. Needs the mutex.
void SessionWorker::LetGoHeld(ClientConnection& connection) {
  if (connection.letGo) return;
  connection.letGo = true;
  session_.remotePlayers.RemoveConnection(connection.socket);
  FreeQueue(connection.read);
  connection.serving.sends.clear();
  connection.out.Clear();
  connection.lag.Clear();
  for (const HeldSender& held : connection.held) {
    if (ClientConnection* sender = Find(held.sender)) sender->heldFor = kNlInvalid;
  }
  connection.held.clear();
  if (ClientConnection* target = Find(connection.heldFor)) {
    std::erase_if(target->held, [&](const HeldSender& held) { return held.sender == connection.socket; });
  }
  connection.heldFor = kNlInvalid;
}

// Each connection's packets in the order they were read, each checked
// then rather than when read, so that a join or a leave before it counts;
// up to the copies a pass makes for one connection. The senders held for
// room go first, in turn; then every other.
void SessionWorker::Serve() {
  SessionLock hold(session_);
  for (const auto& connection : connections_) connection->copiesLeft = kMaxCopiesPerPass;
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

// The senders held for a connection, first held first, each making its
// held copy while the buffer has room; one whose next copy is for this
// connection again waits behind the others.
void SessionWorker::ServeHeld(ClientConnection& target) {
  while (!target.held.empty() && !target.letGo) {
    const HeldSender first = target.held.front();
    ClientConnection* sender = Find(first.sender);
    if (sender && (sender->copiesLeft == 0 || !RoomForHeldCopy(*sender, target))) return;
    target.held.pop_front();
    if (!sender) continue;
    sender->heldFor = kNlInvalid;
    sender->resumedFor = target.socket;
    sender->resumedSince = first.since;
    ServeConnection(*sender);
    sender->resumedFor = kNlInvalid;
  }
}

void SessionWorker::ServeConnection(ClientConnection& connection) {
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
      ServePacket(session_, packet, connection.socket, connection.serving);
    }
  }
}

// False when a copy has to wait for room: the sender's copies wait, in
// order, for its turn in a later pass.
bool SessionWorker::MakeCopies(ClientConnection& from) {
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
// connection, or while its buffer has no room: its sender is held, and the
// connection is behind until it holds nobody. Needs the mutex.
bool SessionWorker::Send(NlSocket to, const NetPacket& copy, ClientConnection& from) {
  if (copy.type == MsgData && HasLocalPlayer(session_, copy.recipient)) {
    DeliverToLocalPlayer(session_, NewPacketNode(copy, from.socket, session_.passes.load()));
    return true;
  }
  ClientConnection* target = Find(to);
  if (!target) return true;
  WaitingSince since = Now();
  if (from.resumedFor == to) {
    since = from.resumedSince;
    from.resumedFor = kNlInvalid;
  } else if (!target->held.empty()) {
    return Hold(from, *target);
  }
  if (target->out.Append(copy, BoundOf(*target))) {
    target->lag.Appended(since);
    return true;
  }
  return Hold(from, *target);
}

bool SessionWorker::Hold(ClientConnection& sender, ClientConnection& target) {
  target.held.push_back({sender.socket, Now()});
  sender.heldFor = target.socket;
  target.lag.HeldSender(Now());
  return false;
}

// Each connection takes what its socket takes now. One is let go when it
// falls behind (ConnectionLag), when a write fails, or when a sender waits
// for room in it while its socket took nothing in its last offers: even
// the room of a peer that takes nothing is full, and it is not waited
// for. All are timed on the pass's clock, so none waits for another.
void SessionWorker::WriteClientConnections() {
  const auto limit = std::chrono::milliseconds(session_.timings.stallLimitMs);
  for (const auto& connection : connections_) {
    if (connection->letGo) continue;
    bool broken = false;
    if (!connection->out.Empty()) {
      const OutgoingPackets::Flushed flushed = connection->out.Flush(connection->socket);
      connection->lag.Offered(flushed.taken, connection->out.Bytes());
      broken = flushed.broken;
    }
    const bool deaf = connection->lag.TookNothingAtLast(ConnectionLag::kStallOffers) &&
                      WaitsForRoom(*connection);
    if (broken || deaf || connection->lag.Behind(Now(), limit)) {
      SessionLock hold(session_);
      LetGoHeld(*connection);
    }
  }
}

// Whether the first sender held for the connection has no room in it.
bool SessionWorker::WaitsForRoom(const ClientConnection& target) {
  if (target.held.empty()) return false;
  const ClientConnection* sender = Find(target.held.front().sender);
  return sender && !RoomForHeldCopy(*sender, target);
}

void SessionWorker::CloseLetGo() {
  std::erase_if(connections_, [this](const std::unique_ptr<ClientConnection>& connection) {
    if (!connection->letGo) return false;
    nlGroupDeleteSocket(group_, connection->socket);
    nlClose(connection->socket);
    return true;
  });
}

void SessionWorker::CloseConnections() {
  for (const auto& connection : connections_) {
    FreeQueue(connection->read);
    nlClose(connection->socket);
  }
  connections_.clear();
  if (group_ != kNlInvalid) nlGroupDestroy(group_);
  group_ = kNlInvalid;
}

}  // namespace

void* SessionThread(void* data) {
  prctl(PR_SET_NAME, "quorral-net");  // so that tools can tell the worker
  SessionWorker worker(*static_cast<NetSession*>(data));
  worker.Run();
  return nullptr;
}
