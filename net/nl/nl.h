#pragma once
// The socket layer under the network sessions and the HTTP download: the
// calls they make of a networking library, written on IPv4 sockets.
//
// Sockets and groups are handles from a table, never descriptors, and a
// handle is never given out twice in a process: a handle whose socket was
// closed (by nlClose or nlShutdown) answers -1 with kNlInvalidSocket, and
// can never reach a newer socket. Every call is safe from any thread.
//
// Sockets of type NL_RELIABLE_PACKETS carry messages: each nlWrite of up to
// kNlMaxMessage bytes arrives as one message, framed on the wire as 'N' 'L',
// the length as 16 bits big-endian, then the bytes; each nlRead returns one
// whole message. Sockets of type NL_RELIABLE are plain TCP streams.

#include <pthread.h>

#include <cstdint>

using NlSocket = int32_t;
using NlGroup = int32_t;

inline constexpr NlSocket kNlInvalid = -1;

// Networks and connection types.
inline constexpr int32_t NL_IP = 3;
inline constexpr int32_t NL_RELIABLE = 16;
inline constexpr int32_t NL_RELIABLE_PACKETS = 17;

// Switches of nlEnable. Statistics are kept whether or not they were
// switched on.
inline constexpr int32_t kNlBlockingIo = 0x40;
inline constexpr int32_t kNlSocketStats = 0x41;

// Statistics of nlGetSocketStat.
inline constexpr int32_t kNlBytesReceived = 0x61;

// What nlPollGroup looks for.
inline constexpr int32_t kNlReadStatus = 0x50;

// The longest message of NL_RELIABLE_PACKETS and its frame header.
inline constexpr int32_t kNlMaxMessage = 16384;
inline constexpr int32_t kNlFrameHeader = 4;

// Error codes of nlGetError.
inline constexpr int32_t kNlNoError = 0;
inline constexpr int32_t kNlSystemError = 0x106;       // the system refused the call
inline constexpr int32_t kNlConnectionBroken = 0x107;  // reset, or a broken frame
inline constexpr int32_t kNlNotListening = 0x108;
inline constexpr int32_t kNlConnectionClosed = 0x10C;  // the peer ended the connection
inline constexpr int32_t kNlNothingWaiting = 0x201;
inline constexpr int32_t kNlInvalidSocket = 0x202;
inline constexpr int32_t kNlMessageTooLong = 0x203;
inline constexpr int32_t kNlTimedOut = 0x204;
inline constexpr int32_t kNlNotInitialized = 0x205;
inline constexpr int32_t kNlBadArgument = 0x206;
inline constexpr int32_t kNlNameNotFound = 0x207;
inline constexpr int32_t kNlMutexRefused = 0x208;
inline constexpr int32_t kNlNoThread = 0x209;
// nlRead found part of a message and no whole one: what a read that
// answers 0 says when the peer began a message it has not finished.
inline constexpr int32_t kNlPartialMessage = 0x20A;

// An IPv4 address and port, both in host order; port 0 is none.
struct NlAddress {
  uint32_t ip = 0;
  uint16_t port = 0;
  bool valid = false;
};

// Longest text of nlAddrToString, terminator included.
inline constexpr int32_t kNlAddressTextSize = 22;

// Start and end. nlInit after nlInit does nothing; nlShutdown closes every
// socket and group and waits for the layer's sending thread.
bool nlInit();
void nlShutdown();
bool nlSelectNetwork(int32_t network);
bool nlEnable(int32_t name);

// The error of the calling thread's last failed call.
int32_t nlGetError();

// A socket bound to port (0: one the system picks) on every address (on
// 127.0.0.1 while the layer is pinned to loopback). Sockets do not block
// unless kNlBlockingIo was enabled before they were opened.
NlSocket nlOpen(uint16_t port, int32_t type);
bool nlListen(NlSocket socket);
// A waiting connection, as a socket of the listener's type and blocking
// mode; -1 with kNlNothingWaiting when none waits.
NlSocket nlAcceptConnection(NlSocket socket);
// Connects, waiting at most the layer's connect timeout: the connection is
// made or has failed when this answers.
bool nlConnect(NlSocket socket, const NlAddress* address);
bool nlClose(NlSocket socket);

// Bytes read (one whole message on NL_RELIABLE_PACKETS), 0 when nothing
// (kNlNothingWaiting) or only part of a message (kNlPartialMessage)
// waits, -1 on an error: kNlConnectionClosed
// after the peer's end, kNlConnectionBroken after a reset or a bad frame,
// kNlMessageTooLong when the waiting message is longer than size (it stays).
// A blocking socket waits at most the read timeout (then kNlTimedOut).
int32_t nlRead(NlSocket socket, void* buffer, int32_t size);
// NL_RELIABLE_PACKETS: size when the message was taken whole, 0 when the
// socket's backlog is full (try again), -1 on an error. NL_RELIABLE: the
// bytes the system took (all of them on a blocking socket), 0 when it took
// none, -1 on an error.
int32_t nlWrite(NlSocket socket, const void* buffer, int32_t size);
// A statistic of a socket: kNlBytesReceived, the bytes that reached it
// from its peer so far, framing included (a message that has begun to
// arrive grows it as each part comes). -1 for another name or a socket
// that is not open.
int64_t nlGetSocketStat(NlSocket socket, int32_t name);

// Addresses.
bool nlGetLocalAddr(NlSocket socket, NlAddress* address);
// The address and port of a connection's other end.
bool nlGetRemoteAddr(NlSocket socket, NlAddress* address);
bool nlGetAddrFromName(const char* name, NlAddress* address);
bool nlSetAddrPort(NlAddress* address, uint16_t port);
uint16_t nlGetPortFromAddr(const NlAddress* address);
// This machine's addresses (no port); valid on the calling thread until its
// next call. count receives how many.
const NlAddress* nlGetAllLocalAddr(int32_t* count);
// Dotted decimal, with ":port" when the address has a port; out holds at
// least kNlAddressTextSize bytes. Answers out.
char* nlAddrToString(const NlAddress* address, char* out);

// Groups of sockets.
NlGroup nlGroupCreate();
bool nlGroupDestroy(NlGroup group);
bool nlGroupAddSocket(NlGroup group, NlSocket socket);
bool nlGroupDeleteSocket(NlGroup group, NlSocket socket);
// Fills sockets with up to max members that have a message, data or an
// end waiting (name kNlReadStatus); waits up to timeoutMs when none has.
// Answers how many, -1 on an error.
int32_t nlPollGroup(NlGroup group, int32_t name, NlSocket* sockets, int32_t max,
                    int32_t timeoutMs);

// Threads. An unjoinable thread is detached; a joinable one is waited for
// with nlThreadJoin.
using NlThreadFunction = void* (*)(void* data);
struct NlThread {
  pthread_t id{};
  bool joinable = false;
};
bool nlThreadCreate(NlThreadFunction function, void* data, bool joinable,
                    NlThread* thread = nullptr);
bool nlThreadJoin(NlThread thread, void** result);

// Mutexes that check: a second lock by the thread holding one is refused
// without waiting, an unlock by a thread not holding it does nothing (both
// answer false with kNlMutexRefused). They work with the layer down.
struct NlMutexObject;
using NlMutex = NlMutexObject*;
bool nlMutexInit(NlMutex* mutex);
bool nlMutexLock(NlMutex* mutex);
bool nlMutexUnlock(NlMutex* mutex);
bool nlMutexDestroy(NlMutex* mutex);
