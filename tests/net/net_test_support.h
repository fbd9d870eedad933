#pragma once
// Helpers of the network tests: the socket layer pinned to loopback with
// short waits, sessions with short timings, and scripted peers that speak
// the protocol (or break it) over real loopback connections.

#include <arpa/inet.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "net/net_packet.h"
#include "net/net_session.h"
#include "net/nl/nl.h"
#include "net/nl/nl_layer_settings.h"
#include "net/session_control.h"
#include "net/session_lists.h"
#include "tests/support/heap_in_use.h"

namespace net_test {

// Bounds waits on events that always come, such as an answer a test sent
// for: only a broken test meets it, never a slow machine.
constexpr int kHangGuardMs = 60000;

// A stall limit for tests whose subject it is not: their readers, hosts
// and programs keep up with what the machine lets them. Under the
// sanitizers on a loaded machine a connection's bound's worth, copied in
// one pass and taken a few tens of kilobytes a pass through small socket
// buffers, took the host over three seconds of starved passes. A deaf
// peer is let go all the same.
constexpr int32_t kStarvedThreadStallMs = 10000;

// Waits (in 1 ms steps, at most limitMs) until done answers true.
inline bool WaitUntil(const std::function<bool()>& done, int limitMs = kHangGuardMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Writes a packet as a peer that may wait would: while the connection is
// busy, again every millisecond, at most limitMs.
inline bool SendWaiting(NlSocket socket, const NetPacket& packet, int limitMs = kHangGuardMs) {
  PacketWrite written = PacketWrite::kBusy;
  WaitUntil([&] { return (written = WritePacket(socket, packet)) != PacketWrite::kBusy; }, limitMs);
  return written == PacketWrite::kTaken;
}

inline int OpenDescriptorCount() {
  int count = 0;
  if (DIR* folder = opendir("/proc/self/fd")) {
    while (readdir(folder)) ++count;
    closedir(folder);
  }
  return count;
}

// The layer on loopback only, with waits fit for tests; put back after.
class LoopbackLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetNlLayerSettings();
    NlLayerSettings settings;
    settings.loopbackOnly = true;
    settings.connectTimeoutMs = 2000;
    settings.blockingTimeoutMs = 2000;
    SetNlLayerSettings(settings);
    ASSERT_TRUE(nlInit());
  }
  void TearDown() override {
    nlShutdown();
    SetNlLayerSettings(saved_);
  }

 private:
  NlLayerSettings saved_;
};

// Small socket buffers and a small backlog for the layer, so that what a
// peer does not read soon fills them and waits in the host's own buffers.
inline void UseSmallSocketBuffers() {
  NlLayerSettings settings = GetNlLayerSettings();
  settings.backlogBytes = 32 * 1024;
  settings.sendBufferBytes = 4096;
  SetNlLayerSettings(settings);
}

// Limits for tests whose peers, all on 127.0.0.1, stand for peers on many
// addresses: one address may hold all a host holds. Set before hosting.
inline HostLimits OneAddressForMany() {
  HostLimits limits;
  limits.playersPerAddress = INT32_MAX;
  limits.joinBurst = 1 << 20;
  limits.joinsPerSecond = 1000000000;
  limits.connectionsPerAddress = INT32_MAX;
  limits.waitingPerAddress = INT32_MAX;
  return limits;
}

// Timings for tests: quick passes, short waits.
inline NetTimings QuickTimings() {
  NetTimings timings;
  timings.passSleepMs = 1;
  timings.checkCount = 2000;
  timings.checkSleepMs = 1;
  timings.stopCheckSleepMs = 1;
  return timings;
}

// A session ready to host or join: created, reset, quick.
inline NetSession* NewSession() {
  NetSession* session = CreateNetSession();
  ResetSession(*session);
  session->timings = QuickTimings();
  return session;
}

// Stops and frees a session without the layer shut-down of DestroyNetSession.
inline void FreeSession(NetSession* session) {
  StopSession(*session);
  ResetSession(*session);
  FreeQueue(session->replies);
  nlMutexDestroy(&session->mutex);
  delete session;
}

// A program joined to a session hosted on this machine, freed at the end.
class JoinedSession {
 public:
  explicit JoinedSession(uint16_t port, const char* serverName = "") : JoinedSession() {
    Join(port, serverName);
  }
  // A program that has not joined yet; Join joins, as NETJOINSESSION does.
  JoinedSession() : session_(NewSession()) {}
  ~JoinedSession() { FreeSession(session_); }
  JoinedSession(const JoinedSession&) = delete;
  JoinedSession& operator=(const JoinedSession&) = delete;
  bool Join(uint16_t port, const char* serverName = "") {
    joined_ = JoinSession(*session_, serverName, port);
    return joined_;
  }
  bool Joined() const { return joined_; }
  NetSession& operator*() { return *session_; }
  NetSession* operator->() { return session_; }

 private:
  NetSession* session_;
  bool joined_ = false;
};

inline NlAddress Loopback(uint16_t port) {
  NlAddress address;
  address.ip = INADDR_LOOPBACK;
  address.port = port;
  address.valid = true;
  return address;
}

// A framed connection to port on this machine, -1 when it fails.
inline NlSocket ConnectFramed(uint16_t port) {
  const NlSocket socket = nlOpen(0, NL_RELIABLE_PACKETS);
  const NlAddress address = Loopback(port);
  if (socket == kNlInvalid || !nlConnect(socket, &address)) return kNlInvalid;
  return socket;
}

// A plain descriptor connected to port, for bytes the layer would not send;
// its receive buffer set first when receiveBuffer is given, and bound to
// the loopback address from (host order) when one is given.
inline int ConnectRaw(uint16_t port, int receiveBuffer = 0, uint32_t from = 0) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (receiveBuffer > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  if (from != 0) {
    sockaddr_in own{};
    own.sin_family = AF_INET;
    own.sin_addr.s_addr = htonl(from);
    if (bind(fd, reinterpret_cast<sockaddr*>(&own), sizeof own) != 0) {
      close(fd);
      return -1;
    }
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

// A plain listening descriptor on loopback, on a port the system picked.
inline int RawListener(uint16_t* port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0) {
    close(fd);
    return -1;
  }
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  *port = ntohs(address.sin_port);
  return fd;
}

// Ends a descriptor's connection with a reset instead of a close.
inline void Reset(int fd) {
  linger abort{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
  close(fd);
}

inline void SendAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// The frame of a message as the layer puts it on the wire.
inline std::string Frame(const std::string& message) {
  std::string frame = "NL";
  frame += static_cast<char>(message.size() >> 8);
  frame += static_cast<char>(message.size() & 255);
  return frame + message;
}

inline std::string WireBytes(const NetPacket& packet) {
  uint8_t bytes[kNetPacketSize];
  const int32_t size = EncodeNetPacket(packet, bytes);
  return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
}

// Takes the first whole frame off bytes received; true with its packet
// (an invalid one has type 0).
inline bool TakeFrame(std::string& bytes, NetPacket* packet) {
  if (bytes.size() < kNlFrameHeader) return false;
  const size_t size = static_cast<size_t>(static_cast<uint8_t>(bytes[2]) << 8 | static_cast<uint8_t>(bytes[3]));
  if (bytes.size() < kNlFrameHeader + size) return false;
  *packet = NetPacket{};
  if (!DecodeNetPacket(reinterpret_cast<const uint8_t*>(bytes.data()) + kNlFrameHeader,
                       static_cast<int32_t>(size), packet)) {
    packet->type = 0;
  }
  bytes.erase(0, kNlFrameHeader + size);
  return true;
}

// The next packet of a type on a plain descriptor, skipping others;
// pending keeps what came after it. False when none came.
inline bool ReceiveTypeRaw(int fd, std::string& pending, uint8_t type, NetPacket* packet) {
  return WaitUntil([&] {
    char bytes[4096];
    const ssize_t got = recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
    if (got > 0) pending.append(bytes, static_cast<size_t>(got));
    while (TakeFrame(pending, packet)) {
      if (packet->type == type) return true;
    }
    return false;
  });
}

inline NetPacket MakePacket(uint8_t type, int32_t recipient, int32_t sender,
                            const std::string& payload = "") {
  NetPacket packet;
  packet.type = type;
  packet.recipient = recipient;
  packet.sender = sender;
  packet.length = static_cast<int32_t>(payload.size());
  std::memcpy(packet.payload, payload.data(), payload.size());
  return packet;
}

inline NetPacket JoinPacket(const char* name, uint8_t hidden = 0) {
  PlayerRecord record;
  record.hidden = hidden;
  CopyPlayerName(record.name, name);
  NetPacket packet = MakePacket(MsgJoin, kServerId, 0);
  packet.length = kPlayerRecordSize;
  EncodePlayerRecord(record, packet.payload);
  return packet;
}

inline std::string PayloadText(const NetPacket& packet) {
  return std::string(reinterpret_cast<const char*>(packet.payload),
                     static_cast<size_t>(packet.length));
}

// A peer that speaks the protocol itself over a framed connection.
class ScriptedPeer {
 public:
  ScriptedPeer() = default;
  ScriptedPeer(const ScriptedPeer&) = delete;
  ScriptedPeer& operator=(const ScriptedPeer&) = delete;
  ~ScriptedPeer() { Close(); }

  bool Connect(uint16_t port) {
    socket_ = ConnectFramed(port);
    return socket_ != kNlInvalid;
  }
  // Takes over a connection, such as one a test accepted as a server.
  void Adopt(NlSocket socket) {
    Close();
    socket_ = socket;
  }
  void Close() {
    if (socket_ != kNlInvalid) nlClose(socket_);
    socket_ = kNlInvalid;
  }
  NlSocket Socket() const { return socket_; }

  bool Send(const NetPacket& packet) { return SendWaiting(socket_, packet); }

  // The next packet, waiting up to limitMs; false when none came.
  bool Receive(NetPacket* packet, int limitMs = kHangGuardMs) {
    return WaitUntil([&] { return ReadPacket(socket_, packet, nullptr) == PacketRead::kPacket; },
                     limitMs);
  }
  // The next packet of a type, skipping others.
  bool ReceiveType(uint8_t type, NetPacket* packet, int limitMs = kHangGuardMs) {
    return WaitUntil(
        [&] {
          return ReadPacket(socket_, packet, nullptr) == PacketRead::kPacket &&
                 packet->type == type;
        },
        limitMs);
  }

  // Joins a player; its id, or -1.
  int32_t Join(const char* name, uint8_t hidden = 0) {
    NetPacket reply;
    if (!Send(JoinPacket(name, hidden)) || !ReceiveType(MsgJoinReply, &reply)) return -1;
    return reply.recipient;
  }

 private:
  NlSocket socket_ = kNlInvalid;
};

// A listener on a port the system picked, for tests that play the server.
inline NlSocket ListenFramed(uint16_t* port) {
  const NlSocket listener = nlOpen(0, NL_RELIABLE_PACKETS);
  if (listener == kNlInvalid || !nlListen(listener)) return kNlInvalid;
  NlAddress address;
  nlGetLocalAddr(listener, &address);
  *port = address.port;
  return listener;
}

inline NlSocket AcceptFramed(NlSocket listener) {
  NlSocket accepted = kNlInvalid;
  WaitUntil([&] { return (accepted = nlAcceptConnection(listener)) != kNlInvalid; });
  return accepted;
}

// An answer of the server to a request.
inline NetPacket ServerAnswer(const NetPacket& request, int32_t value) {
  NetPacket answer = MakePacket(request.type, request.sender, kServerId);
  SetPacketInteger(answer, value);
  return answer;
}

// Joins a session served by the test itself: the join of the query player
// and the hello are answered here. Answers the accepted connection.
inline NlSocket JoinScriptedServer(NetSession& session, ScriptedPeer& server, int32_t queryId) {
  uint16_t port = 0;
  const NlSocket listener = ListenFramed(&port);
  auto joined = std::async(std::launch::async, [&] { return JoinSession(session, "", port); });
  server.Adopt(AcceptFramed(listener));
  nlClose(listener);
  NetPacket packet;
  EXPECT_TRUE(server.ReceiveType(MsgJoin, &packet));
  EXPECT_TRUE(server.Send(MakePacket(MsgJoinReply, queryId, kServerId)));
  EXPECT_TRUE(server.ReceiveType(MsgHello, &packet));
  EXPECT_EQ(packet.sender, queryId);
  EXPECT_TRUE(server.Send(ServerAnswer(packet, 1)));
  EXPECT_TRUE(joined.get());
  return server.Socket();
}

// Adds a player to a session joined to a scripted server, which answers
// its join with id.
inline void AddScriptedPlayer(NetSession& session, ScriptedPeer& server, int32_t id) {
  auto added = std::async(std::launch::async, [&] { return AddLocalPlayer(session, "C"); });
  NetPacket join;
  ASSERT_TRUE(server.ReceiveType(MsgJoin, &join));
  ASSERT_TRUE(server.Send(MakePacket(MsgJoinReply, id, kServerId)));
  ASSERT_EQ(added.get(), id);
}

// How many messages wait for a local player, counted under the mutex.
inline int32_t QueuedCount(NetSession& session, int32_t id) {
  SessionLock hold(session);
  const NetPlayer* player = FindPlayer(session.localPlayers, id);
  return player ? player->queue.count : -1;
}

// How many messages for a local player were dropped, counted under the mutex.
inline int64_t DroppedCount(NetSession& session, int32_t id) {
  SessionLock hold(session);
  const NetPlayer* player = FindPlayer(session.localPlayers, id);
  return player ? static_cast<int64_t>(player->droppedMessages) : -1;
}

// The texts of the messages queued for a local player, oldest first.
inline std::vector<std::string> QueuedTexts(NetSession& session, int32_t id) {
  std::vector<std::string> texts;
  SessionLock hold(session);
  const NetPlayer* player = FindPlayer(session.localPlayers, id);
  for (const PacketNode* node = player ? player->queue.first : nullptr; node; node = node->next) {
    texts.push_back(PayloadText(node->Packet()));
  }
  return texts;
}

// Takes a local player's messages until one with that text; false when it
// does not come.
inline bool TakeUntil(NetSession& session, int32_t id, const std::string& text) {
  NetPacket message;
  return WaitUntil([&] { return TakeMessage(session, id, &message) && PayloadText(message) == text; });
}

// The ids of a host's players of that name, in the order they joined.
inline std::vector<int32_t> IdsNamed(NetSession& host, const char* name) {
  std::vector<int32_t> ids;
  SessionLock hold(host);
  for (const NetPlayer* p = host.remotePlayers.List().first; p; p = p->next) {
    if (std::string(p->name) == name) ids.push_back(p->id);
  }
  return ids;
}

// Whether a program's first player (its query player, as NETJOINSESSION
// adds it) has its join on the wire and no answer yet.
inline bool JoinSent(NetSession& program) {
  SessionLock hold(program);
  return program.localPlayers.first && program.localPlayers.first->id == kPlayerJoinSent;
}

// A hosted session on a port the system picked.
class HostedSession {
 public:
  HostedSession() : session_(NewSession()) {}
  ~HostedSession() { FreeSession(session_); }
  HostedSession(const HostedSession&) = delete;
  HostedSession& operator=(const HostedSession&) = delete;

  bool Host() {
    if (!HostSession(*session_, 0)) return false;
    port_ = HostedPort(*session_);
    return port_ != 0;
  }
  NetSession& operator*() { return *session_; }
  NetSession* operator->() { return session_; }
  uint16_t Port() const { return port_; }
  uint64_t Passes() const { return session_->passes.load(); }
  // Waits until the worker has finished count more passes.
  bool WaitPasses(uint64_t count) {
    const uint64_t target = Passes() + count;
    return WaitUntil([&] { return Passes() >= target; });
  }
  int32_t RemoteCount() {
    // The remote list is the worker's: read it between passes.
    SessionLock hold(*session_);
    return session_->remotePlayers.Count();
  }

 private:
  NetSession* session_;
  uint16_t port_ = 0;
};

}  // namespace net_test
