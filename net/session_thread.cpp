#include "net/session_thread.h"

#include <sys/prctl.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <vector>

#include "net/local_delivery.h"
#include "net/outgoing_packets.h"
#include "net/session_client.h"
#include "net/session_lists.h"
#include "net/session_server.h"

namespace {

using Clock = std::chrono::steady_clock;

// Writes a connection's oldest waiting packet must have been offered
// before the stall limit lets it go: a pass the machine held up long is
// one offer.
constexpr int32_t kStallOffers = 3;

// When a packet began to wait for its connection's socket: on the pass's
// clock and in passes, so that how far a peer is behind is measured by
// both.
struct WaitingSince {
  Clock::time_point at;
  uint64_t pass;
};

// A client connection as the worker keeps it: what it sent that waits to
// be served, the packet being served (a broadcast's copies may take
// several passes), and what waits for its socket.
struct ClientConnection {
  explicit ClientConnection(NlSocket handle) : socket(handle) {}

  NlSocket socket;
  PacketQueue read;        // read, not yet served, in order
  ServerCopies serving;    // copies of the packet being served
  size_t nextCopy = 0;     // the first of them not yet made
  OutgoingPackets out;     // copies for this connection
  std::deque<WaitingSince> waiting;  // one for each packet in out, oldest first
  bool letGo = false;      // its players are gone; closed at the end of the pass
};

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
  void ServeConnection(ClientConnection& connection);
  bool MakeCopies(ClientConnection& from, int32_t& budget);
  bool Send(NlSocket to, const NetPacket& copy, NlSocket from);
  void WriteClientConnections();
  void CloseLetGo();
  void EndSessionItself();
  void CloseConnections();

  NetSession& session_;
  SessionClient client_;
  NlGroup group_ = kNlInvalid;
  NlSocket pollSockets_[kMaxConnections] = {};
  std::vector<std::unique_ptr<ClientConnection>> connections_;
  NetPacket clientPacket_;
  // The pass's one clock: connections whose copies began to wait in one
  // pass reach the stall limit in one pass.
  Clock::time_point now_ = Clock::now();
  uint64_t pass_ = 0;
};

void SessionWorker::Run() {
  group_ = nlGroupCreate();
  while (!StopWanted()) {
    client_.SendJoins();
    client_.ReadOwnConnection();
    const bool hosting = session_.listenSocket != kNlInvalid;
    if (hosting) {
      now_ = Clock::now();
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

// The connection's players leave at once; the socket is closed at the end
// of the pass, as no socket call is made under the mutex. Needs the mutex.
void SessionWorker::LetGoHeld(ClientConnection& connection) {
  if (connection.letGo) return;
  connection.letGo = true;
  session_.remotePlayers.RemoveConnection(connection.socket);
  FreeQueue(connection.read);
  connection.serving.sends.clear();
  connection.out.Clear();
  connection.waiting.clear();
}

// Each connection's packets in the order they were read, each checked
// then rather than when read, so that a join or a leave before it counts;
// up to the copies a pass makes for one connection.
void SessionWorker::Serve() {
  SessionLock hold(session_);
  for (const auto& connection : connections_) {
    if (!connection->letGo) ServeConnection(*connection);
  }
}

void SessionWorker::ServeConnection(ClientConnection& connection) {
  int32_t budget = kMaxCopiesPerPass;
  while (budget > 0 && !connection.letGo) {
    if (connection.nextCopy < connection.serving.sends.size()) {
      if (!MakeCopies(connection, budget)) return;  // held back until there is room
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

// False when a copy found its connection's buffer full: the sender's
// copies wait, in order, for a later pass.
bool SessionWorker::MakeCopies(ClientConnection& from, int32_t& budget) {
  ServerCopies& serving = from.serving;
  while (budget > 0 && from.nextCopy < serving.sends.size() && !from.letGo) {
    const ServerSend& send = serving.sends[from.nextCopy];
    serving.packet.recipient = send.recipient;
    if (!Send(send.connection, serving.packet, from.socket)) return false;
    ++from.nextCopy;
    --budget;
  }
  return true;
}

// A copy for one of this program's own players is queued here rather than
// sent to the own connection; any other waits for its connection's socket.
// A copy its buffer has no room for is not made (false): its sender waits
// while the connection takes what it holds, or until the connection falls
// behind by the stall limit and is let go. Needs the mutex.
bool SessionWorker::Send(NlSocket to, const NetPacket& copy, NlSocket from) {
  if (copy.type == MsgData && HasLocalPlayer(session_, copy.recipient)) {
    DeliverToLocalPlayer(session_, NewPacketNode(copy, from, session_.passes.load()));
    return true;
  }
  ClientConnection* target = Find(to);
  if (!target) return true;
  if (!target->out.Append(copy, kConnectionBufferBytes)) return false;
  target->waiting.push_back({now_, pass_});
  return true;
}

// Each connection takes what its socket takes now. One is let go when it
// falls behind: a packet has waited for it the stall limit, its socket
// offered it pass after pass, whether it took nothing meanwhile or too
// little. All are timed on the pass's clock, so none waits for another.
void SessionWorker::WriteClientConnections() {
  const auto limit = std::chrono::milliseconds(session_.timings.stallLimitMs);
  for (const auto& connection : connections_) {
    if (connection->letGo || connection->out.Empty()) continue;
    const OutgoingPackets::Flushed flushed = connection->out.Flush(connection->socket);
    std::deque<WaitingSince>& waiting = connection->waiting;
    waiting.erase(waiting.begin(), waiting.begin() + std::min<size_t>(flushed.taken, waiting.size()));
    if (connection->out.Empty()) waiting.clear();
    const bool behind = !waiting.empty() && now_ - waiting.front().at >= limit &&
                        pass_ - waiting.front().pass + 1 >= kStallOffers;
    if (flushed.broken || behind) {
      SessionLock hold(session_);
      LetGoHeld(*connection);
    }
  }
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
