/*
 * Keeps socket groups: handles drawn from the same counter as sockets, each naming a list of
 * member handles, and a poll over them. nlPollGroup copies the members' records out under the
 * layer lock and polls without it, so a member closed meanwhile stays alive through its reference.
 * A member with a whole message, a broken frame or an end already buffered counts as ready. Such a
 * member keeps the poll from waiting, since the system would not report those bytes again.
 */
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "net/nl/nl_layer.h"

namespace {

// A member that has a whole message or an end buffered, which the system
// would not report again.
bool HasBufferedInput(NlSocketRecord& record) {
  // With try_to_lock, a reader holding the lock means the member is not counted as buffered, and
  // poll alone decides.
  std::unique_lock<std::mutex> hold(record.readLock, std::try_to_lock);
  if (!hold.owns_lock()) return false;  // a reader is at it already
  if (record.readEnd != kNlNoError) return true;
  const uint8_t* message = nullptr;
  uint32_t size = 0;
  // A broken frame also counts as ready, so the reader meets the error.
  return record.frames.Peek(&message, &size) != NlFrameBuffer::Front::kIncomplete;
}

}  // namespace

NlGroup nlGroupCreate() {
  NlLayerState& layer = Layer();
  std::lock_guard<std::mutex> hold(layer.lock);
  if (!layer.initialized) {
    SetNlError(kNlNotInitialized);
    return kNlInvalid;
  }
  if (layer.nextHandle == INT32_MAX) {
    SetNlError(kNlSystemError);
    return kNlInvalid;
  }
  const NlGroup group = layer.nextHandle++;
  // operator[] creates the new group's empty member list.
  layer.groups[group];
  return group;
}

bool nlGroupDestroy(NlGroup group) {
  NlLayerState& layer = Layer();
  std::lock_guard<std::mutex> hold(layer.lock);
  if (layer.groups.erase(group) == 0) {
    SetNlError(kNlInvalidSocket);
    return false;
  }
  return true;
}

bool nlGroupAddSocket(NlGroup group, NlSocket socket) {
  NlLayerState& layer = Layer();
  std::lock_guard<std::mutex> hold(layer.lock);
  const auto found = layer.groups.find(group);
  if (found == layer.groups.end() || layer.sockets.count(socket) == 0) {
    SetNlError(kNlInvalidSocket);
    return false;
  }
  std::vector<NlSocket>& members = found->second;
  // Adding a member twice keeps one entry.
  if (std::find(members.begin(), members.end(), socket) == members.end()) members.push_back(socket);
  return true;
}

bool nlGroupDeleteSocket(NlGroup group, NlSocket socket) {
  NlLayerState& layer = Layer();
  std::lock_guard<std::mutex> hold(layer.lock);
  const auto found = layer.groups.find(group);
  if (found == layer.groups.end()) {
    SetNlError(kNlInvalidSocket);
    return false;
  }
  // Removing a socket that is not a member still answers true.
  std::erase(found->second, socket);
  return true;
}

int32_t nlPollGroup(NlGroup group, int32_t name, NlSocket* sockets, int32_t max,
                    int32_t timeoutMs) {
  if (name != kNlReadStatus || !sockets || max < 0) {
    SetNlError(kNlBadArgument);
    return -1;
  }
  std::vector<NlSocket> handles;
  std::vector<NlSocketRef> records;
  {
    NlLayerState& layer = Layer();
    std::lock_guard<std::mutex> hold(layer.lock);
    const auto found = layer.groups.find(group);
    if (found == layer.groups.end()) {
      SetNlError(kNlInvalidSocket);
      return -1;
    }
    for (NlSocket socket : found->second) {
      const auto record = layer.sockets.find(socket);
      // Members whose sockets were closed are skipped and never reported, though they stay in the
      // group's list.
      if (record == layer.sockets.end()) continue;
      handles.push_back(socket);
      records.push_back(record->second);
    }
  }
  std::vector<bool> buffered(records.size());
  bool anyBuffered = false;
  std::vector<pollfd> waiting(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    buffered[i] = HasBufferedInput(*records[i]);
    anyBuffered = anyBuffered || buffered[i];
    waiting[i] = {records[i]->fd, POLLIN, 0};
  }
  // An interrupted poll is not treated as an error: buffered members are still reported.
  if (poll(waiting.data(), waiting.size(), anyBuffered ? 0 : std::max(timeoutMs, 0)) < 0 &&
      errno != EINTR) {
    SetNlError(kNlSystemError);
    return -1;
  }
  int32_t count = 0;
  // At most max handles are filled, in member order; the others are left for a later poll.
  for (size_t i = 0; i < records.size() && count < max; ++i) {
    if (buffered[i] || (waiting[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      sockets[count++] = handles[i];
    }
  }
  return count;
}
