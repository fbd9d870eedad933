/*
 * Builds, stops, resets and tears down the one network session, and gives the sleep that paces its
 * waits. Stopping sets stopRequested under the session mutex, then checks threadRunning under the
 * mutex, sleeping stopCheckSleepMs between checks, and closes the two sockets only after that, so
 * the worker is gone before its sockets are. Teardown gathers the joined local players' ids under
 * the lock and sends their leaves after letting it go, then stops the session, shuts the socket
 * layer down and frees the lists.
 */
#include "net/net_session.h"

#include <sched.h>
#include <time.h>

#include <vector>

#include "net/session_control.h"
#include "net/session_lists.h"

namespace {

// The exchange takes the handle and leaves kNlInvalid in one step, so a second call finds
// kNlInvalid and closes nothing.
void CloseSocket(std::atomic<NlSocket>& socket) {
  const NlSocket old = socket.exchange(kNlInvalid);
  if (old != kNlInvalid) nlClose(old);
}

}  // namespace

void SleepMilliseconds(int32_t ms) {
  if (ms <= 0) {
    sched_yield();
    return;
  }
  // Example: 1250 ms gives 1 second and 250000000 nanoseconds.
  timespec pause{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  nanosleep(&pause, nullptr);
}

NetSession* CreateNetSession() {
  auto* session = new NetSession;
  nlMutexInit(&session->mutex);
  return session;
}

void StopSession(NetSession& session) {
  {
    SessionLock hold(session);
    session.stopRequested = 1;
  }
  for (;;) {
    {
      SessionLock hold(session);
      if (session.threadRunning == 0) break;
    }
    SleepMilliseconds(session.timings.stopCheckSleepMs);
  }
  CloseSocket(session.listenSocket);
  CloseSocket(session.ownSocket);
}

void StartOwnConnectionAfresh(NetSession& session) {
  session.ownConnectionGone = false;
  session.ownRefusingSince = kOwnConnectionTaking;
}

void ResetSession(NetSession& session) {
  FreePlayers(session.localPlayers);
  session.remotePlayers.Clear();
  session.joinPace.Clear();
  session.queries.Clear();
  session.joinsSent = 0;
  session.joinRepliesTaken = 0;
  session.listenSocket = kNlInvalid;
  session.ownSocket = kNlInvalid;
  StartOwnConnectionAfresh(session);
  session.networkType = NL_IP;
  session.connectionType = NL_RELIABLE_PACKETS;
  session.nextId = kFirstPlayerId;
  session.queryPlayerId = -1;
}

void DestroyNetSession(NetSession* session) {
  if (!session) return;
  std::vector<int32_t> leaving;
  {
    SessionLock hold(*session);
    for (NetPlayer* player = session->localPlayers.first; player; player = player->next) {
      // Players with a negative id get no leave.
      if (player->id >= 0) leaving.push_back(player->id);
    }
  }
  if (session->ownSocket != kNlInvalid) {
    for (int32_t id : leaving) SendLeave(*session, id);
  }
  StopSession(*session);
  nlShutdown();
  nlMutexDestroy(&session->mutex);
  FreeQueue(session->replies);
  session->remotePlayers.Clear();
  FreePlayers(session->localPlayers);
  delete session;
}
