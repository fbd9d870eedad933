// Received messages through the packet decoder and, when they are packets,
// through the server's rules, on a session whose clients are fake
// connections. The lists must stay whole: ids unique, counts right, sends
// only to connections that have players.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "net/net_session.h"
#include "net/session_lists.h"
#include "net/session_server.h"

namespace {

constexpr NlSocket kConnections[] = {11, 12, 13};

void Check(const NetSession& session, const ServerCopies& copies, NlSocket from) {
  std::set<int32_t> ids;
  std::set<NlSocket> connections;
  int32_t count = 0;
  for (const NetPlayer* player = session.remotePlayers.List().first; player; player = player->next) {
    if (!ids.insert(player->id).second || player->id < kFirstPlayerId) std::abort();
    if (player->name[kPlayerNameLimit] != '\0') std::abort();
    connections.insert(player->socket);
    ++count;
  }
  if (count != session.remotePlayers.Count()) std::abort();
  for (const ServerSend& send : copies.sends) {
    if (send.connection != from && connections.count(send.connection) == 0) std::abort();
  }
  if (copies.packet.length < 0 || copies.packet.length > kNetMaxText) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static NetSession* const session = CreateNetSession();
  session->remotePlayers.Clear();
  session->nextId = kFirstPlayerId;
  ServerCopies copies;
  // Messages: a byte for the connection (its top bit: the connection
  // closes after the message), one for the length, then the bytes.
  size_t at = 0;
  while (at + 2 <= size) {
    const NlSocket from = kConnections[(data[at] & 0x7F) % 3];
    const bool closes = (data[at] & 0x80) != 0;
    const size_t length = std::min<size_t>(data[at + 1] * 5u, size - at - 2);
    NetPacket packet;
    if (DecodeNetPacket(data + at + 2, static_cast<int32_t>(length), &packet) &&
        AcceptClientPacket(session->remotePlayers, packet, from)) {
      ServePacket(*session, packet, from, copies);
      Check(*session, copies, from);
    }
    if (closes) session->remotePlayers.RemoveConnection(from);
    at += 2 + length;
  }
  return 0;
}
