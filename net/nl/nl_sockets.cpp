/*
 * Implements the socket calls over non-blocking IPv4 TCP descriptors. Reads, writes, connects and
 * accepts first ask the active back end whether a scripted answer replaces the system call.
 * Otherwise they find the record by handle, take its read or write lock and dispatch on type:
 * NL_RELIABLE passes stream bytes straight through, while NL_RELIABLE_PACKETS frames each message
 * with a header and reassembles incoming frames in the record's NlFrameBuffer. A blocking socket
 * is emulated by polling against a Deadline taken from the layer settings, so the descriptors
 * themselves never block. Failures set the layer error through Fail or Refuse and return -1 or
 * false.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "net/nl/nl_back_end.h"
#include "net/nl/nl_layer.h"
#include "net/nl/nl_layer_settings.h"

namespace {

using Clock = std::chrono::steady_clock;

// The end of a bounded wait.
class Deadline {
 public:
  // A negative wait is clamped to zero, giving a deadline that has already passed.
  explicit Deadline(int32_t ms) : end_(Clock::now() + std::chrono::milliseconds(std::max(ms, 0))) {}
  int RemainingMs() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now());
    // Never negative, since poll would take a negative timeout as waiting for ever.
    return static_cast<int>(std::max<int64_t>(left.count(), 0));
  }

 private:
  Clock::time_point end_;
};

// Waits until the descriptor is ready for events or the deadline passes;
// false on the deadline.
bool WaitFor(int fd, short events, const Deadline& deadline) {
  // A signal that interrupts poll restarts it with only the time that remains, so interruptions
  // never lengthen the wait.
  for (;;) {
    pollfd entry{fd, events, 0};
    const int ready = poll(&entry, 1, deadline.RemainingMs());
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return true;  // the next call on the socket tells what went wrong
  }
}

void SetSocketOptions(int fd) {
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);  // game messages are small
  const int sendBuffer = GetNlLayerSettings().sendBufferBytes;
  // Only a positive setting overrides the system's default send buffer.
  if (sendBuffer > 0) setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
}

// These errors concern the one pending connection or a passing shortage of resources rather than
// the listener itself, so nlAcceptConnection reports them as nothing waiting and the caller may
// simply try again.
bool IsTransientAcceptError(int error) {
  switch (error) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EINTR:
    case ECONNABORTED:  // the peer gave up before it was taken
    case EPROTO:
    case EPERM:
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
      return true;
    default:
      return false;
  }
}

// Errors meaning the peer or the path is gone become kNlConnectionBroken; any other errno is
// reported as a system error.
int32_t EndOfConnection(int error) {
  return error == ECONNRESET || error == EPIPE || error == ETIMEDOUT || error == ENOTCONN ||
                 error == EHOSTUNREACH || error == ENETUNREACH || error == ECONNABORTED
             ? kNlConnectionBroken
             : kNlSystemError;
}

// Fail and Refuse both set the layer error and return the failure value, so a caller can fail in
// one return statement.
int32_t Fail(int32_t error) {
  SetNlError(error);
  return -1;
}

bool Refuse(int32_t error) {
  SetNlError(error);
  return false;
}

// One whole message into buffer; the caller holds the read lock.
int32_t ReadMessageLocked(NlSocketRecord& record, uint8_t* buffer, int32_t size) {
  // A non-blocking record gets a deadline that has already passed; its loop returns before it ever
  // waits.
  const Deadline deadline(record.blocking ? GetNlLayerSettings().blockingTimeoutMs : 0);
  // pulled lets the first pass go straight to recv without waiting. After any recv, a pass that
  // finds no whole frame either returns (non-blocking) or waits for input before the next recv.
  bool pulled = false;
  for (;;) {
    const uint8_t* message = nullptr;
    uint32_t length = 0;
    const NlFrameBuffer::Front front = record.frames.Peek(&message, &length);
    if (front == NlFrameBuffer::Front::kMessage) {
      // A message longer than the caller's buffer is not popped, so every later read fails the
      // same way until a large enough buffer is given.
      if (length > static_cast<uint32_t>(size)) return Fail(kNlMessageTooLong);
      if (length > 0) std::memcpy(buffer, message, length);
      record.frames.Pop();
      if (length == 0) continue;  // an empty message tells nothing
      return static_cast<int32_t>(length);
    }
    // A broken front is recorded only the first time, so the connection is shut down once and
    // later reads answer readEnd.
    if (front == NlFrameBuffer::Front::kBroken && record.readEnd == kNlNoError) {
      record.readEnd = kNlConnectionBroken;
      shutdown(record.fd, SHUT_RDWR);  // the peer learns it at once
    }
    if (record.readEnd != kNlNoError) return Fail(record.readEnd);
    if (pulled && !record.blocking) {
      // Bytes that do not yet form a whole frame are reported as a partial message, so a
      // non-blocking caller can tell a message in transit from silence.
      SetNlError(record.frames.Empty() ? kNlNothingWaiting : kNlPartialMessage);
      return 0;
    }
    if (pulled && !WaitFor(record.fd, POLLIN, deadline)) return Fail(kNlTimedOut);
    if (record.closed) return Fail(kNlInvalidSocket);
    // recv writes straight into the frame buffer's free room, and Received then tells the buffer
    // how many bytes arrived.
    uint8_t* room = record.frames.Room();
    const ssize_t got = recv(record.fd, room, record.frames.RoomSize(), MSG_DONTWAIT);
    pulled = true;
    if (got <= 0 && record.closed) return Fail(kNlInvalidSocket);  // closed meanwhile
    if (got > 0) {
      record.frames.Received(static_cast<uint32_t>(got));
      record.CountReceived(got);
    } else if (got == 0) {
      // The peer's orderly close; complete frames already buffered are still served first, because
      // the loop checks for a message before it checks readEnd.
      record.readEnd = kNlConnectionClosed;
    } else if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
      // EINTR and EAGAIN leave readEnd unset, so the loop checks the frames again and then waits
      // or returns.
      record.readEnd = EndOfConnection(errno);
    }
  }
}

// What a stream has, up to size bytes; the caller holds the read lock.
int32_t ReadStreamLocked(NlSocketRecord& record, uint8_t* buffer, int32_t size) {
  const Deadline deadline(record.blocking ? GetNlLayerSettings().blockingTimeoutMs : 0);
  for (;;) {
    // An ended connection answers its error on every later read, even before a zero-size request
    // is considered.
    if (record.readEnd != kNlNoError) return Fail(record.readEnd);
    if (record.closed) return Fail(kNlInvalidSocket);
    // A zero-size read returns 0 without setting an error, unlike an empty non-blocking read.
    if (size == 0) return 0;
    const ssize_t got = recv(record.fd, buffer, static_cast<size_t>(size), MSG_DONTWAIT);
    if (got > 0) {
      record.CountReceived(got);
      return static_cast<int32_t>(got);
    }
    if (record.closed) return Fail(kNlInvalidSocket);  // closed meanwhile
    // A close or a hard error only records readEnd and loops, so the check at the top returns it.
    if (got == 0) {
      record.readEnd = kNlConnectionClosed;
    } else if (errno == EINTR) {
      continue;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!record.blocking) {
        SetNlError(kNlNothingWaiting);
        return 0;
      }
      if (!WaitFor(record.fd, POLLIN, deadline)) return Fail(kNlTimedOut);
    } else {
      record.readEnd = EndOfConnection(errno);
    }
  }
}

// One framed message, sent now or kept in the backlog; the caller holds
// the write lock.
int32_t WriteMessageLocked(const NlSocketRef& socket, const uint8_t* bytes, int32_t size) {
  NlSocketRecord& record = *socket;
  // Older backlog is pushed out first so frames leave in order; a failure recorded there is
  // answered now.
  if (!FlushBacklogLocked(record)) return Fail(record.writeEnd);
  uint8_t header[kNlFrameHeader];
  WriteNlFrameHeader(static_cast<uint32_t>(size), header);
  const uint32_t frame = kNlFrameHeader + static_cast<uint32_t>(size);
  // While any bytes are still queued, the new frame must go whole into the backlog behind them, or
  // its bytes would interleave with the unsent ones.
  if (record.backlog.Size() > 0) {
    // The limit is never below kNlFrameBufferSize, whatever backlogBytes says. A frame that would
    // pass it is refused with 0 and kNlNothingWaiting and the backlog is left unchanged, so the
    // caller may try again later.
    const uint32_t limit = std::max<uint32_t>(
        static_cast<uint32_t>(std::max(GetNlLayerSettings().backlogBytes, 0)), kNlFrameBufferSize);
    if (record.backlog.Size() + frame > limit) {
      SetNlError(kNlNothingWaiting);
      return 0;
    }
    record.backlog.Append(header, kNlFrameHeader);
    record.backlog.Append(bytes, static_cast<uint32_t>(size));
    return size;
  }
  // Header and body go out in one sendmsg, without first being copied into one buffer.
  iovec parts[2] = {{header, kNlFrameHeader}, {const_cast<uint8_t*>(bytes), static_cast<size_t>(size)}};
  msghdr message{};
  message.msg_iov = parts;
  message.msg_iovlen = 2;
  ssize_t sent;
  do {
    sent = sendmsg(record.fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (sent < 0 && errno == EINTR);
  if (sent < 0) {
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      record.writeEnd = EndOfConnection(errno);
      return Fail(record.writeEnd);
    }
    // A full send buffer counts as nothing taken, and the whole frame then goes to the backlog
    // below.
    sent = 0;
  }
  const uint32_t taken = static_cast<uint32_t>(sent);
  // Whatever part of the frame the system did not take is queued, and the message still counts as
  // written. E.g. if it took the whole header and 2 body bytes of a 10-byte message, fromBody is 2
  // and the last 8 body bytes are queued. If it took only part of the header, the rest of the
  // header and the whole body are queued.
  if (taken < frame) {
    if (taken < kNlFrameHeader) record.backlog.Append(header + taken, kNlFrameHeader - taken);
    const uint32_t fromBody = taken > kNlFrameHeader ? taken - kNlFrameHeader : 0;
    record.backlog.Append(bytes + fromBody, static_cast<uint32_t>(size) - fromBody);
    // The sender thread keeps flushing the queued bytes after this call returns.
    Layer().sender.Watch(socket);
  }
  return size;
}

// Stream bytes, as many as the system takes (all of them when blocking);
// the caller holds the write lock.
int32_t WriteStreamLocked(NlSocketRecord& record, const uint8_t* bytes, int32_t size) {
  const Deadline deadline(record.blocking ? GetNlLayerSettings().blockingTimeoutMs : 0);
  int32_t done = 0;
  // A blocking record loops until every byte is taken, waiting for room between sends; a
  // non-blocking one stops at the first full buffer and returns the count so far.
  while (done < size) {
    const ssize_t sent = send(record.fd, bytes + done, static_cast<size_t>(size - done),
                              MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent >= 0) {
      done += static_cast<int32_t>(sent);
    } else if (errno == EINTR) {
      continue;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!record.blocking) break;
      if (!WaitFor(record.fd, POLLOUT, deadline)) return Fail(kNlTimedOut);
      if (record.closed) return Fail(kNlInvalidSocket);
    } else {
      record.writeEnd = EndOfConnection(errno);
      return Fail(record.writeEnd);
    }
  }
  // Nothing taken from a non-empty request sets kNlNothingWaiting while returning 0; a partial
  // write returns its count with no error.
  if (done == 0 && size > 0) SetNlError(kNlNothingWaiting);
  return done;
}

// Takes the address and port in host order and stores them in network order.
sockaddr_in ToSockaddr(uint32_t ip, uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(ip);
  return address;
}

}  // namespace

NlSocket nlOpen(uint16_t port, int32_t type) {
  if (type != NL_RELIABLE && type != NL_RELIABLE_PACKETS) return Fail(kNlBadArgument);
  bool blocking = false;
  {
    NlLayerState& layer = Layer();
    std::lock_guard<std::mutex> hold(layer.lock);
    if (!layer.initialized) return Fail(kNlNotInitialized);
    // The layer's blocking mode is copied into the record at open.
    blocking = layer.blockingIo;
  }
  auto record = std::make_shared<NlSocketRecord>();
  record->fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (record->fd < 0) return Fail(kNlSystemError);
  record->type = type;
  record->blocking = blocking;
  const int on = 1;
  setsockopt(record->fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);  // a quick restart may host again
  SetSocketOptions(record->fd);
  uint32_t ip = GetNlLayerSettings().loopbackOnly ? INADDR_LOOPBACK : INADDR_ANY;
  // A scripted back end may replace the bind address chosen above.
  ActiveNlBackEnd().ScriptedBindAddress(&ip);
  const sockaddr_in address = ToSockaddr(ip, port);
  if (bind(record->fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    return Fail(kNlSystemError);
  }
  // The record gets a handle only after bind has succeeded.
  return AddNlSocket(std::move(record));
}

bool nlListen(NlSocket socket) {
  const NlSocketRef record = FindNlSocket(socket);
  if (!record) return false;
  if (listen(record->fd, SOMAXCONN) != 0) return Refuse(kNlSystemError);
  // nlAcceptConnection checks this flag before it calls accept4.
  record->listening = true;
  return true;
}

NlSocket nlAcceptConnection(NlSocket socket) {
  int32_t scripted = kNlNoError;
  // A scripted accept failure is answered before the handle is even looked up.
  if (ActiveNlBackEnd().ScriptedAcceptFailure(&scripted)) return Fail(scripted);
  const NlSocketRef listener = FindNlSocket(socket);
  if (!listener) return kNlInvalid;
  if (listener->closed) return Fail(kNlInvalidSocket);
  if (!listener->listening) return Fail(kNlNotListening);
  auto record = std::make_shared<NlSocketRecord>();
  // The accepted descriptor is made non-blocking and close-on-exec in the same call, like the ones
  // nlOpen creates.
  record->fd = accept4(listener->fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (record->fd < 0) {
    const int error = errno;
    // Closed meanwhile by another thread: a stale handle, not a failure
    // of the listener.
    if (listener->closed) return Fail(kNlInvalidSocket);
    if (IsTransientAcceptError(error)) return Fail(kNlNothingWaiting);
    // accept4 answers EINVAL on a socket that is not listening.
    return Fail(error == EINVAL ? kNlNotListening : kNlSystemError);
  }
  // Type and blocking mode are inherited from the listener.
  record->type = listener->type;
  record->blocking = listener->blocking;
  SetSocketOptions(record->fd);
  return AddNlSocket(std::move(record));
}

bool nlConnect(NlSocket socket, const NlAddress* address) {
  if (!address || !address->valid) return Refuse(kNlBadArgument);
  bool connected = false;
  if (ActiveNlBackEnd().ScriptedConnect(socket, &connected)) {
    // A scripted connect answers for any handle, even one with no record.
    return connected || Refuse(kNlSystemError);
  }
  const NlSocketRef record = FindNlSocket(socket);
  if (!record) return false;
  const sockaddr_in target = ToSockaddr(address->ip, address->port);
  if (connect(record->fd, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) {
    return true;
  }
  // A non-blocking connect normally reports EINPROGRESS, and an interrupted one keeps going on its
  // own, so both wait for writability.
  if (errno != EINPROGRESS && errno != EINTR) return Refuse(kNlSystemError);
  if (!WaitFor(record->fd, POLLOUT, Deadline(GetNlLayerSettings().connectTimeoutMs))) {
    return Refuse(kNlTimedOut);
  }
  // Writability alone does not say the connect succeeded; SO_ERROR holds its outcome.
  int error = 0;
  socklen_t length = sizeof error;
  if (getsockopt(record->fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
    return Refuse(kNlSystemError);
  }
  if (record->closed) return Refuse(kNlInvalidSocket);
  return true;
}

bool nlClose(NlSocket socket) {
  NlSocketRef record;
  {
    NlLayerState& layer = Layer();
    std::lock_guard<std::mutex> hold(layer.lock);
    const auto found = layer.sockets.find(socket);
    if (found != layer.sockets.end()) {
      // The record leaves the table and every group under the layer lock, so no new lookup finds
      // it. Threads already holding a reference keep the record, and with it the descriptor,
      // alive.
      record = std::move(found->second);
      layer.sockets.erase(found);
      for (auto& group : layer.groups) {
        std::erase(group.second, socket);
      }
    }
  }
  if (!record) return Refuse(kNlInvalidSocket);
  CloseNlSocketRecord(*record);
  return true;
}

int32_t nlRead(NlSocket socket, void* buffer, int32_t size) {
  if (!buffer || size < 0) return Fail(kNlBadArgument);
  int32_t scripted = 0;
  int32_t scriptedError = kNlNoError;
  if (ActiveNlBackEnd().ScriptedRead(socket, buffer, size, &scripted, &scriptedError)) {
    // A scripted answer of zero bytes is reported as nothing waiting, and a negative one with its
    // scripted error.
    if (scripted <= 0) SetNlError(scripted < 0 ? scriptedError : kNlNothingWaiting);
    return scripted;
  }
  const NlSocketRef record = FindNlSocket(socket);
  if (!record) return -1;
  // Checked before readLock, so a closed socket answers at once instead of queuing behind a reader
  // still waiting on it.
  if (record->closed) return Fail(kNlInvalidSocket);
  std::lock_guard<std::mutex> hold(record->readLock);
  uint8_t* bytes = static_cast<uint8_t*>(buffer);
  // Any type other than NL_RELIABLE reads framed messages.
  if (record->type == NL_RELIABLE) return ReadStreamLocked(*record, bytes, size);
  return ReadMessageLocked(*record, bytes, size);
}

int64_t nlGetSocketStat(NlSocket socket, int32_t name) {
  // kNlBytesReceived is the only statistic answered.
  if (name != kNlBytesReceived) return Fail(kNlBadArgument);
  const NlSocketRef record = FindNlSocket(socket);
  if (!record) return -1;
  if (record->closed) return Fail(kNlInvalidSocket);
  return record->BytesReceived();
}

int32_t nlWrite(NlSocket socket, const void* buffer, int32_t size) {
  // A null buffer is accepted for a zero-size write.
  if ((!buffer && size > 0) || size < 0) return Fail(kNlBadArgument);
  int32_t scripted = 0;
  if (ActiveNlBackEnd().ScriptedWrite(socket, buffer, size, &scripted)) {
    // A negative scripted answer is reported as a broken connection, and 0 as nothing waiting.
    if (scripted <= 0) SetNlError(scripted < 0 ? kNlConnectionBroken : kNlNothingWaiting);
    return scripted;
  }
  const NlSocketRef record = FindNlSocket(socket);
  if (!record) return -1;
  const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
  // Message limits are checked before taking the write lock. An empty message is never sent; the
  // reader skips empty messages anyway.
  if (record->type == NL_RELIABLE_PACKETS) {
    if (size > kNlMaxMessage) return Fail(kNlMessageTooLong);
    if (size == 0) return 0;
  }
  // writeLock keeps one frame's bytes from interleaving with another writer's or with the sender
  // thread's flushing.
  std::lock_guard<std::mutex> hold(record->writeLock);
  if (record->closed) return Fail(kNlInvalidSocket);
  // Once writeEnd is set, every later write answers the same error.
  if (record->writeEnd != kNlNoError) return Fail(record->writeEnd);
  if (record->type == NL_RELIABLE) return WriteStreamLocked(*record, bytes, size);
  return WriteMessageLocked(record, bytes, size);
}
