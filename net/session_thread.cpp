#include "net/session_thread.h"

#include <sys/prctl.h>

#include <algorithm>
#include <vector>

#include "net/local_delivery.h"
#include "net/session_client.h"
#include "net/session_lists.h"
#include "net/session_server.h"

namespace {

class SessionWorker {
 public:
  explicit SessionWorker(NetSession& session) : session_(session), client_(session) {}
  void Run();

 private:
  bool StopWanted();
  bool AcceptConnection();
  void ReadClientConnections();
  void ReadConnection(NlSocket connection);
  void DropConnection(NlSocket connection);
  bool IsOpenConnection(NlSocket connection) const;
  void Append(const NetPacket& packet, NlSocket connection);
  void Serve();
  void SendAll(NlSocket from);
  bool DeliverHere(const NetPacket& copy, NlSocket from);
  void FreeIncoming();
  void EndSessionItself();
  void CloseConnections();

  NetSession& session_;
  SessionClient client_;
  NlGroup group_ = kNlInvalid;
  NlSocket pollSockets_[kMaxConnections] = {};
  std::vector<NlSocket> connections_;
  NetPacket clientPacket_;
  std::vector<ServerSend> sends_;
};

void SessionWorker::Run() {
  group_ = nlGroupCreate();
  while (!StopWanted()) {
    client_.SendJoins();
    client_.ReadOwnConnection();
    const bool hosting = session_.listenSocket != kNlInvalid;
    if (hosting) {
      if (!AcceptConnection()) break;
      ReadClientConnections();
      Serve();
    }
    FreeIncoming();
    session_.passes.fetch_add(1);
    SleepMilliseconds(session_.timings.passSleepMs);
  }
  FreeIncoming();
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
      connections_.push_back(connection);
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

void SessionWorker::ReadClientConnections() {
  const int32_t ready = nlPollGroup(group_, kNlReadStatus, pollSockets_, kMaxConnections, 0);
  for (int32_t i = 0; i < ready; ++i) ReadConnection(pollSockets_[i]);
}

// The whole packets waiting on a client connection, up to the bound of a
// pass; whatever is no packet of ours ends the reading there until the
// next pass.
void SessionWorker::ReadConnection(NlSocket connection) {
  for (int32_t count = 0; count < kMaxReadsPerPass; ++count) {
    int32_t error = kNlNoError;
    switch (ReadPacket(connection, &clientPacket_, &error)) {
      case PacketRead::kPacket:
        Append(clientPacket_, connection);
        break;
      case PacketRead::kFailed:
        if (error == kNlConnectionClosed || error == kNlConnectionBroken) DropConnection(connection);
        return;
      default:
        return;
    }
  }
}

void SessionWorker::DropConnection(NlSocket connection) {
  const auto found = std::find(connections_.begin(), connections_.end(), connection);
  if (found == connections_.end()) return;
  connections_.erase(found);
  nlGroupDeleteSocket(group_, connection);
  nlClose(connection);
  SessionLock hold(session_);
  session_.remotePlayers.RemoveConnection(connection);
}

bool SessionWorker::IsOpenConnection(NlSocket connection) const {
  return std::find(connections_.begin(), connections_.end(), connection) != connections_.end();
}

void SessionWorker::Append(const NetPacket& packet, NlSocket connection) {
  SessionLock hold(session_);
  AppendPacket(session_.incoming, packet, connection, session_.passes.load());
}

// Packets in the order they were read, each checked then rather than when
// read, so that a join or a leave read before it in the pass counts.
void SessionWorker::Serve() {
  SessionLock hold(session_);
  while (PacketNode* node = TakeFirstPacket(session_.incoming)) {
    const NlSocket from = node->connection;
    const NetPacket packet = node->Packet();
    sends_.clear();
    if (IsOpenConnection(from) && AcceptClientPacket(session_.remotePlayers, packet, from)) {
      ServePacket(session_, packet, from, sends_);
    }
    FreePacketNode(node);
    hold.Release();
    SendAll(from);
    hold.Take();
  }
}

void SessionWorker::SendAll(NlSocket from) {
  for (const ServerSend& send : sends_) {
    if (DeliverHere(send.packet, from)) continue;
    // A client that does not take its messages is not waited for again.
    if (!IsOpenConnection(send.connection)) continue;
    if (!SendPacket(send.connection, send.packet, session_.timings.sendBusyWaitMs)) {
      DropConnection(send.connection);
    }
  }
}

// A routed message, or a broadcast's copy, for one of this program's
// own players is queued here rather than sent to the own connection.
bool SessionWorker::DeliverHere(const NetPacket& copy, NlSocket from) {
  if (copy.type != MsgData) return false;
  SessionLock hold(session_);
  if (!HasLocalPlayer(session_, copy.recipient)) return false;
  DeliverToLocalPlayer(session_, NewPacketNode(copy, from, session_.passes.load()));
  return true;
}

void SessionWorker::FreeIncoming() {
  SessionLock hold(session_);
  FreeQueue(session_.incoming);
}

void SessionWorker::CloseConnections() {
  for (NlSocket connection : connections_) nlClose(connection);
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
