#include "net/net_session.h"

#include <time.h>

#include <cstring>
#include <initializer_list>

#include "net/net_socket.h"

namespace {

void PutInt32(uint8_t* out, int32_t value) {
  const uint32_t u = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(u >> (8 * i));
}

void SleepMilliseconds(long ms) {
  timespec t{0, ms * 1000000L};
  nanosleep(&t, nullptr);
}

void FreeQueue(PacketQueue& queue) {
  for (PacketNode* node = queue.first; node;) {
    PacketNode* next = node->next;
    delete node;
    node = next;
  }
  queue = PacketQueue{};
}

void FreePlayers(PlayerList& list) {
  for (NetPlayer* player = list.first; player;) {
    NetPlayer* next = player->next;
    FreeQueue(player->queue);
    delete player;
    player = next;
  }
  list = PlayerList{};
}

void StopWorker(NetSession& session) {
  {
    std::lock_guard<std::mutex> hold(session.mutex);
    session.stopRequested = 1;
  }
  for (;;) {
    {
      std::lock_guard<std::mutex> hold(session.mutex);
      if (session.threadRunning == 0) break;
    }
    SleepMilliseconds(50);
  }
}

}  // namespace

NetSession* CreateNetSession() { return new NetSession; }

void BuildLeaveNotice(int32_t playerId, uint8_t out[kNetHeaderSize]) {
  std::memcpy(out, "KLVN", 4);
  out[4] = kPacketLeave;
  PutInt32(out + 5, 0);
  PutInt32(out + 9, 0);
  PutInt32(out + 13, playerId);
}

void WriteLeaveNotice(int32_t socket, const uint8_t* bytes, int32_t count) {
  int32_t done = 0;
  while (done < count) {
    const int32_t n = NetSocketWrite(socket, bytes + done, count - done);
    if (n <= 0) {  // a write that takes nothing would never finish either
      NetSocketWrite(socket, bytes + done, count - done);
      return;
    }
    done += n;
  }
}

void DestroyNetSession(NetSession* session) {
  if (!session) return;
  for (NetPlayer* player = session->localPlayers.first; player; player = player->next) {
    if (player->id < 0) continue;
    uint8_t notice[kNetHeaderSize];
    BuildLeaveNotice(player->id, notice);
    WriteLeaveNotice(session->ownSocket, notice, kNetHeaderSize);
  }
  StopWorker(*session);
  for (int32_t* socket : {&session->listenSocket, &session->ownSocket}) {
    if (*socket != -1) NetSocketClose(*socket);
    *socket = -1;
  }
  NetShutdown();
  FreeQueue(session->replies);
  FreeQueue(session->incoming);
  FreePlayers(session->remotePlayers);
  FreePlayers(session->localPlayers);
  delete session;
}
