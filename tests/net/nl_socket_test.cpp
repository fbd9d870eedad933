/*
 * Exercises the nl socket layer end to end on loopback: framed and plain stream connections,
 * per-thread error codes, group polling, handles across shutdown, backlog flushing, blocking
 * timeouts and misuse. With a scripted back end it also checks address lookup and thread start.
 * Reads and accepts are non-blocking and answer 0 or kNlInvalid while nothing has come, so the
 * helpers poll them with WaitUntil until they settle. The fixture's Listen, Accept, AcceptRaw and
 * Pair build on one another; the raw variants make a plain system socket the peer, so a test can
 * send exact bytes, close or reset.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "net/nl/nl.h"
#include "net/nl/nl_back_end.h"
#include "net/nl/nl_layer_settings.h"
#include "net/nl/testing/scripted_nl_back_end.h"
#include "tests/net/net_test_support.h"

namespace {

using net_test::ConnectRaw;
using net_test::Frame;
using net_test::Loopback;
using net_test::SendAll;
using net_test::WaitUntil;

class NlSockets : public net_test::LoopbackLayer {
 protected:
  // A listener of the type on a port the system picked.
  NlSocket Listen(int32_t type) {
    // Port 0 lets the system pick a free port; PortOf then reads it back through nlGetLocalAddr.
    const NlSocket listener = nlOpen(0, type);
    EXPECT_NE(listener, kNlInvalid);
    EXPECT_TRUE(nlListen(listener));
    return listener;
  }
  static uint16_t PortOf(NlSocket socket) {
    NlAddress address;
    EXPECT_TRUE(nlGetLocalAddr(socket, &address));
    return address.port;
  }
  static NlSocket Accept(NlSocket listener) {
    NlSocket accepted = kNlInvalid;
    // nlAcceptConnection answers kNlInvalid while no connection waits, so it is retried until one
    // does.
    WaitUntil([&] { return (accepted = nlAcceptConnection(listener)) != kNlInvalid; });
    return accepted;
  }
  // The server side of a raw connection to a new listener of the type.
  NlSocket AcceptRaw(int32_t type, int* raw) {
    const NlSocket listener = Listen(type);
    *raw = ConnectRaw(PortOf(listener));
    return Accept(listener);
  }
  // Both ends of a connection made by the layer.
  void Pair(int32_t type, NlSocket* client, NlSocket* server) {
    const NlSocket listener = Listen(type);
    *client = nlOpen(0, type);
    const NlAddress address = Loopback(PortOf(listener));
    ASSERT_TRUE(nlConnect(*client, &address));
    *server = Accept(listener);
    ASSERT_NE(*server, kNlInvalid);
  }
  // Reads until something other than "nothing yet"; its answer.
  static int32_t ReadSettled(NlSocket socket, void* buffer, int32_t size) {
    int32_t got = 0;
    // nlRead answers 0 for "nothing yet", so the loop ends on a positive count or on -1.
    WaitUntil([&] { return (got = nlRead(socket, buffer, size)) != 0; });
    return got;
  }
};

// Each message starts with its writer's tag and a six-digit index, so the reader can prove
// per-writer order and that no bytes of one message landed inside another.
TEST_F(NlSockets, TwoThreadsWritingOneSocketDeliverWholeUnmixedMessages) {
  NlSocket client = kNlInvalid;
  NlSocket server = kNlInvalid;
  Pair(NL_RELIABLE_PACKETS, &client, &server);
  constexpr int kPerThread = 1000;
  auto writer = [&](char tag) {
    for (int i = 0; i < kPerThread; ++i) {
      // Sizes vary up to a few kilobytes, so the system takes parts of them.
      std::string message(static_cast<size_t>(8 + (i * 37) % 3000), tag);
      // snprintf writes seven characters and its terminating zero at index 7, inside the message
      // because every size is at least 8; the reader checks the tag only from index 8.
      std::snprintf(message.data(), message.size(), "%c%06d", tag, i);
      int32_t written = 0;
      // A write answering 0 was not taken, so it is retried; the assert below then requires the
      // whole message, never a part.
      WaitUntil([&] {
        return (written = nlWrite(client, message.data(), static_cast<int32_t>(message.size()))) != 0;
      });
      ASSERT_EQ(written, static_cast<int32_t>(message.size()));
    }
  };
  std::thread a(writer, 'a');
  std::thread b(writer, 'b');
  // Next expected index per writer, indexed by tag - 'a'.
  int next[2] = {0, 0};
  std::vector<char> buffer(kNlMaxMessage);
  for (int n = 0; n < 2 * kPerThread; ++n) {
    const int32_t got = ReadSettled(server, buffer.data(), kNlMaxMessage);
    ASSERT_GT(got, 7);
    const char tag = buffer[0];
    ASSERT_TRUE(tag == 'a' || tag == 'b');
    const int i = std::atoi(std::string(buffer.data() + 1, 6).c_str());
    EXPECT_EQ(i, next[tag - 'a']++);
    EXPECT_EQ(got, 8 + (i * 37) % 3000);
    for (int32_t k = 8; k < got; ++k) ASSERT_EQ(buffer[static_cast<size_t>(k)], tag);
  }
  a.join();
  b.join();
}

TEST_F(NlSockets, APeersCloseAndResetReadAsTheirOwnErrors) {
  // Each stream type is tried with the peer closing politely and with it resetting.
  for (int32_t type : {NL_RELIABLE, NL_RELIABLE_PACKETS}) {
    for (bool reset : {false, true}) {
      int raw = -1;
      const NlSocket socket = AcceptRaw(type, &raw);
      char buffer[64];
      if (reset) {
        net_test::Reset(raw);
      } else {  // what came before a close is still read
        // NL_RELIABLE carries plain bytes while NL_RELIABLE_PACKETS expects frames; either way the
        // read yields the 10 bytes of "last words".
        SendAll(raw, type == NL_RELIABLE ? "last words" : Frame("last words"));
        close(raw);
        EXPECT_EQ(ReadSettled(socket, buffer, sizeof buffer), 10) << type;
      }
      // A reset reports a broken connection, an orderly close a closed one.
      const int32_t expected = reset ? kNlConnectionBroken : kNlConnectionClosed;
      EXPECT_EQ(ReadSettled(socket, buffer, sizeof buffer), -1) << type << reset;
      EXPECT_EQ(nlGetError(), expected) << type << reset;
      EXPECT_EQ(nlRead(socket, buffer, sizeof buffer), -1);  // and stays so
      EXPECT_EQ(nlGetError(), expected);
      // Writing to the dead connection fails without a signal ending us.
      WaitUntil([&] { return nlWrite(socket, "x", 1) == -1; });
      EXPECT_EQ(nlWrite(socket, "x", 1), -1);
      nlClose(socket);
    }
  }
}

TEST_F(NlSockets, ABrokenFrameEndsTheConnectionForBothSides) {
  int raw = -1;
  const NlSocket socket = AcceptRaw(NL_RELIABLE_PACKETS, &raw);
  // The bytes after the good frame lack the frame prefix, so the layer breaks the connection after
  // delivering "fine".
  SendAll(raw, Frame("fine") + "GET / HTTP/1.0\r\n\r\n");
  char buffer[64];
  EXPECT_EQ(ReadSettled(socket, buffer, sizeof buffer), 4);
  EXPECT_EQ(ReadSettled(socket, buffer, sizeof buffer), -1);
  EXPECT_EQ(nlGetError(), kNlConnectionBroken);
  char peer[8];
  EXPECT_LE(recv(raw, peer, sizeof peer, 0), 0);  // the peer sees the end
  close(raw);
}

TEST_F(NlSockets, AReadSaysWhetherPartOfAMessageWaitsAndTheConnectionTellsItsPeer) {
  int raw = -1;
  const NlSocket socket = AcceptRaw(NL_RELIABLE_PACKETS, &raw);
  sockaddr_in own{};
  socklen_t length = sizeof own;
  ASSERT_EQ(getsockname(raw, reinterpret_cast<sockaddr*>(&own), &length), 0);
  NlAddress peer;
  ASSERT_TRUE(nlGetRemoteAddr(socket, &peer));
  // The remote address must equal the raw socket's own address, with the port turned to host order
  // by ntohs.
  EXPECT_EQ(peer.ip, static_cast<uint32_t>(INADDR_LOOPBACK));
  EXPECT_EQ(peer.port, ntohs(own.sin_port));

  // The bytes received so far tell whether more of a message came.
  const std::string first = Frame("first");
  const std::string next = Frame("second");
  EXPECT_EQ(nlGetSocketStat(socket, kNlBytesReceived), 0);
  // The whole first frame plus the first five bytes of the next, so one message is complete and
  // the next is not.
  SendAll(raw, first + next.substr(0, 5));
  char buffer[64];
  EXPECT_EQ(ReadSettled(socket, buffer, sizeof buffer), 5);
  // A partial message reads as 0 with kNlPartialMessage, which tells it apart from
  // kNlNothingWaiting.
  EXPECT_TRUE(WaitUntil([&] { return nlRead(socket, buffer, sizeof buffer) == 0 && nlGetError() == kNlPartialMessage; }));
  // The counter includes frame headers: all of the first frame plus the five bytes of the second.
  EXPECT_EQ(nlGetSocketStat(socket, kNlBytesReceived), static_cast<int64_t>(first.size() + 5));
  SendAll(raw, next.substr(5, 2));
  // Waiting for the counter to reach first.size() + 7 makes the partial check follow the arrival
  // of the two new bytes.
  EXPECT_TRUE(WaitUntil([&] {
    return nlRead(socket, buffer, sizeof buffer) == 0 &&
           nlGetSocketStat(socket, kNlBytesReceived) == static_cast<int64_t>(first.size() + 7);
  }));
  EXPECT_EQ(nlGetError(), kNlPartialMessage);
  SendAll(raw, next.substr(7));
  // The rest completes the frame, and the read yields the six bytes of "second".
  EXPECT_EQ(ReadSettled(socket, buffer, sizeof buffer), 6);
  EXPECT_EQ(nlRead(socket, buffer, sizeof buffer), 0);
  EXPECT_EQ(nlGetError(), kNlNothingWaiting);
  EXPECT_EQ(nlGetSocketStat(socket, kNlBytesReceived), static_cast<int64_t>(first.size() + next.size()));
  // An unknown statistic, like any statistic of a closed handle, answers -1.
  EXPECT_EQ(nlGetSocketStat(socket, 0), -1);
  close(raw);
  nlClose(socket);
  EXPECT_EQ(nlGetSocketStat(socket, kNlBytesReceived), -1);
}

TEST_F(NlSockets, AMessageLongerThanTheBufferStaysUntilABufferFits) {
  NlSocket client = kNlInvalid;
  NlSocket server = kNlInvalid;
  Pair(NL_RELIABLE_PACKETS, &client, &server);
  const std::string message(2000, 'q');
  ASSERT_EQ(nlWrite(client, message.data(), 2000), 2000);
  char small[100];
  // A 2000-byte message does not fit 100 bytes, so the read fails with kNlMessageTooLong but
  // leaves the message queued for the larger read below.
  EXPECT_EQ(ReadSettled(server, small, sizeof small), -1);
  EXPECT_EQ(nlGetError(), kNlMessageTooLong);
  std::vector<char> big(kNlMaxMessage);
  EXPECT_EQ(nlRead(server, big.data(), kNlMaxMessage), 2000);
  // A write one byte over the maximum is refused with the same error.
  EXPECT_EQ(nlWrite(client, big.data(), kNlMaxMessage + 1), -1);
  EXPECT_EQ(nlGetError(), kNlMessageTooLong);
}

// Handles made before nlShutdown must stay invalid after nlInit and must not be reused for new
// sockets or groups.
TEST_F(NlSockets, HandlesClosedByShutdownStayDeadAndAreNeverGivenAgain) {
  NlSocket client = kNlInvalid;
  NlSocket server = kNlInvalid;
  Pair(NL_RELIABLE_PACKETS, &client, &server);
  const NlGroup group = nlGroupCreate();
  ASSERT_TRUE(nlGroupAddSocket(group, server));
  nlShutdown();
  ASSERT_TRUE(nlInit());
  NlSocket newClient = kNlInvalid;
  NlSocket newServer = kNlInvalid;
  Pair(NL_RELIABLE_PACKETS, &newClient, &newServer);
  for (NlSocket fresh : {newClient, newServer}) {
    EXPECT_NE(fresh, client);
    EXPECT_NE(fresh, server);
    EXPECT_NE(fresh, group);
  }
  char buffer[16];
  NlSocket polled[4];
  EXPECT_EQ(nlWrite(client, "stale", 5), -1);
  EXPECT_EQ(nlGetError(), kNlInvalidSocket);
  EXPECT_EQ(nlRead(server, buffer, sizeof buffer), -1);
  EXPECT_EQ(nlGetError(), kNlInvalidSocket);
  EXPECT_EQ(nlAcceptConnection(server), kNlInvalid);
  EXPECT_EQ(nlPollGroup(group, kNlReadStatus, polled, 4, 0), -1);
  EXPECT_FALSE(nlClose(client));
  // Nothing of the stale write reached the new connection.
  ASSERT_EQ(nlWrite(newClient, "new", 3), 3);
  EXPECT_EQ(ReadSettled(newServer, buffer, sizeof buffer), 3);
  EXPECT_EQ(std::string(buffer, 3), "new");
}

TEST_F(NlSockets, ABacklogThatIsFullRefusesMessagesAndIsFlushedByTheLayer) {
  NlLayerSettings settings = GetNlLayerSettings();
  // A 64 KiB backlog and a 4096-byte send buffer, with the peer's receive buffer set to 4096
  // before connecting and the peer not reading, so writes soon fill the system's buffers and then
  // the backlog.
  settings.backlogBytes = 64 * 1024;
  settings.sendBufferBytes = 4096;
  SetNlLayerSettings(settings);
  int raw = -1;
  const int small = 4096;
  const NlSocket listener = Listen(NL_RELIABLE_PACKETS);
  raw = socket(AF_INET, SOCK_STREAM, 0);
  setsockopt(raw, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  const sockaddr_in to = [&] {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(PortOf(listener));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }();
  ASSERT_EQ(connect(raw, reinterpret_cast<const sockaddr*>(&to), sizeof to), 0);
  const NlSocket socket = Accept(listener);
  const std::string message(1000, 'b');
  int taken = 0;
  while (nlWrite(socket, message.data(), 1000) == 1000) ++taken;
  EXPECT_EQ(nlGetError(), kNlNothingWaiting);
  EXPECT_GT(taken, 64);  // the backlog's worth at least
  // The peer reads now; nobody writes again, yet every message arrives.
  const size_t expected = static_cast<size_t>(taken) * (kNlFrameHeader + 1000);
  std::string received;
  char chunk[8192];
  // Nothing writes after this point, so every backlogged byte here was sent by the layer on its
  // own.
  while (received.size() < expected) {
    const ssize_t n = recv(raw, chunk, sizeof chunk, 0);
    ASSERT_GT(n, 0);
    received.append(chunk, static_cast<size_t>(n));
  }
  EXPECT_EQ(received.size(), expected);
  EXPECT_EQ(received.substr(0, 4), Frame(message).substr(0, 4));
  close(raw);
}

TEST_F(NlSockets, PollingAGroupListsMembersWithAMessageOrAnEnd) {
  const NlSocket listener = Listen(NL_RELIABLE_PACKETS);
  int raws[3];
  NlSocket members[3];
  const NlGroup group = nlGroupCreate();
  for (int i = 0; i < 3; ++i) {
    raws[i] = ConnectRaw(PortOf(listener));
    members[i] = Accept(listener);
    ASSERT_TRUE(nlGroupAddSocket(group, members[i]));
  }
  // Member 0 gets two whole messages, member 2's peer closes, and member 1 gets nothing; the poll
  // must list members 0 and 2 in that order.
  SendAll(raws[0], Frame("one") + Frame("two"));
  close(raws[2]);
  NlSocket ready[8];
  int32_t count = 0;
  WaitUntil([&] { return (count = nlPollGroup(group, kNlReadStatus, ready, 8, 0)) == 2; });
  ASSERT_EQ(count, 2);
  EXPECT_EQ(ready[0], members[0]);
  EXPECT_EQ(ready[1], members[2]);
  // A second whole message already taken from the system is still listed.
  char buffer[8];
  EXPECT_EQ(ReadSettled(members[0], buffer, sizeof buffer), 3);
  // "two" now sits in the layer rather than in the system, yet member 0 is still listed; one slot
  // is enough to see it.
  EXPECT_GE(nlPollGroup(group, kNlReadStatus, ready, 1, 0), 1);
  EXPECT_EQ(ready[0], members[0]);
  EXPECT_TRUE(nlGroupDeleteSocket(group, members[0]));
  // With member 0 removed, only member 2, whose peer has closed, remains listed.
  EXPECT_EQ(nlPollGroup(group, kNlReadStatus, ready, 8, 0), 1);
  close(raws[0]);
  close(raws[1]);
}

TEST_F(NlSockets, ConnectingAnswersOnlyOnceTheConnectionIsMadeOrHasFailed) {
  const NlSocket listener = Listen(NL_RELIABLE_PACKETS);
  const uint16_t port = PortOf(listener);
  nlClose(listener);  // nobody listens there now
  const NlSocket socket = nlOpen(0, NL_RELIABLE_PACKETS);
  const NlAddress refused = Loopback(port);
  // The listener was closed, so the connection is refused and nlConnect answers false with
  // kNlSystemError.
  EXPECT_FALSE(nlConnect(socket, &refused));
  EXPECT_EQ(nlGetError(), kNlSystemError);
  NlSocket client = kNlInvalid;
  NlSocket server = kNlInvalid;
  Pair(NL_RELIABLE_PACKETS, &client, &server);
  // Connected at once: a write right after the connect is taken.
  EXPECT_EQ(nlWrite(client, "now", 3), 3);
}

TEST_F(NlSockets, ABlockingReadGivesUpAfterTheTimeout) {
  NlLayerSettings settings = GetNlLayerSettings();
  settings.blockingTimeoutMs = 50;
  SetNlLayerSettings(settings);
  const NlSocket listener = Listen(NL_RELIABLE);
  // Blocking mode is switched on after the listener exists; with nothing ever sent, the read must
  // end after the 50 ms timeout with kNlTimedOut.
  ASSERT_TRUE(nlEnable(kNlBlockingIo));
  const NlSocket client = nlOpen(0, NL_RELIABLE);
  const NlAddress address = Loopback(PortOf(listener));
  ASSERT_TRUE(nlConnect(client, &address));
  char buffer[8];
  EXPECT_EQ(nlRead(client, buffer, sizeof buffer), -1);
  EXPECT_EQ(nlGetError(), kNlTimedOut);
}

// Accepting on a socket that never listened, accepting with nothing waiting, an unknown socket
// type and an unknown network each fail with their own error.
TEST_F(NlSockets, ListeningAcceptingAndErrorsOfMisuse) {
  const NlSocket plain = nlOpen(0, NL_RELIABLE_PACKETS);
  EXPECT_EQ(nlAcceptConnection(plain), kNlInvalid);
  EXPECT_EQ(nlGetError(), kNlNotListening);
  const NlSocket listener = Listen(NL_RELIABLE_PACKETS);
  EXPECT_EQ(nlAcceptConnection(listener), kNlInvalid);
  EXPECT_EQ(nlGetError(), kNlNothingWaiting);
  EXPECT_EQ(nlOpen(0, 99), kNlInvalid);
  EXPECT_EQ(nlGetError(), kNlBadArgument);
  EXPECT_FALSE(nlSelectNetwork(4));
  EXPECT_TRUE(nlSelectNetwork(NL_IP));
  nlShutdown();
  // After nlShutdown, opening fails with kNlNotInitialized until nlInit brings the layer back.
  EXPECT_EQ(nlOpen(0, NL_RELIABLE), kNlInvalid);
  EXPECT_EQ(nlGetError(), kNlNotInitialized);
  ASSERT_TRUE(nlInit());
}

TEST_F(NlSockets, ErrorsBelongToTheThreadThatMetThem) {
  char buffer[4];
  // 123456 is no handle the layer gave out, so the read fails with kNlInvalidSocket, seen only by
  // this thread; a fresh thread still sees kNlNoError.
  EXPECT_EQ(nlRead(123456, buffer, 4), -1);
  std::thread other([] { EXPECT_EQ(nlGetError(), kNlNoError); });
  other.join();
  EXPECT_EQ(nlGetError(), kNlInvalidSocket);
}

TEST(NlAddresses, ComeFromTheBackEndUnlessPinnedToLoopback) {
  ScriptedNlBackEnd backEnd;
  // The scripted back end supplies the machine's addresses and a one-name table, so the results
  // below do not depend on the host.
  backEnd.SetLocalAddresses({0xC0A80105, 0x0A000002});
  backEnd.AddName("arena.example", 0x0A000009);
  UseNlBackEnd(&backEnd);
  const NlLayerSettings saved = GetNlLayerSettings();
  ASSERT_TRUE(nlInit());

  int32_t count = 0;
  const NlAddress* all = nlGetAllLocalAddr(&count);
  ASSERT_EQ(count, 2);
  char text[kNlAddressTextSize];
  EXPECT_STREQ(nlAddrToString(&all[0], text), "192.168.1.5");
  EXPECT_STREQ(nlAddrToString(&all[1], text), "10.0.0.2");

  NlAddress address;
  ASSERT_TRUE(nlGetAddrFromName("arena.example", &address));
  nlSetAddrPort(&address, 26000);
  // The port set with nlSetAddrPort is printed after a colon.
  EXPECT_STREQ(nlAddrToString(&address, text), "10.0.0.9:26000");
  ASSERT_TRUE(nlGetAddrFromName("127.0.0.1", &address));
  EXPECT_EQ(address.ip, 0x7F000001u);
  EXPECT_FALSE(nlGetAddrFromName("nowhere.example", &address));
  // Unknown and empty names both fail to resolve.
  EXPECT_FALSE(nlGetAddrFromName("", &address));

  const NlSocket socket = nlOpen(0, NL_RELIABLE_PACKETS);
  ASSERT_TRUE(nlGetLocalAddr(socket, &address));
  // A socket bound to every address reports the first of the back end's local addresses.
  EXPECT_EQ(address.ip, 0xC0A80105u);  // bound to every address: the machine's first
  EXPECT_NE(address.port, 0);

  NlLayerSettings pinned = saved;
  // With loopbackOnly set, the list of local addresses shrinks to the loopback address alone.
  pinned.loopbackOnly = true;
  SetNlLayerSettings(pinned);
  nlGetAllLocalAddr(&count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(nlGetAllLocalAddr(&count)[0].ip, 0x7F000001u);

  nlShutdown();
  // The layer, the saved settings and the default back end are all restored, so later tests see
  // the usual state.
  SetNlLayerSettings(saved);
  UseNlBackEnd(nullptr);
}

TEST(NlMutexes, RefuseASecondLockAndAStrangersUnlockWithOrWithoutTheLayer) {
  nlShutdown();  // they need no layer
  NlMutex mutex = nullptr;
  // Mutexes work with the layer shut down; a second lock by the owner fails at once with
  // kNlMutexRefused, and an unlock from another thread fails.
  ASSERT_TRUE(nlMutexInit(&mutex));
  ASSERT_TRUE(nlMutexLock(&mutex));
  EXPECT_FALSE(nlMutexLock(&mutex));  // answers at once instead of hanging
  EXPECT_EQ(nlGetError(), kNlMutexRefused);
  std::thread stranger([&] { EXPECT_FALSE(nlMutexUnlock(&mutex)); });
  stranger.join();
  std::atomic<bool> taken{false};
  std::thread waiter([&] {
    nlMutexLock(&mutex);
    taken = true;
    nlMutexUnlock(&mutex);
  });
  // The pause gives the waiter time to block on the still-held mutex.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(taken);  // the stranger's unlock did nothing
  EXPECT_TRUE(nlMutexUnlock(&mutex));
  waiter.join();
  EXPECT_TRUE(taken);
  // The waiter has taken and released the mutex, so this thread no longer holds it and the unlock
  // fails.
  EXPECT_FALSE(nlMutexUnlock(&mutex));
  EXPECT_TRUE(nlMutexDestroy(&mutex));
  // Destroying the mutex resets the handle to nullptr.
  EXPECT_EQ(mutex, nullptr);
}

TEST(NlThreads, AJoinableThreadIsJoinedAndAFailedStartSaysSo) {
  ScriptedNlBackEnd backEnd;
  UseNlBackEnd(&backEnd);
  // Static, so the lambda captures nothing and can serve as a plain thread function.
  static std::atomic<int> ran{0};
  auto body = [](void* data) -> void* {
    ran += 1;
    return data;
  };
  NlThread thread;
  int token = 7;
  ASSERT_TRUE(nlThreadCreate(body, &token, true, &thread));
  void* result = nullptr;
  EXPECT_TRUE(nlThreadJoin(thread, &result));
  // Join hands back the body's return value, here the token pointer it was given.
  EXPECT_EQ(result, &token);
  backEnd.SetThreadStartFails(true);
  EXPECT_FALSE(nlThreadCreate(body, nullptr, false));
  EXPECT_EQ(nlGetError(), kNlNoThread);
  // When the scripted back end refuses to start the thread, create answers false with kNlNoThread
  // and the body never runs, so ran stays at 1.
  EXPECT_EQ(ran, 1);
  UseNlBackEnd(nullptr);
}

}  // namespace
