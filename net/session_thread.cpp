#include "net/session_thread.h"

#include <sys/prctl.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "net/session_lists.h"
#include "net/session_server.h"

namespace {

class SessionWorker {
 public:
  explicit SessionWorker(NetSession& session) : session_(session) {}
  void Run();

 private:
  bool StopWanted();
  void JoinNewPlayers();
  void ReadOwnConnection();
  bool AcceptConnection();
  void ReadClientConnections();
  void DropConnection(NlSocket connection);
  bool IsOpenConnection(NlSocket connection) const;
  void Append(const NetPacket& packet, NlSocket connection);
  void DeliverToLocalPlayers();
  void Serve();
  void SendAll();
  void TakeReplies();
  void FreeIncoming();
  void EndSessionItself();
  void CloseConnections();

  NetSession& session_;
  NlGroup group_ = kNlInvalid;
  NlSocket pollSockets_[kMaxConnections] = {};
  std::vector<NlSocket> connections_;
  NetPacket workPacket_;
  NetPacket clientPacket_;
  std::vector<ServerSend> sends_;
};

void SessionWorker::Run() {
  group_ = nlGroupCreate();
  while (!StopWanted()) {
    JoinNewPlayers();
    ReadOwnConnection();
    const bool hosting = session_.listenSocket != kNlInvalid;
    if (hosting) {
      if (!AcceptConnection()) break;
      ReadClientConnections();
    }
    DeliverToLocalPlayers();
    if (hosting) Serve();
    TakeReplies();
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

void SessionWorker::JoinNewPlayers() {
  SessionLock hold(session_);
  for (NetPlayer* player = session_.localPlayers.first; player;) {
    NetPlayer* next = player->next;
    if (player->id == -2) RemovePlayer(session_.localPlayers, player);
    player = next;
  }
  // Players stay linked while the mutex is let go: only this thread
  // unlinks them. Each is marked sent before the send, so a give-up made
  // meanwhile stays.
  for (NetPlayer* player = session_.localPlayers.first; player; player = player->next) {
    if (player->id != -1) continue;
    PlayerRecord record;
    record.hidden = player->hidden;
    std::copy(std::begin(player->name), std::end(player->name), record.name);
    workPacket_ = NetPacket{};
    workPacket_.type = MsgJoin;
    workPacket_.length = kPlayerRecordSize;
    workPacket_.recipient = kServerId;
    EncodePlayerRecord(record, workPacket_.payload);
    player->id = -3;
    hold.Release();
    SendPacket(session_.ownSocket, workPacket_, session_.timings.sendBusyWaitMs);
    hold.Take();
  }
}

void SessionWorker::ReadOwnConnection() {
  const NlSocket own = session_.ownSocket;
  if (own == kNlInvalid) return;
  while (ReadPacket(own, &workPacket_, nullptr) == PacketRead::kPacket) Append(workPacket_, own);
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
  for (int32_t i = 0; i < ready; ++i) {
    const NlSocket connection = pollSockets_[i];
    int32_t error = kNlNoError;
    switch (ReadPacket(connection, &clientPacket_, &error)) {
      case PacketRead::kPacket:
        if (AcceptClientPacket(session_.remotePlayers, clientPacket_, connection)) {
          Append(clientPacket_, connection);
        }
        break;
      case PacketRead::kFailed:
        if (error == kNlConnectionClosed || error == kNlConnectionBroken) DropConnection(connection);
        break;
      default:
        break;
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
  RemoveConnectionPlayers(session_, connection);
}

bool SessionWorker::IsOpenConnection(NlSocket connection) const {
  return std::find(connections_.begin(), connections_.end(), connection) != connections_.end();
}

void SessionWorker::Append(const NetPacket& packet, NlSocket connection) {
  SessionLock hold(session_);
  AppendPacket(session_.incoming, packet, connection, session_.passes.load());
}

void SessionWorker::DeliverToLocalPlayers() {
  SessionLock hold(session_);
  for (PacketNode* node = session_.incoming.first; node;) {
    PacketNode* next = node->next;
    const NetPacket& packet = node->packet;
    // A broadcast reaches this program's players through the server, each
    // copy addressed; -1 here would only match players not yet joined.
    if (packet.type == MsgData && packet.recipient != kEveryPlayer) {
      NetPlayer* player = FindPlayer(session_.localPlayers, packet.recipient);
      if (player) {
        UnlinkNode(session_.incoming, node);
        AppendNode(player->queue, node);
      }
    }
    node = next;
  }
}

void SessionWorker::Serve() {
  const NlSocket own = session_.ownSocket;
  SessionLock hold(session_);
  for (PacketNode* node = session_.incoming.first; node;) {
    PacketNode* next = node->next;
    if (node->connection == own) {  // the server's answers to this program
      node = next;
      continue;
    }
    sends_.clear();
    if (IsOpenConnection(node->connection)) {
      ServePacket(session_, node->packet, node->connection, sends_);
    }
    UnlinkNode(session_.incoming, node);
    delete node;
    hold.Release();
    SendAll();
    hold.Take();
    node = next;
  }
}

void SessionWorker::SendAll() {
  for (const ServerSend& send : sends_) {
    // A client that does not take its messages is not waited for again.
    if (!IsOpenConnection(send.connection)) continue;
    if (!SendPacket(send.connection, send.packet, session_.timings.sendBusyWaitMs)) {
      DropConnection(send.connection);
    }
  }
}

void SessionWorker::TakeReplies() {
  const NlSocket own = session_.ownSocket;
  SessionLock hold(session_);
  for (PacketNode* node = session_.incoming.first; node;) {
    PacketNode* next = node->next;
    const NetPacket& packet = node->packet;
    if (node->connection == own && packet.sender == kServerId) {
      if (packet.type == MsgJoinReply) {
        NetPlayer* waiting = FindPlayer(session_.localPlayers, -3);
        if (waiting && packet.recipient > 0) waiting->id = packet.recipient;
        UnlinkNode(session_.incoming, node);
        delete node;
      } else if (packet.type >= kFirstRequestType) {
        UnlinkNode(session_.incoming, node);
        AppendNode(session_.replies, node);
      }
    }
    node = next;
  }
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
