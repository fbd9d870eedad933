// Speed of network sessions over loopback: sixteen players on their own
// connections sending 60 messages a second each through a hosted session
// (addressed round-robin, then to everybody), and the round trip
// A -> host -> B -> host -> A against a plain TCP ping-pong.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "net/net_packet.h"
#include "net/net_session.h"
#include "net/nl/nl.h"
#include "net/nl/nl_layer_settings.h"
#include "net/session_control.h"
#include "net/session_lists.h"

namespace {

using Clock = std::chrono::steady_clock;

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

// A session hosted on a port the system picked, with the given pass sleep.
struct Host {
  explicit Host(int32_t passSleepMs) : session(CreateNetSession()) {
    ResetSession(*session);
    session->timings.passSleepMs = passSleepMs;
    session->timings.checkSleepMs = 1;
    session->timings.checkCount = 5000;
    hosted = HostSession(*session, 0);
    port = HostedPort(*session);
  }
  ~Host() {
    StopSession(*session);
    ResetSession(*session);
    nlMutexDestroy(&session->mutex);
    delete session;
  }
  NetSession* session;
  bool hosted = false;
  uint16_t port = 0;
};

// A player on its own connection, speaking the protocol itself.
struct Player {
  NlSocket socket = kNlInvalid;
  NlGroup group = kNlInvalid;
  int32_t id = -1;

  bool Join(uint16_t port, const char* name) {
    socket = nlOpen(0, NL_RELIABLE_PACKETS);
    NlAddress address;
    address.ip = INADDR_LOOPBACK;
    address.port = port;
    address.valid = true;
    if (!nlConnect(socket, &address)) return false;
    PlayerRecord record;
    CopyPlayerName(record.name, name);
    NetPacket join;
    join.type = MsgJoin;
    join.length = kPlayerRecordSize;
    EncodePlayerRecord(record, join.payload);
    if (!SendPacket(socket, join)) return false;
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
    return SendPacket(socket, message);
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

}  // namespace

BENCHMARK_MAIN();
