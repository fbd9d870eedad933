/*
 * Keeps the layer's shared state: the handle tables, the per-thread error, start and shutdown. The
 * state object is made once and never destroyed, so threads still calling at process end find it.
 * Closing a socket marks its record closed, flushes what the system takes at once and shuts the
 * descriptor down. The descriptor itself closes in the record's destructor, after the last
 * reference goes.
 */
#include "net/nl/nl_layer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <climits>

namespace {

// Each thread keeps its own last error, so one thread's failure cannot overwrite another's before
// nlGetError reads it.
thread_local int32_t lastError = kNlNoError;

bool IsInitialized() {
  NlLayerState& layer = Layer();
  std::lock_guard<std::mutex> hold(layer.lock);
  return layer.initialized;
}

}  // namespace

NlLayerState& Layer() {
  static NlLayerState* const state = new NlLayerState;
  return *state;
}

void SetNlError(int32_t error) { lastError = error; }

int32_t nlGetError() { return lastError; }

NlSocketRecord::~NlSocketRecord() {
  if (fd >= 0) close(fd);
}

NlSocketRef FindNlSocket(NlSocket socket) {
  NlLayerState& layer = Layer();
  {
    std::lock_guard<std::mutex> hold(layer.lock);
    const auto found = layer.sockets.find(socket);
    if (found != layer.sockets.end()) return found->second;
  }
  SetNlError(kNlInvalidSocket);
  return nullptr;
}

NlSocket AddNlSocket(NlSocketRef record) {
  NlLayerState& layer = Layer();
  std::lock_guard<std::mutex> hold(layer.lock);
  if (!layer.initialized) {
    SetNlError(kNlNotInitialized);
    return kNlInvalid;
  }
  // Handles are never reused: once the counter reaches INT32_MAX, no more sockets or groups are
  // made.
  if (layer.nextHandle == INT32_MAX) {
    SetNlError(kNlSystemError);
    return kNlInvalid;
  }
  const NlSocket handle = layer.nextHandle++;
  layer.sockets.emplace(handle, std::move(record));
  return handle;
}

void CloseNlSocketRecord(NlSocketRecord& record) {
  // The exchange makes the close happen once, even when nlClose and nlShutdown reach the same
  // record together.
  if (record.closed.exchange(true)) return;
  {
    // What the system takes at once still goes out; a writer busy on
    // another thread finds the socket closed instead.
    std::unique_lock<std::mutex> hold(record.writeLock, std::try_to_lock);
    if (hold.owns_lock()) {
      FlushBacklogLocked(record);
      record.backlog.Clear();
    }
  }
  // Wakes a call waiting on the socket; the descriptor itself closes with
  // the last reference to the record.
  shutdown(record.fd, SHUT_RDWR);
}

bool nlInit() {
  NlLayerState& layer = Layer();
  // The lifecycle mutex keeps nlInit from running during nlShutdown, which lets go of layer.lock
  // while it closes sockets.
  std::lock_guard<std::mutex> life(layer.lifecycle);
  std::lock_guard<std::mutex> hold(layer.lock);
  if (!layer.initialized) {
    layer.initialized = true;
    // blockingIo goes back to false on each fresh start, so kNlBlockingIo must be enabled again
    // after a shutdown.
    layer.blockingIo = false;
  }
  return true;
}

void nlShutdown() {
  NlLayerState& layer = Layer();
  std::lock_guard<std::mutex> life(layer.lifecycle);
  std::unordered_map<NlSocket, NlSocketRef> sockets;
  {
    std::lock_guard<std::mutex> hold(layer.lock);
    layer.initialized = false;
    // Swapping the table out lets the sockets be closed without the layer lock. Lookups made
    // meanwhile already fail with kNlInvalidSocket.
    sockets.swap(layer.sockets);
    layer.groups.clear();
  }
  for (auto& entry : sockets) CloseNlSocketRecord(*entry.second);
  layer.sender.Stop();
}

bool nlSelectNetwork(int32_t network) {
  if (!IsInitialized()) {
    SetNlError(kNlNotInitialized);
    return false;
  }
  if (network != NL_IP) {
    SetNlError(kNlBadArgument);
    return false;
  }
  return true;
}

bool nlEnable(int32_t name) {
  NlLayerState& layer = Layer();
  std::lock_guard<std::mutex> hold(layer.lock);
  if (!layer.initialized) {
    SetNlError(kNlNotInitialized);
    return false;
  }
  switch (name) {
    case kNlBlockingIo:
      layer.blockingIo = true;
      return true;
    case kNlSocketStats:
      return true;  // statistics are always kept
    default:
      SetNlError(kNlBadArgument);
      return false;
  }
}
