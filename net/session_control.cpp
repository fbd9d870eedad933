/*
 * Starts, joins and stops sessions, and sends through the session's own connection. HostSession
 * opens a listener and connects its own socket to it. JoinSession connects to a named server, or
 * to the local address, and then checks the link with a hello query. Both store ownSocket before
 * starting the worker. Every send on the own connection goes through WriteOwnConnection, which
 * records in ownRefusingSince when the connection began refusing. WriteWhileTaken retries on that
 * clock until the stall limit. Time comes from session.sendClock when one is set, and from the
 * steady clock otherwise.
 */
#include "net/session_control.h"

#include <chrono>
#include <cstring>

#include "net/query_server.h"
#include "net/session_lists.h"
#include "net/session_thread.h"

namespace {

// The address text stops growing near this size. The margin is how close to the limit the text may
// come before the loop stops.
constexpr size_t kAddressTextLimit = 4096;
constexpr size_t kAddressTextMargin = 32;
constexpr int64_t kNanosecondsPerMs = 1000000;

// Only differences between readings are used, so the epoch of the steady clock does not matter.
int64_t SendClockNow(NetSession& session) {
  if (session.sendClock) return session.sendClock->NowNanoseconds();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SleepBeforeRetry(NetSession& session) {
  if (session.sendClock) {
    session.sendClock->Sleep(kBusyRetryMs);
  } else {
    SleepMilliseconds(kBusyRetryMs);
  }
}

void CloseAndForget(std::atomic<NlSocket>& socket) {
  // The exchange hands the old socket to exactly one caller to close, and leaves kNlInvalid
  // behind.
  const NlSocket old = socket.exchange(kNlInvalid);
  if (old != kNlInvalid) nlClose(old);
}

// Connects a new own socket to address (port set); the socket, or -1.
NlSocket ConnectOwnSocket(NetSession& session, NlSocket socket, NlAddress address,
                          uint16_t port) {
  // address is taken by value, so setting the port leaves the caller's copy unchanged.
  nlSetAddrPort(&address, port);
  if (!nlConnect(socket, &address)) {
    // On failure the socket is already closed here, so callers only return.
    nlClose(socket);
    return kNlInvalid;
  }
  // The own connection's state is started afresh before the new socket is stored in
  // session.ownSocket.
  StartOwnConnectionAfresh(session);
  session.ownSocket = socket;
  return socket;
}

}  // namespace

void RestartNetwork(NetSession& session) {
  // The worker is stopped and the session reset before the socket layer shuts down beneath them.
  StopSession(session);
  ResetSession(session);
  nlShutdown();
  // The network is selected only when the layer initialised.
  if (nlInit()) nlSelectNetwork(session.networkType);
}

bool StartWorker(NetSession& session) {
  // Set before the thread exists, so a StopSession right after this finds
  // a worker to wait for, and the worker cannot undo a stop asked meanwhile.
  {
    SessionLock hold(session);
    session.threadRunning = 1;
    session.stopRequested = 0;
  }
  // If the thread cannot start, the flags are set back to the stopped state.
  if (nlThreadCreate(SessionThread, &session, false)) return true;
  SessionLock hold(session);
  session.threadRunning = 0;
  session.stopRequested = 1;
  return false;
}

bool HostSession(NetSession& session, uint16_t port) {
  const NlSocket listener = nlOpen(port, session.connectionType);
  if (listener == kNlInvalid) return false;
  if (!nlListen(listener)) {
    nlClose(listener);
    return false;
  }
  session.listenSocket = listener;
  // Port 0 lets the layer choose a port. This socket takes its own local address and the
  // listener's port, so the host connects to itself.
  const NlSocket own = nlOpen(0, session.connectionType);
  if (own == kNlInvalid) return false;
  NlAddress address;
  nlGetLocalAddr(own, &address);
  // HostedPort reads the port the listener actually bound, which differs from port when port is 0.
  if (ConnectOwnSocket(session, own, address, HostedPort(session)) == kNlInvalid) return false;
  session.isHost = 1;
  if (StartWorker(session)) return true;
  // When the worker fails, both sockets are closed and reset to kNlInvalid.
  CloseAndForget(session.ownSocket);
  CloseAndForget(session.listenSocket);
  return false;
}

uint16_t HostedPort(const NetSession& session) {
  NlAddress address;
  // Answers 0 when the listener has no local address.
  if (!nlGetLocalAddr(session.listenSocket, &address)) return 0;
  return address.port;
}

bool JoinSession(NetSession& session, const char* serverName, uint16_t port) {
  const NlSocket own = nlOpen(0, session.connectionType);
  if (own == kNlInvalid) return false;
  NlAddress address;
  // A null or empty name falls back to the own socket's local address, that is, this machine.
  const bool found = serverName && *serverName ? nlGetAddrFromName(serverName, &address)
                                               : nlGetLocalAddr(own, &address);
  if (!found) {
    nlClose(own);
    return false;
  }
  if (ConnectOwnSocket(session, own, address, port) == kNlInvalid) return false;
  session.isHost = 0;
  if (!StartWorker(session)) {
    CloseAndForget(session.ownSocket);
    return false;
  }
  NetPacket hello;
  hello.type = MsgHello;
  // An answered hello shows the server is serving. Without one, the session is stopped.
  if (QueryServer(session, hello)) return true;
  StopSession(session);
  return false;
}

int32_t AddLocalPlayer(NetSession& session, const char* name, uint8_t hidden) {
  auto* player = new NetPlayer;
  player->hidden = hidden;
  // A null name is stored as the empty name.
  CopyPlayerName(player->name, name ? name : "");
  {
    SessionLock hold(session);
    AppendNode(session.localPlayers, player);
  }
  int32_t id = -1;
  // Answers -1 when the join was refused, was not answered in time, or the connection is gone.
  return WaitForJoin(session, player, &id) ? id : -1;
}

PacketWrite SendLeave(NetSession& session, int32_t playerId) {
  NetPacket leave;
  leave.type = MsgLeave;
  leave.recipient = kServerId;
  leave.sender = playerId;
  return WriteOwnConnection(session, leave);
}

bool SendTextMessage(NetSession& session, int32_t sender, int32_t recipient, const char* text) {
  // Text longer than kNetMaxText is refused before any packet is built.
  if (std::strlen(text) > static_cast<size_t>(kNetMaxText)) return false;
  NetPacket message;
  message.type = MsgData;
  // kServerId as recipient means every player, so it is sent as kEveryPlayer.
  message.recipient = recipient == kServerId ? kEveryPlayer : recipient;
  message.sender = sender;
  SetPacketText(message, text);
  return WriteWhileTaken(session, message);
}

PacketWrite WriteOwnConnection(NetSession& session, const NetPacket& packet) {
  const PacketWrite written = WritePacket(session.ownSocket, packet);
  if (written == PacketWrite::kTaken) {
    // A write that was taken clears the refusing mark, so the stall clock starts over.
    session.ownRefusingSince = kOwnConnectionTaking;
  } else if (written == PacketWrite::kBusy) {
    int64_t taking = kOwnConnectionTaking;
    // Only the first busy write since the last taken one records a time. For example, with busy
    // writes at 100 ms and 150 ms, ownRefusingSince keeps 100 ms.
    session.ownRefusingSince.compare_exchange_strong(taking, SendClockNow(session));
  }
  return written;
}

bool WriteWhileTaken(NetSession& session, const NetPacket& packet) {
  // The limit is widened to 64 bits before the multiply. For example, a stallLimitMs of 2000 gives
  // 2,000,000,000 ns.
  const int64_t limit = int64_t{session.timings.stallLimitMs} * kNanosecondsPerMs;
  for (;;) {
    if (session.ownConnectionGone) return false;
    const PacketWrite written = WriteOwnConnection(session, packet);
    if (written == PacketWrite::kTaken) return true;
    if (written == PacketWrite::kFailed) {
      session.ownConnectionGone = true;
      return false;
    }
    // Busy: the backlog has room for the packet as soon as the host takes
    // about its size, so a connection refusing writes this long has a host
    // that took nothing: no send waits again until it takes something.
    const int64_t since = session.ownRefusingSince;
    // When the refusal started long enough ago, even a send that has just begun returns false
    // after its first busy write.
    if (since != kOwnConnectionTaking && SendClockNow(session) - since >= limit) return false;
    SleepBeforeRetry(session);
  }
}

bool TakeMessage(NetSession& session, int32_t playerId, NetPacket* message) {
  PacketNode* node = nullptr;
  {
    SessionLock hold(session);
    NetPlayer* player = FindPlayer(session.localPlayers, playerId);
    // The message node is taken under the lock, then copied and freed outside it.
    if (player) node = TakeFirstPacket(player->queue);
  }
  if (!node) return false;
  *message = node->Packet();
  FreePacketNode(node);
  return true;
}

std::string LocalAddressesText(NetSession& session) {
  // RestartNetwork stops and resets the running session before the addresses are read.
  RestartNetwork(session);
  // Port 0: the session port may well be taken by another program.
  const NlSocket socket = nlOpen(0, NL_RELIABLE_PACKETS);
  // The answer is empty text when no socket opens.
  if (socket == kNlInvalid) return "";
  int32_t count = 0;
  const NlAddress* addresses = nlGetAllLocalAddr(&count);
  std::string text;
  for (int32_t i = 0; i < count; ++i) {
    char address[kNlAddressTextSize];
    // Addresses are separated by '|'.
    if (i > 0) text += '|';
    text += nlAddrToString(&addresses[i], address);
    // The loop stops once the text comes within the margin of the limit. For example, it stops
    // after an address brings the text past 4064 bytes.
    if (text.size() + kAddressTextMargin > kAddressTextLimit) break;
  }
  nlClose(socket);
  return text;
}
