#pragma once
// Traffic for the host's worker counted in its passes, on the scripted
// socket layer: senders whose packets the worker reads one a pass, readers
// whose sockets take a set number of copies a pass, and what a player of
// the host got, with the pass each came in. A loaded machine makes passes
// longer, never changes what happens in one.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "net/nl/testing/scripted_nl_back_end.h"
#include "net/session_lists.h"
#include "tests/net/net_test_support.h"

namespace net_test {

// The host's side of the connection a player joined on.
inline NlSocket HostSideOf(NetSession& host, int32_t id) {
  SessionLock hold(host);
  const NetPlayer* player = host.remotePlayers.Find(id);
  return player ? player->socket : kNlInvalid;
}

// Players on one connection, joined all at once; their ids, in order.
// Whatever else comes meanwhile is read and dropped as it comes.
inline std::vector<int32_t> JoinMany(ScriptedPeer& peer, int count, const char* name) {
  std::vector<int32_t> ids;
  for (int i = 0; i < count; ++i) {
    if (!peer.Send(JoinPacket(name))) return ids;
  }
  NetPacket packet;
  WaitUntil([&] {
    while (ReadPacket(peer.Socket(), &packet, nullptr) == PacketRead::kPacket) {
      if (packet.type == MsgJoinReply) ids.push_back(packet.recipient);
    }
    return ids.size() == static_cast<size_t>(count);
  });
  return ids;
}

// Reads that give the worker the packets, the first atOnce of them in one
// pass, then one every passesApart passes: each is a scripted read,
// followed by reads that find nothing.
inline std::vector<ScriptedNlBackEnd::Read> ReadsByPasses(const std::vector<NetPacket>& packets,
                                                          int passesApart = 1, size_t atOnce = 1) {
  std::vector<ScriptedNlBackEnd::Read> reads;
  for (size_t i = 0; i < packets.size(); ++i) {
    reads.push_back({WireBytes(packets[i])});
    if (i + 1 >= atOnce) reads.insert(reads.end(), static_cast<size_t>(passesApart), {});
  }
  return reads;
}

// The worker reads them from the peer's connection. A real message from
// the peer that nobody gets keeps the connection polling ready; it is read
// only after the script.
inline void Feed(ScriptedNlBackEnd& backEnd, NlSocket hostSide, ScriptedPeer& peer, int32_t peerId,
                 const std::vector<ScriptedNlBackEnd::Read>& reads) {
  backEnd.ScriptReads(hostSide, reads);
  peer.Send(MakePacket(MsgData, 1 << 30, peerId, "to nobody"));
}

// The host's writes on a connection, for passes passes: taken copies of
// size wire bytes, then busy (the worker writes no more in that pass).
inline void TakeAPass(ScriptedNlBackEnd& backEnd, NlSocket hostSide, int32_t size, int taken,
                      int passes) {
  std::vector<int32_t> answers;
  for (int p = 0; p < passes; ++p) {
    answers.insert(answers.end(), static_cast<size_t>(taken), size);
    answers.push_back(0);
  }
  backEnd.ScriptWrites(hostSide, answers);
}

// A sender and a receiver on a host whose writes to the receiver follow a
// script; the receiver's copies are 1,017 wire bytes each.
struct ScriptedReceiver {
  // Other timings may be set on host before.
  void Start(ScriptedNlBackEnd& backEnd, int32_t stallLimitMs) {
    UseNlBackEnd(&backEnd);
    host->timings.stallLimitMs = stallLimitMs;
    ASSERT_TRUE(host.Host());
    ASSERT_TRUE(sender.Connect(host.Port()));
    ASSERT_TRUE(receiver.Connect(host.Port()));
    from = sender.Join("sender");
    to = receiver.Join("receiver");
    SessionLock hold(*host);
    connection = host->remotePlayers.Find(to)->socket;
  }
  bool Send(int count) {
    for (int i = 0; i < count; ++i) {
      if (!sender.Send(MakePacket(MsgData, to, from, std::string(1000, 'r')))) return false;
    }
    return true;
  }
  HostedSession host;
  ScriptedPeer sender, receiver;
  int32_t from = 0, to = 0;
  NlSocket connection = kNlInvalid;
};

// A message to everybody numbered i, of textSize bytes.
inline NetPacket Broadcast(int32_t from, int i, size_t textSize) {
  std::string text = std::to_string(i) + ":";
  text.resize(textSize, 'b');
  return MakePacket(MsgData, kEveryPlayer, from, text);
}

inline std::vector<NetPacket> Broadcasts(int32_t from, int count, size_t textSize) {
  std::vector<NetPacket> packets;
  for (int i = 0; i < count; ++i) packets.push_back(Broadcast(from, i, textSize));
  return packets;
}

struct Arrival {
  int32_t sender;
  int number;  // the number its text starts with
  uint64_t pass;
};

// Takes what waits for a player of the host, with the pass each came in.
inline void TakeArrivals(NetSession& host, int32_t player, std::vector<Arrival>& into) {
  SessionLock hold(host);
  NetPlayer* found = FindPlayer(host.localPlayers, player);
  while (PacketNode* node = found ? TakeFirstPacket(found->queue) : nullptr) {
    into.push_back({node->sender, std::atoi(PayloadText(node->Packet()).c_str()), node->pass});
    FreePacketNode(node);
  }
}

// Each sender's arrivals, in the order they came.
inline std::vector<Arrival> From(const std::vector<Arrival>& arrivals, int32_t sender) {
  std::vector<Arrival> from;
  for (const Arrival& arrival : arrivals) {
    if (arrival.sender == sender) from.push_back(arrival);
  }
  return from;
}

// The most passes between two arrivals in a row.
inline uint64_t LongestGap(const std::vector<Arrival>& arrivals) {
  uint64_t longest = 0;
  for (size_t i = 1; i < arrivals.size(); ++i) {
    longest = std::max(longest, arrivals[i].pass - arrivals[i - 1].pass);
  }
  return longest;
}

}  // namespace net_test
