// Speed of network sessions over loopback: sixteen players on their own
// connections sending 60 messages a second each through a hosted session
// (addressed round-robin, then to everybody), the round trip
// A -> host -> B -> host -> A against a plain TCP ping-pong, and that
// round trip beside peers that never read, read slowly or broadcast at
// full speed; a program's sends to a host that stops reading and its
// burst to a player that reads; broadcasters beside a peer that reads
// steadily but less than it is sent, and beside one that stops and joins
// again; what the host holds for 90 peers that never read; bursts at a
// reader; a reader flooded by many connections, reading as fast as bytes
// come or at a pace.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "net/net_packet.h"
#include "net/net_session.h"
#include "net/nl/nl.h"
#include "net/nl/nl_layer_settings.h"
#include "net/session_control.h"
#include "net/session_lists.h"
#include "net/session_server.h"

namespace {

// Writes one packet, waiting while the connection is busy, up to 5 s.
bool SendWaiting(NlSocket socket, const NetPacket& packet) {
  uint8_t bytes[kNetPacketSize];
  const int32_t size = EncodeNetPacket(packet, bytes);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    const int32_t written = nlWrite(socket, bytes, size);
    if (written == size) return true;
    if (written < 0 || std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

using Clock = std::chrono::steady_clock;

// A join request for a player of that name; a hidden one gets no
// broadcasts.
NetPacket JoinRequest(const char* name, bool hidden = false) {
  PlayerRecord record;
  record.hidden = hidden ? 1 : 0;
  CopyPlayerName(record.name, name);
  NetPacket join;
  join.type = MsgJoin;
  join.length = kPlayerRecordSize;
  EncodePlayerRecord(record, join.payload);
  return join;
}

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

// The processor time, in seconds, of the thread the worker names itself.
double WorkerCpuSeconds() {
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return 0;
  double seconds = 0;
  while (const dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    const std::string folder = std::string("/proc/self/task/") + entry->d_name;
    std::string name;
    std::getline(std::ifstream(folder + "/comm"), name);
    if (name != "quorral-net") continue;
    std::string stat;
    std::getline(std::ifstream(folder + "/stat"), stat);
    const size_t close = stat.rfind(')');
    unsigned long user = 0, system = 0;
    // Fields 14 and 15, counted after the name in parentheses.
    std::sscanf(stat.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu",
                &user, &system);
    seconds += static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }
  closedir(tasks);
  return seconds;
}

// A program's session, stopped and freed at the end.
struct Program {
  Program() : session(CreateNetSession()) {
    ResetSession(*session);
    session->timings.checkSleepMs = 1;
    session->timings.checkCount = 5000;
  }
  ~Program() {
    StopSession(*session);
    ResetSession(*session);
    nlMutexDestroy(&session->mutex);
    delete session;
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  NetSession* session;
};

// A session hosted on a port the system picked, with the given pass sleep.
struct Host : Program {
  explicit Host(int32_t passSleepMs) {
    session->timings.passSleepMs = passSleepMs;
    // The peers, all on 127.0.0.1, stand for peers on many addresses.
    session->limits.connectionsPerAddress = INT32_MAX;
    session->limits.waitingPerAddress = INT32_MAX;
    session->limits.playersPerAddress = INT32_MAX;
    session->limits.joinBurst = 1 << 20;
    hosted = HostSession(*session, 0);
    port = HostedPort(*session);
  }
  bool hosted = false;
  uint16_t port = 0;
};

// A player on its own connection, speaking the protocol itself.
struct Player {
  NlSocket socket = kNlInvalid;
  NlGroup group = kNlInvalid;
  int32_t id = -1;

  bool Join(uint16_t port, const char* name, bool hidden = false) {
    socket = nlOpen(0, NL_RELIABLE_PACKETS);
    NlAddress address;
    address.ip = INADDR_LOOPBACK;
    address.port = port;
    address.valid = true;
    if (!nlConnect(socket, &address)) return false;
    const NetPacket join = JoinRequest(name, hidden);
    if (!SendWaiting(socket, join)) return false;
    NetPacket reply;
    const auto end = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < end) {
      if (ReadPacket(socket, &reply, nullptr) == PacketRead::kPacket && reply.type == MsgJoinReply) {
        id = reply.recipient;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // The next packet, waiting in the system (not spinning) until one comes;
  // false when none came within a second.
  bool Receive(NetPacket* packet) {
    if (group == kNlInvalid) {
      group = nlGroupCreate();
      nlGroupAddSocket(group, socket);
    }
    NlSocket ready;
    for (int tries = 0; tries < 1000; ++tries) {
      if (ReadPacket(socket, packet, nullptr) == PacketRead::kPacket) return true;
      nlPollGroup(group, kNlReadStatus, &ready, 1, 1);
    }
    return false;
  }
  bool Send(int32_t recipient, const std::string& text) {
    NetPacket message;
    message.type = MsgData;
    message.recipient = recipient;
    message.sender = id;
    SetPacketText(message, text.c_str());
    return SendWaiting(socket, message);
  }
};

void SetUpLayer() {
  NlLayerSettings settings;
  settings.loopbackOnly = true;
  SetNlLayerSettings(settings);
  nlInit();
}

double Percentile(std::vector<double>& values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(share * values.size()))];
}

// A row of the table of peers: what its peer may cost the others (their
// p99 in milliseconds, moments of 0.2 s or more when none of them got
// anything, the host's heap growth) and itself (let go or kept, every
// copy sent to it or not). CheckRow sets row_ok to 1 when the measures
// keep within it, else 0 and says on the error stream what broke it.
struct PeerRowBound {
  double othersP99Ms = 250;
  int pauses = 0;
  double heapMb = 0;     // 0: not this row's measure
  int letGo = -1;        // 1 let go, 0 kept, -1 either
  bool everyCopy = false;
  double letGoWithinS = 0;  // 0: not this row's measure
};
struct PeerRowMeasure {
  double othersP99Ms = 0;
  int pauses = 0;
  double heapMb = 0;
  bool letGo = false;
  int64_t copiesSent = 0;
  int64_t copiesGot = 0;
  double letGoS = -1;
};

void CheckRow(benchmark::State& state, const PeerRowBound& bound, const PeerRowMeasure& measure) {
  std::string broken;
  if (measure.othersP99Ms > bound.othersP99Ms) broken += " others' p99 " + std::to_string(measure.othersP99Ms) + " ms;";
  if (measure.pauses > bound.pauses) broken += " " + std::to_string(measure.pauses) + " pauses;";
  if (bound.heapMb > 0 && measure.heapMb > bound.heapMb) broken += " heap " + std::to_string(measure.heapMb) + " MB;";
  if (bound.letGo >= 0 && measure.letGo != (bound.letGo == 1)) broken += measure.letGo ? " let go;" : " kept;";
  if (bound.letGoWithinS > 0 && measure.letGo && measure.letGoS > bound.letGoWithinS) {
    broken += " let go after " + std::to_string(measure.letGoS) + " s;";
  }
  if (bound.everyCopy && measure.copiesGot != measure.copiesSent) {
    broken += " " + std::to_string(measure.copiesGot) + " of " + std::to_string(measure.copiesSent) + " copies;";
  }
  state.counters["row_ok"] = broken.empty() ? 1 : 0;
  if (!broken.empty()) std::fprintf(stderr, "broke its row:%s\n", broken.c_str());
}

// Sixteen players, 60 messages a second each for ten seconds; argument 0
// addresses them round-robin to the others, 1 to everybody.
void SixteenPlayers(benchmark::State& state) {
  constexpr int kPlayers = 16;
  constexpr int kRate = 60;
  constexpr int kSeconds = 10;
  const bool broadcast = state.range(0) == 1;
  SetUpLayer();
  for (auto _ : state) {
    Host host(10);
    std::vector<Player> players(kPlayers);
    for (int i = 0; i < kPlayers; ++i) {
      if (!host.hosted || !players[static_cast<size_t>(i)].Join(host.port, "p")) {
        state.SkipWithError("could not set the session up");
        return;
      }
    }
    // next[receiver][sender]: the sequence number expected next.
    std::vector<std::vector<int>> next(kPlayers, std::vector<int>(kPlayers, 0));
    std::vector<int> sent(kPlayers, 0);
    std::atomic<bool> sending{true};
    std::atomic<int64_t> faults{0};
    std::vector<double> latencies;
    std::thread receiver([&] {
      const NlGroup group = nlGroupCreate();
      for (const Player& p : players) nlGroupAddSocket(group, p.socket);
      NlSocket ready[kPlayers];
      // After the last send, until a second passes without a message.
      int64_t lastArrival = NowNs();
      while (sending || NowNs() - lastArrival < 1000000000LL) {
        const int32_t count = nlPollGroup(group, kNlReadStatus, ready, kPlayers, 5);
        for (int32_t r = 0; r < count; ++r) {
          const int receiver = static_cast<int>(
              std::find_if(players.begin(), players.end(),
                           [&](const Player& p) { return p.socket == ready[r]; }) -
              players.begin());
          NetPacket packet;
          while (ReadPacket(ready[r], &packet, nullptr) == PacketRead::kPacket) {
            int from = 0, sequence = 0;
            long long stamp = 0;
            std::sscanf(reinterpret_cast<const char*>(packet.payload), "%d:%d:%lld", &from,
                        &sequence, &stamp);
            const int64_t now = NowNs();
            lastArrival = now;
            latencies.push_back(static_cast<double>(now - stamp) / 1e6);
            if (from < 0 || from >= kPlayers || sequence < next[receiver][from]) {
              ++faults;  // doubled, reordered or foreign
            } else if (broadcast && sequence > next[receiver][from]) {
              faults += sequence - next[receiver][from];  // dropped
            }
            if (from >= 0 && from < kPlayers) next[receiver][from] = sequence + 1;
          }
        }
      }
      nlGroupDestroy(group);
    });
    const auto start = Clock::now();
    for (int tick = 0; tick < kRate * kSeconds; ++tick) {
      for (int i = 0; i < kPlayers; ++i) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(
                                                  (tick * kPlayers + i) * 1000000LL / (kRate * kPlayers)));
        int32_t to = kEveryPlayer;
        if (!broadcast) to = players[static_cast<size_t>((i + 1 + tick % (kPlayers - 1)) % kPlayers)].id;
        char text[64];
        std::snprintf(text, sizeof text, "%d:%d:%lld", i, sent[static_cast<size_t>(i)],
                      static_cast<long long>(NowNs()));
        if (players[static_cast<size_t>(i)].Send(to, text)) ++sent[static_cast<size_t>(i)];
      }
    }
    sending = false;
    receiver.join();
    // Unicast: each sender's numbers are spread over its receivers, so the
    // tally counts what arrived against what was sent.
    int64_t expected = 0;
    for (int s : sent) expected += broadcast ? static_cast<int64_t>(s) * (kPlayers - 1) : s;
    const int64_t arrived = static_cast<int64_t>(latencies.size());
    state.counters["sent"] = static_cast<double>(expected);
    state.counters["lost_or_extra"] = static_cast<double>(std::llabs(expected - arrived));
    state.counters["out_of_order"] = static_cast<double>(faults.load());
    state.counters["median_ms"] = Percentile(latencies, 0.5);
    state.counters["p99_ms"] = Percentile(latencies, 0.99);
    state.counters["worker_cpu_s"] = WorkerCpuSeconds();
    // A game's stream: its own delivery is the others'; none lost.
    PeerRowMeasure row;
    row.othersP99Ms = state.counters["p99_ms"];
    row.copiesSent = expected;
    row.copiesGot = faults.load() == 0 ? arrived : -1;
    CheckRow(state, {.othersP99Ms = 100, .letGo = 0, .everyCopy = true}, row);
    for (Player& p : players) nlClose(p.socket);
  }
}
BENCHMARK(SixteenPlayers)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

// Plain TCP ping-pong on loopback: the yardstick. Microseconds per trip.
double RawRoundTripUs(int trips) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(listener, 1);
  socklen_t length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const int client = socket(AF_INET, SOCK_STREAM, 0);
  connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
  const int server = accept(listener, nullptr, nullptr);
  const int on = 1;
  for (int fd : {client, server}) setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  std::thread echo([&] {
    char byte[64];
    for (int i = 0; i < trips; ++i) {
      if (recv(server, byte, sizeof byte, 0) <= 0) break;
      send(server, byte, 40, 0);
    }
  });
  char message[64] = {};
  const auto start = Clock::now();
  for (int i = 0; i < trips; ++i) {
    send(client, message, 40, 0);
    recv(client, message, sizeof message, 0);
  }
  const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count() / trips;
  echo.join();
  for (int fd : {client, server, listener}) close(fd);
  return us;
}

// A -> host -> B -> host -> A, the worker passing every argument
// milliseconds, against the yardstick.
void RoundTrip(benchmark::State& state) {
  const int32_t passSleepMs = static_cast<int32_t>(state.range(0));
  const int trips = passSleepMs == 0 ? 2000 : 100;
  SetUpLayer();
  for (auto _ : state) {
    const double rawUs = RawRoundTripUs(4000);
    Host host(passSleepMs);
    Player a, b;
    if (!host.hosted || !a.Join(host.port, "A") || !b.Join(host.port, "B")) {
      state.SkipWithError("could not set the session up");
      return;
    }
    std::atomic<bool> running{true};
    std::thread echo([&] {
      NetPacket packet;
      while (running) {
        if (b.Receive(&packet)) b.Send(a.id, reinterpret_cast<const char*>(packet.payload));
      }
    });
    NetPacket reply;
    bool lost = false;
    const auto start = Clock::now();
    for (int i = 0; i < trips && !lost; ++i) {
      a.Send(b.id, "ping");
      lost = !a.Receive(&reply);
    }
    const double sessionUs =
        std::chrono::duration<double, std::micro>(Clock::now() - start).count() / trips;
    running = false;
    echo.join();
    if (lost) state.SkipWithError("a ping got no answer");
    state.SetIterationTime(sessionUs / 1e6);
    state.counters["raw_tcp_us"] = rawUs;
    state.counters["session_us"] = sessionUs;
    state.counters["ratio"] = sessionUs / rawUs;
    for (Player* p : {&a, &b}) {
      nlGroupDestroy(p->group);
      nlClose(p->socket);
    }
  }
}
BENCHMARK(RoundTrip)->Arg(10)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Beside peers that misbehave: the round trip of two players who have
// nothing to do with them, and the host's passes a second.

// A plain descriptor connected to the host, its receive buffer set first
// (0: the system's).
int RawConnect(uint16_t port, int receiveBuffer) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (receiveBuffer > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A packet as the socket layer frames it on the wire.
std::string RawFrame(const NetPacket& packet) {
  uint8_t bytes[kNetPacketSize];
  const int32_t size = EncodeNetPacket(packet, bytes);
  std::string frame = {'N', 'L', static_cast<char>(size >> 8), static_cast<char>(size & 255)};
  return frame.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
}

void RawJoin(int fd, const char* name) {
  const std::string frame = RawFrame(JoinRequest(name));
  send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
}

// The ids of the host's players of that name, read between passes.
std::vector<int32_t> IdsNamed(NetSession& session, const char* name) {
  std::vector<int32_t> ids;
  SessionLock hold(session);
  for (const NetPlayer* p = session.remotePlayers.List().first; p; p = p->next) {
    if (std::strcmp(p->name, name) == 0) ids.push_back(p->id);
  }
  return ids;
}

bool WaitForPlayers(NetSession& session, int32_t count) {
  const auto end = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < end) {
    {
      SessionLock hold(session);
      if (session.remotePlayers.Count() >= count) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

// Round trips of A and B (B echoes what A sends; both skip everything
// else) for the given time, in milliseconds, and the host's passes.
struct Trips {
  std::vector<double> ms;
  double passesPerSecond = 0;
  bool lost = false;
};

Trips PingPong(Host& host, Player& a, Player& b, double seconds) {
  Trips trips;
  std::atomic<bool> running{true};
  std::thread echo([&] {
    NetPacket packet;
    while (running) {
      if (b.Receive(&packet) && packet.sender == a.id) {
        b.Send(a.id, reinterpret_cast<const char*>(packet.payload));
      }
    }
  });
  const uint64_t passes = host.session->passes.load();
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration<double>(seconds);
  for (int i = 0; Clock::now() < end && !trips.lost; ++i) {
    const std::string text = "ping:" + std::to_string(i);
    const auto sent = Clock::now();
    a.Send(b.id, text);
    NetPacket reply;
    const auto giveUp = sent + std::chrono::seconds(30);
    bool answered = false;
    while (!answered && Clock::now() < giveUp) {
      answered = a.Receive(&reply) && reply.sender == b.id &&
                 text == reinterpret_cast<const char*>(reply.payload);
    }
    trips.lost = !answered;
    trips.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
  }
  trips.passesPerSecond = static_cast<double>(host.session->passes.load() - passes) /
                          std::chrono::duration<double>(Clock::now() - start).count();
  running = false;
  echo.join();
  return trips;
}

// The others' side of a row: their round trip's p99.
PeerRowMeasure Report(benchmark::State& state, Trips& trips) {
  if (trips.lost) state.SkipWithError("a ping got no answer");
  state.counters["trips"] = static_cast<double>(trips.ms.size());
  state.counters["rtt_p50_ms"] = Percentile(trips.ms, 0.5);
  state.counters["rtt_p99_ms"] = Percentile(trips.ms, 0.99);
  state.counters["rtt_max_ms"] = trips.ms.empty() ? 0 : trips.ms.back();
  state.counters["passes_per_s"] = trips.passesPerSecond;
  PeerRowMeasure measure;
  measure.othersP99Ms = state.counters["rtt_p99_ms"];
  return measure;
}

// Seconds from start until none of the ids is a player of the host, -1
// while one still is; checked every 5 ms by a thread of its own.
class GoneWatch {
 public:
  GoneWatch(NetSession& session, std::vector<int32_t> ids)
      : session_(session), ids_(std::move(ids)), start_(Clock::now()),
        thread_([this] { Run(); }) {}
  ~GoneWatch() {
    stop_ = true;
    thread_.join();
  }
  double FirstGone() const { return first_; }
  double LastGone() const { return last_; }

 private:
  void Run() {
    while (!stop_ && last_ < 0) {
      int gone = 0;
      {
        SessionLock hold(session_);
        for (int32_t id : ids_) gone += session_.remotePlayers.Find(id) ? 0 : 1;
      }
      const double now = std::chrono::duration<double>(Clock::now() - start_).count();
      if (gone > 0 && first_ < 0) first_ = now;
      if (gone == static_cast<int>(ids_.size())) last_ = now;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  NetSession& session_;
  std::vector<int32_t> ids_;
  Clock::time_point start_;
  std::atomic<double> first_{-1};
  std::atomic<double> last_{-1};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Connections (4 KB receive buffers) that join and never read, and a
// player's thread that sends each of them 1 KB messages as fast as the
// host takes them.
class DeafFlood {
 public:
  // Joins count of them to a host that has others players besides, and
  // has from flood them; false when they did not join.
  bool Start(Host& host, int count, int32_t others, Player& from) {
    for (int i = 0; i < count; ++i) {
      fds_.push_back(RawConnect(host.port, 4096));
      RawJoin(fds_.back(), "deaf");
    }
    if (!WaitForPlayers(*host.session, others + count)) return false;
    ids_ = IdsNamed(*host.session, "deaf");
    flooder_ = std::thread([this, &from] {
      const std::string text(1000, 'd');
      while (flooding_) {
        for (int32_t id : ids_) from.Send(id, text);
      }
    });
    return true;
  }
  const std::vector<int32_t>& Ids() const { return ids_; }
  ~DeafFlood() {
    flooding_ = false;
    if (flooder_.joinable()) flooder_.join();
    for (int fd : fds_) close(fd);
  }

 private:
  std::vector<int> fds_;
  std::vector<int32_t> ids_;
  std::atomic<bool> flooding_{true};
  std::thread flooder_;
};

// Argument connections join and never read; one peer sends each of them
// 1 KB messages as fast as the host takes them.
void BesideDeafPeers(benchmark::State& state) {
  const int deafCount = static_cast<int>(state.range(0));
  SetUpLayer();
  for (auto _ : state) {
    Host host(10);
    Player a, b, flood;
    if (!host.hosted || !a.Join(host.port, "A") || !b.Join(host.port, "B") ||
        !flood.Join(host.port, "flood")) {
      state.SkipWithError("could not set the session up");
      return;
    }
    Trips trips;
    double first = -1, last = -1;
    {
      DeafFlood deaf;
      if (!deaf.Start(host, deafCount, 3, flood)) {
        state.SkipWithError("the deaf peers did not join");
        return;
      }
      GoneWatch watch(*host.session, deaf.Ids());
      trips = PingPong(host, a, b, 3.0);
      // Until the last is let go (and a second more), at most 30 seconds.
      for (int more = 0; more < 30 && !trips.lost; ++more) {
        const bool allGone = watch.LastGone() >= 0;
        Trips next = PingPong(host, a, b, 1.0);
        trips.ms.insert(trips.ms.end(), next.ms.begin(), next.ms.end());
        trips.lost = next.lost;
        if (allGone) break;
      }
      first = watch.FirstGone();
      last = watch.LastGone();
    }
    PeerRowMeasure row = Report(state, trips);
    state.counters["deaf_first_gone_s"] = first;
    state.counters["deaf_last_gone_s"] = last;
    row.letGo = last >= 0;
    CheckRow(state, {.letGo = 1}, row);
    for (Player* p : {&a, &b, &flood}) {
      nlGroupDestroy(p->group);
      nlClose(p->socket);
    }
  }
}
BENCHMARK(BesideDeafPeers)->Arg(1)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond);

// A peer with a 4 KB receive buffer that empties it every 450 ms, while
// four players send it 1 KB messages as fast as the host takes them, for
// 6 seconds.
void BesideASlowReader(benchmark::State& state) {
  SetUpLayer();
  for (auto _ : state) {
    Host host(10);
    Player a, b;
    std::vector<Player> senders(4);
    bool ready = host.hosted && a.Join(host.port, "A") && b.Join(host.port, "B");
    for (Player& s : senders) ready = ready && s.Join(host.port, "sender");
    const int slow = RawConnect(host.port, 4096);
    RawJoin(slow, "slow");
    if (!ready || !WaitForPlayers(*host.session, 7)) {
      state.SkipWithError("could not set the session up");
      return;
    }
    const int32_t slowId = IdsNamed(*host.session, "slow").at(0);
    std::atomic<bool> running{true};
    std::atomic<int64_t> bytesRead{0};
    std::thread reader([&] {
      char buffer[65536];
      while (running) {
        std::this_thread::sleep_for(std::chrono::milliseconds(450));
        for (;;) {
          const ssize_t n = recv(slow, buffer, sizeof buffer, MSG_DONTWAIT);
          if (n <= 0) break;
          bytesRead += n;
        }
      }
    });
    std::vector<std::thread> sending;
    for (Player& s : senders) {
      sending.emplace_back([&] {
        const std::string text(1000, 's');
        while (running) s.Send(slowId, text);
      });
    }
    Trips trips;
    double gone = -1;
    {
      GoneWatch watch(*host.session, {slowId});
      trips = PingPong(host, a, b, 6.0);
      gone = watch.LastGone();
    }
    running = false;
    for (std::thread& t : sending) t.join();
    reader.join();
    Report(state, trips);
    state.counters["slow_let_go_s"] = gone;
    state.counters["slow_read_kb"] = static_cast<double>(bytesRead.load()) / 1024;
    close(slow);
    for (Player* p : {&a, &b}) {
      nlGroupDestroy(p->group);
      nlClose(p->socket);
    }
    for (Player& s : senders) nlClose(s.socket);
  }
}
BENCHMARK(BesideASlowReader)->Iterations(1)->Unit(benchmark::kSecond);

// Argument players on connections that read (at most 256 a connection),
// one more broadcasting 32-byte messages as fast as the host takes them,
// for 5 seconds; copies_per_s is what the readers got.
void BesideABroadcastFlood(benchmark::State& state) {
  const int crowdCount = static_cast<int>(state.range(0));
  SetUpLayer();
  for (auto _ : state) {
    Host host(10);
    Player a, b, caster;
    if (!host.hosted || !a.Join(host.port, "A") || !b.Join(host.port, "B") ||
        !caster.Join(host.port, "caster")) {
      state.SkipWithError("could not set the session up");
      return;
    }
    std::vector<NlSocket> crowd;
    for (int left = crowdCount; left > 0; left -= 256) {
      const int here = std::min(left, 256);
      Player first;
      if (!first.Join(host.port, "crowd")) {
        state.SkipWithError("the crowd did not join");
        return;
      }
      const NetPacket join = JoinRequest("crowd");
      for (int i = 1; i < here; ++i) SendWaiting(first.socket, join);
      crowd.push_back(first.socket);
    }
    if (!WaitForPlayers(*host.session, 3 + crowdCount)) {
      state.SkipWithError("the crowd did not join");
      return;
    }
    std::atomic<bool> running{true};
    std::atomic<int64_t> copies{0};
    std::thread readers([&] {
      const NlGroup group = nlGroupCreate();
      for (NlSocket s : crowd) nlGroupAddSocket(group, s);
      std::vector<NlSocket> ready(crowd.size());
      NetPacket packet;
      while (running) {
        const int32_t n = nlPollGroup(group, kNlReadStatus, ready.data(),
                                      static_cast<int32_t>(ready.size()), 5);
        for (int32_t i = 0; i < n; ++i) {
          while (ReadPacket(ready[static_cast<size_t>(i)], &packet, nullptr) == PacketRead::kPacket) {
            if (packet.type == MsgData) ++copies;
          }
        }
      }
      nlGroupDestroy(group);
    });
    std::thread broadcaster([&] {
      const std::string text(32, 'b');
      while (running) caster.Send(kEveryPlayer, text);
    });
    const auto start = Clock::now();
    const int64_t before = copies.load();
    Trips trips = PingPong(host, a, b, 5.0);
    const double copiesPerSecond = static_cast<double>(copies.load() - before) /
                                   std::chrono::duration<double>(Clock::now() - start).count();
    running = false;
    broadcaster.join();
    readers.join();
    PeerRowMeasure row = Report(state, trips);
    state.counters["copies_per_s"] = copiesPerSecond;
    row.letGo = static_cast<int>(IdsNamed(*host.session, "crowd").size()) < crowdCount;
    CheckRow(state, {.letGo = 0}, row);
    for (NlSocket s : crowd) nlClose(s);
    for (Player* p : {&a, &b, &caster}) {
      nlGroupDestroy(p->group);
      nlClose(p->socket);
    }
  }
}
BENCHMARK(BesideABroadcastFlood)->Arg(16)->Arg(256)->Arg(1024)->Iterations(1)->Unit(benchmark::kSecond);

// A program's one connection to a host that stops reading: a listener of
// the benchmark's own answers the joins of the query player and of one
// player and the hello, then reads nothing more.
struct HungHost {
  HungHost() {
    listener = nlOpen(0, NL_RELIABLE_PACKETS);
    NlAddress address;
    if (listener != kNlInvalid && nlListen(listener) && nlGetLocalAddr(listener, &address)) {
      port = address.port;
    }
  }
  ~HungHost() {
    if (connection != kNlInvalid) nlClose(connection);
    if (listener != kNlInvalid) nlClose(listener);
  }
  // Accepts the program and answers its three requests; false after 5 s.
  bool Serve() {
    const auto end = Clock::now() + std::chrono::seconds(5);
    int32_t nextId = 200;
    int answered = 0;
    NetPacket packet;
    while (answered < 3 && Clock::now() < end) {
      if (connection == kNlInvalid) connection = nlAcceptConnection(listener);
      if (connection == kNlInvalid ||
          ReadPacket(connection, &packet, nullptr) != PacketRead::kPacket) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      NetPacket answer;
      answer.sender = kServerId;
      answer.type = packet.type == MsgJoin ? uint8_t{MsgJoinReply} : packet.type;
      answer.recipient = packet.type == MsgJoin ? nextId++ : packet.sender;
      if (packet.type == MsgHello) SetPacketInteger(answer, 1);
      if (!SendWaiting(connection, answer)) return false;
      ++answered;
    }
    return answered == 3;
  }

  NlSocket listener = kNlInvalid;
  NlSocket connection = kNlInvalid;
  uint16_t port = 0;
};

// A program whose host stops reading sends 1 KB messages until one answers
// 0 (the backlog and the system's buffers full; refusal_ms is how long that
// send took), then argument more: their mean and longest time, and how
// many of them were taken (none: the host still reads nothing).
void SendsToAHungHost(benchmark::State& state) {
  const int later = static_cast<int>(state.range(0));
  SetUpLayer();
  for (auto _ : state) {
    HungHost host;
    Program own;
    NetSession* program = own.session;
    bool served = false;
    std::thread server([&] { served = host.Serve(); });
    const bool joined = host.port != 0 && JoinSession(*program, "", host.port);
    const int32_t player = joined ? AddLocalPlayer(*program, "player") : -1;
    server.join();
    if (served && player > 0) {
      const std::string text(1000, 'h');
      auto timed = [&] {
        const auto start = Clock::now();
        const bool sent = SendTextMessage(*program, player, kEveryPlayer, text.c_str());
        return std::make_pair(
            sent, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      };
      int64_t filled = 0;
      std::pair<bool, double> send;
      while ((send = timed()).first) ++filled;
      state.counters["filled"] = static_cast<double>(filled);
      state.counters["refusal_ms"] = send.second;
      double total = 0, longest = 0;
      int taken = 0;
      for (int i = 0; i < later; ++i) {
        send = timed();
        taken += send.first ? 1 : 0;
        total += send.second;
        longest = std::max(longest, send.second);
      }
      state.counters["later_mean_ms"] = total / later;
      state.counters["later_longest_ms"] = longest;
      state.counters["later_taken"] = taken;
    } else {
      state.SkipWithError("the program did not join");
    }
  }
}
BENCHMARK(SendsToAHungHost)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond);

// A program's player sends argument messages of 1 KB in a row to a player
// that reads, through a hosted session: how many arrive, and how fast.
void BurstToAReadingHost(benchmark::State& state) {
  const int64_t count = state.range(0);
  SetUpLayer();
  for (auto _ : state) {
    Host host(10);
    Player reader;
    Program own;
    NetSession* program = own.session;
    const bool ready = host.hosted && reader.Join(host.port, "reader") &&
                       JoinSession(*program, "", host.port);
    const int32_t player = ready ? AddLocalPlayer(*program, "player") : -1;
    if (player > 0) {
      std::atomic<int64_t> got{0};
      std::thread reading([&] {
        NetPacket packet;
        while (got < count && reader.Receive(&packet)) {
          if (packet.type == MsgData) ++got;
        }
      });
      const auto start = Clock::now();
      int64_t taken = 0;
      const std::string text(1000, 'r');
      for (int64_t i = 0; i < count; ++i) {
        taken += SendTextMessage(*program, player, reader.id, text.c_str()) ? 1 : 0;
      }
      reading.join();
      const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
      state.counters["taken"] = static_cast<double>(taken);
      state.counters["arrived"] = static_cast<double>(got.load());
      state.counters["seconds"] = seconds;
    } else {
      state.SkipWithError("could not set the session up");
    }
    nlGroupDestroy(reader.group);
    nlClose(reader.socket);
  }
}
BENCHMARK(BurstToAReadingHost)->Arg(20000)->Iterations(1)->Unit(benchmark::kSecond);


// Players on their own connections broadcasting textSize-byte messages at
// rate a second each, and a thread that reads them all: the time from
// send to arrival, and every arrival's time.
class TimedBroadcasts {
 public:
  bool Join(uint16_t port, int count) {
    players_.resize(static_cast<size_t>(count));
    for (Player& p : players_) {
      if (!p.Join(port, "caster")) return false;
    }
    return true;
  }
  // Sends for seconds, then reads until a second passes without a message.
  void Run(int rate, size_t textSize, double seconds) {
    std::atomic<bool> sending{true};
    std::thread receiver([&] { Receive(sending); });
    const int count = static_cast<int>(players_.size());
    const int ticks = static_cast<int>(seconds * rate);
    const auto start = Clock::now();
    for (int tick = 0; tick < ticks; ++tick) {
      for (int i = 0; i < count; ++i) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(
                                                  (static_cast<int64_t>(tick) * count + i) * 1000000LL / (rate * count)));
        char head[64];
        std::snprintf(head, sizeof head, "%d:%d:%lld:", i, tick, static_cast<long long>(NowNs()));
        std::string text = head;
        text.resize(std::max(textSize, text.size()), 'b');
        sent_ += players_[static_cast<size_t>(i)].Send(kEveryPlayer, text) ? 1 : 0;
      }
    }
    sending = false;
    receiver.join();
  }
  // Broadcasts the host took.
  int64_t Sent() const { return sent_; }
  // The others' side of a row: their p99 and pauses.
  PeerRowMeasure Report(benchmark::State& state, int64_t startNs) {
    std::vector<double> late;  // the second half
    for (size_t i = 0; i < latencies_.size(); ++i) {
      if (arrivals_[i] - startNs >= (arrivals_.back() - startNs) / 2) late.push_back(latencies_[i]);
    }
    state.counters["arrivals"] = static_cast<double>(latencies_.size());
    state.counters["p50_ms"] = Percentile(latencies_, 0.5);
    state.counters["p99_ms"] = Percentile(latencies_, 0.99);
    state.counters["longest_ms"] = latencies_.empty() ? 0 : latencies_.back();
    state.counters["late_half_p99_ms"] = Percentile(late, 0.99);
    // Moments when no player got anything for 0.2 s or more.
    std::sort(arrivals_.begin(), arrivals_.end());
    int pauses = 0;
    int64_t longestGap = 0;
    for (size_t i = 1; i < arrivals_.size(); ++i) {
      const int64_t gap = arrivals_[i] - arrivals_[i - 1];
      longestGap = std::max(longestGap, gap);
      if (gap >= 200000000LL) ++pauses;
    }
    state.counters["pauses_200ms"] = pauses;
    state.counters["longest_silence_ms"] = static_cast<double>(longestGap) / 1e6;
    PeerRowMeasure measure;
    measure.othersP99Ms = state.counters["p99_ms"];
    measure.pauses = pauses;
    return measure;
  }
  ~TimedBroadcasts() {
    for (Player& p : players_) nlClose(p.socket);
  }

 private:
  void Receive(const std::atomic<bool>& sending) {
    const NlGroup group = nlGroupCreate();
    for (const Player& p : players_) nlGroupAddSocket(group, p.socket);
    std::vector<NlSocket> ready(players_.size());
    int64_t lastArrival = NowNs();
    NetPacket packet;
    while (sending || NowNs() - lastArrival < 1000000000LL) {
      const int32_t n = nlPollGroup(group, kNlReadStatus, ready.data(), static_cast<int32_t>(ready.size()), 5);
      for (int32_t r = 0; r < n; ++r) {
        while (ReadPacket(ready[static_cast<size_t>(r)], &packet, nullptr) == PacketRead::kPacket) {
          int from = 0, tick = 0;
          long long stamp = 0;
          if (std::sscanf(reinterpret_cast<const char*>(packet.payload), "%d:%d:%lld:", &from, &tick, &stamp) != 3) continue;
          lastArrival = NowNs();
          arrivals_.push_back(lastArrival);
          latencies_.push_back(static_cast<double>(lastArrival - stamp) / 1e6);
        }
      }
    }
    nlGroupDestroy(group);
  }

  std::vector<Player> players_;
  std::vector<double> latencies_;
  std::vector<int64_t> arrivals_;
  int64_t sent_ = 0;
};

// Joins count players on a plain descriptor; the host answers each.
void RawJoinMany(int fd, int count, const char* name) {
  for (int i = 0; i < count; ++i) RawJoin(fd, name);
}

// Four players broadcast 60 x 1 KB a second each for 10 seconds beside one
// more connection of 16 players that reads argument KB a second, steadily:
// it is sent 3.8 MB a second. The others' delivery, and when it is let go.
void BesideASteadySlowReader(benchmark::State& state) {
  const int64_t bytesPerSecond = state.range(0) * 1024;
  SetUpLayer();
  for (auto _ : state) {
    Host host(10);
    TimedBroadcasts casters;
    const int slow = RawConnect(host.port, 64 * 1024);
    RawJoinMany(slow, 16, "slow");
    if (!host.hosted || !casters.Join(host.port, 4) || !WaitForPlayers(*host.session, 20)) {
      state.SkipWithError("could not set the session up");
      return;
    }
    std::atomic<bool> reading{true};
    std::atomic<int64_t> bytesRead{0};
    std::thread reader([&] {
      std::vector<char> buffer(1 << 20);
      const auto start = Clock::now();
      while (reading) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        const int64_t allowed = static_cast<int64_t>(elapsed * static_cast<double>(bytesPerSecond)) - bytesRead;
        if (allowed <= 0) continue;
        const ssize_t n = recv(slow, buffer.data(), static_cast<size_t>(std::min<int64_t>(allowed, 1 << 20)), MSG_DONTWAIT);
        if (n == 0) break;  // let go: the host closed it
        if (n > 0) bytesRead += n;
      }
    });
    const int64_t startNs = NowNs();
    double gone = -1;
    {
      GoneWatch watch(*host.session, IdsNamed(*host.session, "slow"));
      casters.Run(60, 1000, 10.0);
      gone = watch.LastGone();
    }
    reading = false;
    reader.join();
    PeerRowMeasure row = casters.Report(state, startNs);
    state.counters["slow_let_go_s"] = gone;
    state.counters["slow_read_kb"] = static_cast<double>(bytesRead.load()) / 1024;
    row.letGo = gone >= 0;
    CheckRow(state, {.letGo = 1}, row);
    close(slow);
  }
}
BENCHMARK(BesideASteadySlowReader)->Arg(1536)->Arg(64)->Iterations(1)->Unit(benchmark::kSecond);

// Sixteen players broadcast 60 x 64 B a second each for 10 seconds beside
// a connection of 64 players that joins, reads nothing, and joins again
// once it is let go, over and over.
void BesideAReturningPeer(benchmark::State& state) {
  SetUpLayer();
  for (auto _ : state) {
    Host host(10);
    TimedBroadcasts casters;
    if (!host.hosted || !casters.Join(host.port, 16)) {
      state.SkipWithError("could not set the session up");
      return;
    }
    std::atomic<bool> running{true};
    std::atomic<int> letGo{0};
    std::thread returning([&] {
      while (running) {
        const int fd = RawConnect(host.port, 0);
        RawJoinMany(fd, 64, "stops");
        const auto giveUp = Clock::now() + std::chrono::seconds(20);
        bool joined = false;
        while (running && Clock::now() < giveUp) {
          const size_t here = IdsNamed(*host.session, "stops").size();
          joined = joined || here == 64;
          if (joined && here == 0) {
            ++letGo;
            break;
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        close(fd);
      }
    });
    const int64_t startNs = NowNs();
    casters.Run(60, 64, 10.0);
    running = false;
    returning.join();
    PeerRowMeasure row = casters.Report(state, startNs);
    state.counters["let_go"] = letGo.load();
    row.letGo = letGo.load() > 0;
    CheckRow(state, {.letGo = 1}, row);
  }
}
BENCHMARK(BesideAReturningPeer)->Iterations(1)->Unit(benchmark::kSecond);

// Bytes on the process's heap just now.
double HeapMb() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// Argument connections (4 KB receive buffers) join and never read; one
// player sends each of them 1 KB messages as fast as the host takes them,
// until all are let go: the most the heap grew meanwhile. The host's
// sockets keep 64 KB for the system to send, so that the system's own
// buffers fill within seconds rather than a minute.
void DeafPeersHostMemory(benchmark::State& state) {
  const int deafCount = static_cast<int>(state.range(0));
  SetUpLayer();
  NlLayerSettings settings = GetNlLayerSettings();
  settings.sendBufferBytes = 64 * 1024;
  SetNlLayerSettings(settings);
  for (auto _ : state) {
    const double before = HeapMb();
    Host host(10);
    Player flood;
    if (!host.hosted || !flood.Join(host.port, "flood")) {
      state.SkipWithError("could not set the session up");
      return;
    }
    double peak = 0, gone = -1;
    {
      DeafFlood deaf;
      if (!deaf.Start(host, deafCount, 1, flood)) {
        state.SkipWithError("the deaf peers did not join");
        return;
      }
      GoneWatch watch(*host.session, deaf.Ids());
      const auto end = Clock::now() + std::chrono::seconds(60);
      while (watch.LastGone() < 0 && Clock::now() < end) {
        peak = std::max(peak, HeapMb() - before);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      gone = watch.LastGone();
    }
    state.counters["peak_heap_mb"] = peak;
    state.counters["all_let_go_s"] = gone;
    PeerRowMeasure row;
    row.heapMb = peak;
    row.letGo = gone >= 0;
    CheckRow(state, {.heapMb = 40, .letGo = 1}, row);
    nlClose(flood.socket);
  }
}
BENCHMARK(DeafPeersHostMemory)->Arg(90)->Iterations(1)->Unit(benchmark::kSecond);

// Counts the messages a connection gets, read by a thread of its own that
// waits in the system while nothing comes.
class CountingReader {
 public:
  explicit CountingReader(NlSocket socket) : thread_([this, socket] { Read(socket); }) {}
  ~CountingReader() { Stop(); }
  void Stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
  }
  int Count() const { return count_; }

 private:
  void Read(NlSocket socket) {
    const NlGroup group = nlGroupCreate();
    nlGroupAddSocket(group, socket);
    NetPacket packet;
    NlSocket ready;
    while (running_) {
      while (ReadPacket(socket, &packet, nullptr) == PacketRead::kPacket) {
        if (packet.type == MsgData) ++count_;
      }
      nlPollGroup(group, kNlReadStatus, &ready, 1, 1);
    }
    nlGroupDestroy(group);
  }
  std::atomic<bool> running_{true};
  std::atomic<int> count_{0};
  std::thread thread_;
};

// Waits until count() reaches target, at most 30 seconds; the seconds
// from start.
double SecondsUntil(const std::function<int()>& count, int target, Clock::time_point start) {
  const auto giveUp = Clock::now() + std::chrono::seconds(30);
  while (count() < target && Clock::now() < giveUp) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Each sender writes its burst from a thread of its own while the worker is
// held, so that one pass reads them all.
void BurstWhileHeld(Host& host, std::vector<Player>& senders, const std::function<void(Player&)>& burst) {
  SessionLock hold(*host.session);
  std::vector<std::thread> sending;
  for (Player& s : senders) sending.emplace_back([&] { burst(s); });
  for (std::thread& t : sending) t.join();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // on their way to the host
}

// Argument 0 players on one connection that reads all the time; argument 1
// senders each write argument 2 broadcasts of 1 KB (and argument 3
// messages to each of the reader's players) while the worker is held, so
// that one pass reads them all: how many copies the reader got.
void BurstAtAReader(benchmark::State& state) {
  const int players = static_cast<int>(state.range(0));
  const int senderCount = static_cast<int>(state.range(1));
  const int broadcasts = static_cast<int>(state.range(2));
  const int direct = static_cast<int>(state.range(3));
  SetUpLayer();
  for (auto _ : state) {
    Host host(10);
    Player reader;
    bool ready = host.hosted && reader.Join(host.port, "reader");
    std::vector<int32_t> readerIds{reader.id};
    const NetPacket join = JoinRequest("reader");
    for (int i = 1; ready && i < players; ++i) ready = SendWaiting(reader.socket, join);
    NetPacket packet;
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (ready && static_cast<int>(readerIds.size()) < players && Clock::now() < end) {
      if (ReadPacket(reader.socket, &packet, nullptr) == PacketRead::kPacket && packet.type == MsgJoinReply) {
        readerIds.push_back(packet.recipient);
      }
    }
    std::vector<Player> senders(static_cast<size_t>(senderCount));
    for (Player& s : senders) ready = ready && s.Join(host.port, "sender");
    if (!ready || static_cast<int>(readerIds.size()) < players) {
      state.SkipWithError("could not set the session up");
      return;
    }
    CountingReader got(reader.socket);
    const std::string text(1000, 'x');
    const auto start = Clock::now();
    BurstWhileHeld(host, senders, [&](Player& s) {
      for (int b = 0; b < broadcasts; ++b) s.Send(kEveryPlayer, text);
      for (int d = 0; d < direct; ++d) {
        for (int32_t to : readerIds) s.Send(to, text);
      }
    });
    const int expected = players * senderCount * (broadcasts + direct);
    state.counters["seconds"] = SecondsUntil([&] { return got.Count(); }, expected, start);
    got.Stop();
    state.counters["expected"] = expected;
    state.counters["got"] = got.Count();
    state.counters["reader_stays"] = IdsNamed(*host.session, "reader").size() == static_cast<size_t>(players) ? 1 : 0;
    PeerRowMeasure row;
    row.letGo = state.counters["reader_stays"] == 0;
    row.copiesSent = expected;
    row.copiesGot = got.Count();
    CheckRow(state, {.letGo = 0, .everyCopy = true}, row);
    nlClose(reader.socket);
    for (Player& s : senders) nlClose(s.socket);
  }
}
BENCHMARK(BurstAtAReader)
    ->Args({16, 40, 1, 0})
    ->Args({16, 60, 1, 0})
    ->Args({256, 3, 1, 0})
    ->Args({8, 12, 2, 6})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Twelve players on connections of their own each send 64 messages of 1 KB
// to one player of a program, while the worker is held: how many its queue
// got.
void BurstAtAProgram(benchmark::State& state) {
  constexpr int kSenders = 12;
  constexpr int kEach = 64;
  SetUpLayer();
  for (auto _ : state) {
    Host host(10);
    Program program;
    const int32_t player = host.hosted && JoinSession(*program.session, "", host.port)
                               ? AddLocalPlayer(*program.session, "player")
                               : -1;
    std::vector<Player> senders(kSenders);
    bool ready = player > 0;
    for (Player& s : senders) ready = ready && s.Join(host.port, "sender");
    if (!ready) {
      state.SkipWithError("could not set the session up");
      return;
    }
    const std::string text(1000, 'x');
    const auto start = Clock::now();
    BurstWhileHeld(host, senders, [&](Player& s) {
      for (int i = 0; i < kEach; ++i) s.Send(player, text);
    });
    const auto queued = [&] {
      SessionLock hold(*program.session);
      const NetPlayer* p = FindPlayer(program.session->localPlayers, player);
      return p ? p->queue.count : 0;
    };
    state.counters["seconds"] = SecondsUntil(queued, kSenders * kEach, start);
    state.counters["expected"] = kSenders * kEach;
    state.counters["got"] = queued();
    PeerRowMeasure row;
    row.copiesSent = kSenders * kEach;
    row.copiesGot = queued();
    CheckRow(state, {.letGo = -1, .everyCopy = true}, row);
    for (Player& s : senders) nlClose(s.socket);
  }
}
BENCHMARK(BurstAtAProgram)->Iterations(1)->Unit(benchmark::kSecond);

// How a plain descriptor's reader reads: with 1 MB recv calls as fast as
// bytes come, stopping for stopMs every everyMs when asked (0: never), as
// a machine that starves it now and then; or, with a pace, at most
// paceBytes every paceMs.
struct ReadPace {
  int everyMs = 0;
  int stopMs = 0;
  size_t paceBytes = 0;  // 0: no pace
  int paceMs = 10;
};

// A plain descriptor's reader: counts the whole messages of a type that
// came, read as its pace says, and notes the end of its connection.
class RawReader {
 public:
  RawReader(int fd, uint8_t type, ReadPace pace = {})
      : fd_(fd), type_(type), pace_(pace), thread_([this] { Read(); }) {}
  ~RawReader() { Stop(); }
  void Stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
  }
  int64_t Count() const { return count_; }
  bool Ended() const { return ended_; }
  // Waits until no message came for a second (at most 30 s); the count.
  int64_t Settle() {
    const auto giveUp = Clock::now() + std::chrono::seconds(30);
    int64_t last = -1;
    while (Count() != last && Clock::now() < giveUp && !Ended()) {
      last = Count();
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    return Count();
  }

 private:
  void Read() {
    std::vector<char> buffer(1 << 20);
    std::string bytes;
    auto nextStop = Clock::now() + std::chrono::milliseconds(pace_.everyMs);
    auto nextPace = Clock::now();
    size_t paceLeft = 0;
    while (running_) {
      if (pace_.everyMs > 0 && Clock::now() >= nextStop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pace_.stopMs));
        nextStop = Clock::now() + std::chrono::milliseconds(pace_.everyMs);
      }
      size_t want = buffer.size();
      if (pace_.paceBytes > 0) {
        if (paceLeft == 0) {
          std::this_thread::sleep_until(nextPace);
          nextPace += std::chrono::milliseconds(pace_.paceMs);
          paceLeft = pace_.paceBytes;
        }
        want = std::min(want, paceLeft);
      }
      pollfd entry{fd_, POLLIN, 0};
      if (poll(&entry, 1, 5) <= 0) continue;
      const ssize_t n = recv(fd_, buffer.data(), want, MSG_DONTWAIT);
      if (n == 0) {
        ended_ = true;
        return;
      }
      if (n < 0) continue;
      if (pace_.paceBytes > 0) paceLeft -= static_cast<size_t>(n);
      bytes.append(buffer.data(), static_cast<size_t>(n));
      size_t at = 0;
      while (bytes.size() - at >= 4) {
        const size_t size = static_cast<uint8_t>(bytes[at + 2]) << 8 | static_cast<uint8_t>(bytes[at + 3]);
        if (bytes.size() - at < 4 + size) break;
        if (size > 4 && static_cast<uint8_t>(bytes[at + 4 + 4]) == type_) ++count_;
        at += 4 + size;
      }
      bytes.erase(0, at);
    }
  }
  int fd_;
  uint8_t type_;
  ReadPace pace_;
  std::atomic<bool> running_{true};
  std::atomic<int64_t> count_{0};
  std::atomic<bool> ended_{false};
  std::thread thread_;
};

// The most the heap grew by while a thread of its own looked every 20 ms
// (the allocator's count takes its lock).
class HeapWatch {
 public:
  HeapWatch() : before_(HeapMb()), thread_([this] { Run(); }) {}
  ~HeapWatch() { Stop(); }
  double Stop() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
    return most_;
  }

 private:
  void Run() {
    while (running_) {
      most_ = std::max(most_.load(), HeapMb() - before_);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  double before_;
  std::atomic<double> most_{0};
  std::atomic<bool> running_{true};
  std::thread thread_;
};

// One player reading while the first argument's connections send it 1 KB
// messages as fast as the host takes them for 5 seconds, beside a game's
// stream of 16 players broadcasting 60 x 64 B a second each. It reads with
// 1 MB recv calls, or (second argument) at most that many KB every 10 ms;
// the third argument, when not 0, is the KB of its receive buffer and of
// the host's sockets' send buffers, so that what the system holds between
// the host and it fills at once. A reader whose socket takes everything
// it is offered stays and gets every message, the flooders are held, the
// stream keeps its pace. One that reads 2 or 3 MB a second holds its
// senders, the stream's players among them, half a second once its
// socket refuses, then goes; with the system's own buffers, which take
// their fill first, it goes that much later.
void FloodedReader(benchmark::State& state) {
  const int flooderCount = static_cast<int>(state.range(0));
  const size_t paceBytes = static_cast<size_t>(state.range(1)) * 1024;
  const int systemBuffer = static_cast<int>(state.range(2)) * 1024;
  SetUpLayer();
  NlLayerSettings settings = GetNlLayerSettings();
  settings.sendBufferBytes = systemBuffer;
  SetNlLayerSettings(settings);
  for (auto _ : state) {
    Host host(10);
    TimedBroadcasts stream;
    const int fd = RawConnect(host.port, systemBuffer);
    RawJoin(fd, "reader");
    std::vector<Player> flooders(static_cast<size_t>(flooderCount));
    bool ready = host.hosted && stream.Join(host.port, 16) && WaitForPlayers(*host.session, 17);
    for (Player& f : flooders) ready = ready && f.Join(host.port, "flooder", true);
    const std::vector<int32_t> readerIds = IdsNamed(*host.session, "reader");
    if (!ready || readerIds.size() != 1) {
      state.SkipWithError("could not set the session up");
      return;
    }
    RawReader reader(fd, MsgData, {.paceBytes = paceBytes});
    HeapWatch heap;
    std::atomic<bool> flooding{true};
    std::atomic<int64_t> sent{0};
    std::vector<std::thread> sending;
    for (Player& f : flooders) {
      sending.emplace_back([&] {
        const std::string text(1000, 'f');
        while (flooding) sent += f.Send(readerIds[0], text) ? 1 : 0;
      });
    }
    const int64_t startNs = NowNs();
    const uint64_t passes = host.session->passes.load();
    double gone = -1;
    {
      GoneWatch watch(*host.session, readerIds);
      stream.Run(60, 64, 5.0);
      state.counters["passes_per_s"] = static_cast<double>(host.session->passes.load() - passes) /
                                       (static_cast<double>(NowNs() - startNs) / 1e9);
      flooding = false;
      for (std::thread& t : sending) t.join();
      reader.Settle();
      gone = watch.LastGone();
    }
    reader.Stop();
    PeerRowMeasure row = stream.Report(state, startNs);
    row.heapMb = heap.Stop();
    row.letGo = gone >= 0;
    row.copiesSent = sent.load() + stream.Sent();  // the stream's broadcasts reach it too
    row.copiesGot = reader.Count();
    state.counters["reader_let_go_s"] = gone;
    state.counters["sent"] = static_cast<double>(row.copiesSent);
    state.counters["got"] = static_cast<double>(row.copiesGot);
    state.counters["peak_heap_mb"] = row.heapMb;
    row.letGoS = gone;
    if (paceBytes == 0) {
      // The flooders pay; the stream keeps its pace, at what a machine
      // copying the flood's 50 to 80 MB a second has left.
      CheckRow(state, {.othersP99Ms = flooderCount > 16 ? 500.0 : 250.0, .letGo = 0, .everyCopy = true}, row);
    } else if (paceBytes >= 256 * 1024) {
      // About what a pass hands over: the edge of keeping up, where a run
      // of refusals may last the stall limit.
      CheckRow(state, {.othersP99Ms = 750, .pauses = 1}, row);
    } else {
      // The stream is held with the flooders until it goes: one pause at
      // the most.
      CheckRow(state, {.othersP99Ms = 750, .pauses = 1, .letGo = 1, .letGoWithinS = systemBuffer > 0 ? 1.0 : 0},
               row);
    }
    close(fd);
    for (Player& f : flooders) nlClose(f.socket);
  }
}
BENCHMARK(FloodedReader)
    ->Args({16, 0, 0})
    ->Args({64, 0, 0})
    ->Args({16, 20, 64})
    ->Args({16, 30, 64})
    ->Args({16, 20, 0})
    ->Args({16, 30, 0})
    ->Args({16, 256, 0})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Four players broadcast 60 x 1 KB a second each for 10 seconds beside a
// connection of 16 players (64 KB receive buffer) that reads everything
// with 1 MB recv calls but stops for 100 ms every second, as a machine
// that starves it now and then: it stays and gets every copy.
void StarvedReader(benchmark::State& state) {
  SetUpLayer();
  for (auto _ : state) {
    Host host(10);
    TimedBroadcasts casters;
    const int fd = RawConnect(host.port, 64 * 1024);
    RawJoinMany(fd, 16, "starved");
    if (!host.hosted || !casters.Join(host.port, 4) || !WaitForPlayers(*host.session, 20)) {
      state.SkipWithError("could not set the session up");
      return;
    }
    RawReader reader(fd, MsgData, {.everyMs = 1000, .stopMs = 100});
    const int64_t startNs = NowNs();
    double gone = -1;
    {
      GoneWatch watch(*host.session, IdsNamed(*host.session, "starved"));
      casters.Run(60, 1000, 10.0);
      reader.Settle();
      gone = watch.LastGone();
    }
    reader.Stop();
    PeerRowMeasure row = casters.Report(state, startNs);
    row.letGo = gone >= 0;
    row.copiesSent = casters.Sent() * 16;
    row.copiesGot = reader.Count();
    state.counters["reader_let_go_s"] = gone;
    state.counters["sent"] = static_cast<double>(row.copiesSent);
    state.counters["got"] = static_cast<double>(row.copiesGot);
    CheckRow(state, {.letGo = 0, .everyCopy = true}, row);
    close(fd);
  }
}
BENCHMARK(StarvedReader)->Iterations(1)->Unit(benchmark::kSecond);

// A plain descriptor whose hidden players broadcast 1 KB messages as fast
// as the host takes them, from a thread of its own: no socket layer on
// this side, so that the process's heap is the host's.
class RawCaster {
 public:
  // Joins players hidden players; false when their ids did not come.
  bool Join(uint16_t port, int players) {
    fd_ = RawConnect(port, 0);
    if (fd_ < 0) return false;
    const NetPacket join = JoinRequest("caster", true);
    for (int i = 0; i < players; ++i) SendFrame(join);
    for (int i = 0; i < players; ++i) {
      uint8_t reply[4 + kNetHeaderSize];
      if (recv(fd_, reply, sizeof reply, MSG_WAITALL) != static_cast<ssize_t>(sizeof reply)) return false;
      NetPacket packet;
      if (!DecodeNetPacket(reply + 4, kNetHeaderSize, &packet) || packet.recipient <= 0) return false;
      ids_.push_back(packet.recipient);
    }
    return true;
  }
  void Start() {
    thread_ = std::thread([this] {
      const std::string text(1000, 'c');
      while (running_) {
        for (int32_t id : ids_) {
          NetPacket message;
          message.type = MsgData;
          message.recipient = kEveryPlayer;
          message.sender = id;
          SetPacketText(message, text.c_str());
          if (!SendFrame(message)) return;
        }
      }
    });
  }
  ~RawCaster() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
  }

 private:
  // The whole frame, waiting (10 ms at a time) while the system's buffer
  // is full; false once told to stop or the connection ended.
  bool SendFrame(const NetPacket& packet) {
    const std::string frame = RawFrame(packet);
    size_t done = 0;
    while (done < frame.size()) {
      const ssize_t n = send(fd_, frame.data() + done, frame.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
      if (!running_) return false;
      pollfd entry{fd_, POLLOUT, 0};
      poll(&entry, 1, 10);
    }
    return true;
  }
  int fd_ = -1;
  std::vector<int32_t> ids_;
  std::atomic<bool> running_{true};
  std::thread thread_;
};

// Argument 0 connections (4 KB receive buffers) join and never read,
// beside 50 hidden players on argument 1 plain connections broadcasting
// 1 KB messages as fast as the host takes them, until all are let go: the
// most the heap grew, which is the host's (its buffers, and the socket
// layer's backlog for each deaf connection). The host's sockets keep
// 64 KB for the system, as in DeafPeersHostMemory.
void DeafPeersBesideABroadcastFlood(benchmark::State& state) {
  const int deafCount = static_cast<int>(state.range(0));
  const int casterCount = static_cast<int>(state.range(1));
  SetUpLayer();
  NlLayerSettings settings = GetNlLayerSettings();
  settings.sendBufferBytes = 64 * 1024;
  SetNlLayerSettings(settings);
  for (auto _ : state) {
    Host host(10);
    std::vector<std::unique_ptr<RawCaster>> casters;
    bool ready = host.hosted;
    for (int c = 0; ready && c < casterCount; ++c) {
      casters.push_back(std::make_unique<RawCaster>());
      ready = casters.back()->Join(host.port, 50 / casterCount);
    }
    std::vector<int> deaf;
    for (int i = 0; ready && i < deafCount; ++i) {
      deaf.push_back(RawConnect(host.port, 4096));
      RawJoin(deaf.back(), "deaf");
    }
    if (!ready || !WaitForPlayers(*host.session, 50 / casterCount * casterCount + deafCount)) {
      state.SkipWithError("could not set the session up");
      return;
    }
    HeapWatch heap;
    for (auto& caster : casters) caster->Start();
    double gone = -1;
    {
      GoneWatch watch(*host.session, IdsNamed(*host.session, "deaf"));
      const auto end = Clock::now() + std::chrono::seconds(60);
      while (watch.LastGone() < 0 && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      gone = watch.LastGone();
    }
    PeerRowMeasure row;
    row.heapMb = heap.Stop();
    row.letGo = gone >= 0;
    casters.clear();
    state.counters["peak_heap_mb"] = row.heapMb;
    state.counters["all_let_go_s"] = gone;
    // For each deaf connection its buffer and the layer's backlog, for
    // each sender what it has read and not yet served, the shared room,
    // and what the allocator keeps.
    CheckRow(state, {.heapMb = deafCount * 0.8 + casterCount * 0.2 + 12, .letGo = 1}, row);
    for (int fd : deaf) close(fd);
  }
}
BENCHMARK(DeafPeersBesideABroadcastFlood)->Args({45, 50})->Args({90, 5})->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
