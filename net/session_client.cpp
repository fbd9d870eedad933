#include "net/session_client.h"

#include <algorithm>
#include <iterator>

#include "net/local_delivery.h"
#include "net/session_control.h"
#include "net/session_lists.h"

namespace {

NetPlayer* PlayerWithTicket(const PlayerList& players, uint64_t ticket) {
  for (NetPlayer* player = players.first; player; player = player->next) {
    if (player->joinTicket == ticket) return player;
  }
  return nullptr;
}

}  // namespace

void SessionClient::SendJoins() {
  SessionLock hold(session_);
  for (NetPlayer* player = session_.localPlayers.first; player;) {
    NetPlayer* next = player->next;
    if (player->id == kPlayerGivenUp) RemovePlayer(session_.localPlayers, player);
    player = next;
  }
  // Players stay linked while the mutex is let go: only this thread
  // unlinks them. Each is marked sent before the send, so a give-up made
  // meanwhile stays.
  for (NetPlayer* player = session_.localPlayers.first; player; player = player->next) {
    if (player->id != kPlayerNew) continue;
    PlayerRecord record;
    record.hidden = player->hidden;
    std::copy(std::begin(player->name), std::end(player->name), record.name);
    packet_ = NetPacket{};
    packet_.type = MsgJoin;
    packet_.length = kPlayerRecordSize;
    packet_.recipient = kServerId;
    EncodePlayerRecord(record, packet_.payload);
    player->id = kPlayerJoinSent;
    hold.Release();
    const PacketWrite written = WriteOwnConnection(session_, packet_);
    hold.Take();
    if (written == PacketWrite::kBusy) {
      // Never waited for: this join and those after it go in a later pass,
      // in their order.
      if (player->id == kPlayerJoinSent) player->id = kPlayerNew;
      return;
    }
    // A join that did not go out gets no reply: it takes no place in line.
    if (written == PacketWrite::kTaken) player->joinTicket = ++session_.joinsSent;
  }
}

void SessionClient::ReadOwnConnection() {
  const NlSocket own = session_.ownSocket;
  if (own == kNlInvalid) return;
  for (;;) {
    int32_t error = kNlNoError;
    const PacketRead read = ReadPacket(own, &packet_, &error);
    if (read == PacketRead::kPacket) {
      Take(packet_, own);
      continue;
    }
    if (read == PacketRead::kFailed &&
        (error == kNlConnectionClosed || error == kNlConnectionBroken)) {
      session_.ownConnectionGone = true;  // nothing will come any more
    }
    break;
  }
  LeaveUnwanted();
}

void SessionClient::Take(const NetPacket& packet, NlSocket own) {
  if (packet.type == MsgData) {
    // A broadcast reaches this program's players through the server, each
    // copy addressed; -1 here would only match players not yet joined.
    if (packet.recipient == kEveryPlayer) return;
    PacketNode* node = NewPacketNode(packet, own, session_.passes.load());
    SessionLock hold(session_);
    if (DeliverToLocalPlayer(session_, node) == Delivery::kNotMine) FreePacketNode(node);
    return;
  }
  // Joins and leaves from the server are neither messages nor answers.
  if (packet.sender != kServerId) return;
  if (packet.type == MsgJoinReply) TakeJoinReply(packet.recipient);
  if (packet.type >= kFirstRequestType) TakeAnswer(packet);
}

void SessionClient::TakeJoinReply(int32_t id) {
  SessionLock hold(session_);
  if (session_.joinRepliesTaken >= session_.joinsSent) return;  // no join of ours waits
  NetPlayer* player = PlayerWithTicket(session_.localPlayers, ++session_.joinRepliesTaken);
  if (player && player->id == kPlayerJoinSent) {
    player->id = id > 0 ? id : kPlayerJoinRefused;
  } else if (id > 0) {
    unwanted_.push_back(id);  // its player gave up: nobody plays the id
  }
}

void SessionClient::TakeAnswer(const NetPacket& packet) {
  SessionLock hold(session_);
  if (!session_.queries.Answered(packet.type)) return;  // a given-up request's
  FreeQueue(session_.replies);
  AppendPacket(session_.replies, packet, session_.ownSocket, session_.passes.load());
}

void SessionClient::LeaveUnwanted() {
  size_t sent = 0;
  while (sent < unwanted_.size()) {
    // A busy connection keeps the rest for the next pass.
    if (SendLeave(session_, unwanted_[sent]) == PacketWrite::kBusy) break;
    ++sent;
  }
  unwanted_.erase(unwanted_.begin(), unwanted_.begin() + static_cast<std::ptrdiff_t>(sent));
}
