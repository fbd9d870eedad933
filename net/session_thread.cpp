#include "net/session_thread.h"

#include <sys/prctl.h>

#include "net/session_client.h"
#include "net/session_host.h"

namespace {

bool StopWanted(NetSession& session) {
  SessionLock hold(session);
  return session.stopRequested != 0;
}

PassClock::time_point PassTime(const NetSession& session) {
  if (!session.passClock) return PassClock::now();
  return PassClock::time_point(std::chrono::nanoseconds(session.passClock->NowNanoseconds()));
}

void Run(NetSession& session) {
  SessionClient client(session);
  SessionHost host(session);
  while (!StopWanted(session)) {
    client.SendJoins();
    client.ReadOwnConnection();
    if (session.listenSocket != kNlInvalid && !host.Pass({PassTime(session), session.passes.load()})) break;
    session.passes.fetch_add(1);
    SleepMilliseconds(session.timings.passSleepMs);
  }
}

}  // namespace

void* SessionThread(void* data) {
  prctl(PR_SET_NAME, "quorral-net");  // so that tools can tell the worker
  NetSession& session = *static_cast<NetSession*>(data);
  Run(session);  // the host's connections are closed when it returns
  // The last touch of the session: once the flag is clear, the session may
  // be freed.
  SessionLock hold(session);
  session.threadRunning = 0;
  session.stopRequested = 1;
  return nullptr;
}
