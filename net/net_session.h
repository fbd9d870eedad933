#pragma once
// NetSession: the program's one network session: its players, the packets
// between the worker thread and the commands, the two sockets, and the
// mutex that guards the lists and flags between the two threads.

#include <atomic>
#include <cstdint>

#include "net/host_limits.h"
#include "net/join_pace.h"
#include "net/net_packet.h"
#include "net/nl/nl.h"
#include "net/pending_queries.h"
#include "net/remote_players.h"
#include "net/send_clock.h"
#include "net/session_records.h"

// The waits of the session; tests shorten them.
struct NetTimings {
  int32_t passSleepMs = 10;     // between the worker's passes (0: none)
  int32_t checkCount = 250;     // checks of a command waiting for an answer
  int32_t checkSleepMs = 20;    // between those checks
  int32_t stopCheckSleepMs = 50;
  // A client connection that takes nothing this long while packets wait
  // for it is let go; it is never waited for. A program's send waits for
  // its host to take something until the own connection has refused every
  // write this long; sends then answer at once until it takes one again.
  int32_t stallLimitMs = 500;
  // A client connection is let go when it holds no player this long
  // (since it was accepted, or since its last player left) and no join of
  // it waits to be served, or holds part of a message of which nothing
  // more came this long: on the worker's pass clock, and never before the
  // pass after it.
  int32_t joinLimitMs = 5000;
  int32_t partialMessageLimitMs = 5000;
  // A connection without a player counts against its address's waiting
  // connections (HostLimits) once it has had this long to join and no
  // join of it is under way.
  int32_t joinGraceMs = 1000;
};

inline constexpr int64_t kOwnConnectionTaking = -1;

struct NetSession {
  int32_t nextId = kFirstPlayerId;
  int32_t queryPlayerId = -1;
  uint8_t isHost = 0;
  // Atomics: the worker closes them when the listener fails.
  std::atomic<NlSocket> listenSocket{kNlInvalid};
  std::atomic<NlSocket> ownSocket{kNlInvalid};
  // The own connection ended (the host let this program go, or closed):
  // sends and requests answer their failure at once.
  std::atomic<bool> ownConnectionGone{false};
  // Since when (steady clock, nanoseconds) the own connection has refused
  // every write, sends and the worker's alike; kOwnConnectionTaking while
  // its last write was taken.
  std::atomic<int64_t> ownRefusingSince{kOwnConnectionTaking};
  // The clock of that mark and of the sends' waits; null: the steady clock.
  SendClock* sendClock = nullptr;
  // The clock of the worker's passes, which the host's limits are judged
  // on; null: the steady clock.
  SendClock* passClock = nullptr;
  PlayerList localPlayers;
  RemotePlayers remotePlayers;  // the worker's while it runs
  JoinPace joinPace;            // the same
  int32_t networkType = 0;
  int32_t connectionType = 0;
  uint8_t stopRequested = 1;
  uint8_t threadRunning = 0;
  NlMutex mutex = nullptr;
  PacketQueue replies;   // the answer to the waited request, for QueryServer
  // Requests on the own connection whose answers have not come; the
  // worker matches answers to them (the mutex guards it).
  PendingQueries queries;
  // Joins sent on the own connection and join replies taken: replies come
  // in the order of the joins (the worker's; reset with the session).
  uint64_t joinsSent = 0;
  uint64_t joinRepliesTaken = 0;

  // The sender of the message NETRECEIVEMESSAGE took last; kept across
  // sessions.
  int32_t lastSender = 0;
  NetTimings timings;
  HostLimits limits;  // what a host lets one peer address hold
  std::atomic<uint64_t> passes{0};  // worker passes completed
};

// Holds the session's mutex for a scope; Release and Take let it go around
// a socket call.
class SessionLock {
 public:
  explicit SessionLock(NetSession& session) : mutex_(&session.mutex) { Take(); }
  ~SessionLock() { Release(); }
  SessionLock(const SessionLock&) = delete;
  SessionLock& operator=(const SessionLock&) = delete;
  void Take() {
    if (!held_) held_ = nlMutexLock(mutex_);
  }
  void Release() {
    if (held_) nlMutexUnlock(mutex_);
    held_ = false;
  }

 private:
  NlMutex* mutex_;
  bool held_ = false;
};

// The session as start-up makes it: no players, no sockets, no worker.
NetSession* CreateNetSession();

// Shutdown: a MsgLeave for each joined local player, the worker stopped,
// the sockets closed, the socket layer shut down, everything freed.
void DestroyNetSession(NetSession* session);

// Asks the worker to end and waits until it has; then closes the two
// sockets. The player lists stay.
void StopSession(NetSession& session);

// A new own connection: not ended, not refusing writes.
void StartOwnConnectionAfresh(NetSession& session);

// Frees every player; no sockets; ids from kFirstPlayerId again; network
// and connection type for sessions. Only with the worker stopped.
void ResetSession(NetSession& session);

// Sleeps for ms milliseconds (0: gives the processor up once).
void SleepMilliseconds(int32_t ms);
