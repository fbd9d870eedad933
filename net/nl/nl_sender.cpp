/*
 * Holds the bytes a non-blocking send did not take and drains them on a background thread.
 * WriteMessageLocked appends the leftover of a frame to the record's NlBacklog and calls Watch.
 * Run then copies the watched list, and FlushReady polls each descriptor for writability and sends
 * under the record's writeLock. It drops a record from the list once its backlog is empty. The
 * watched flag keeps a record in the list at most once.
 */
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include "net/nl/nl_layer.h"

namespace {

constexpr int kSenderPollMs = 50;

}  // namespace

void NlBacklog::Append(const uint8_t* bytes, uint32_t count) {
  // Compacts the vector once the dropped front reaches half its length, so a backlog that is
  // drained and refilled does not grow without bound; e.g. with 100 bytes stored and start_ at 60,
  // the first 60 are erased and the 40 unsent bytes move to the front.
  if (start_ > 0 && start_ >= bytes_.size() / 2) {
    bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
  }
  bytes_.insert(bytes_.end(), bytes, bytes + count);
}

void NlBacklog::Drop(uint32_t count) {
  start_ += count;
  // Once everything has been sent, Clear shrinks the vector so the memory is freed at once.
  if (start_ >= bytes_.size()) Clear();
}

void NlBacklog::Clear() {
  bytes_.clear();
  bytes_.shrink_to_fit();
  start_ = 0;
}

bool FlushBacklogLocked(NlSocketRecord& record) {
  // Loops until the backlog is empty or the system would block. EINTR retries, and EAGAIN returns
  // true so the remainder waits for the sender thread. A zero-byte send or any other error marks
  // writeEnd broken and discards what is left.
  while (record.backlog.Size() > 0) {
    const ssize_t sent = send(record.fd, record.backlog.Data(), record.backlog.Size(),
                              MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent > 0) {
      record.backlog.Drop(static_cast<uint32_t>(sent));
    } else if (sent < 0 && errno == EINTR) {
      continue;
    } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return true;
    } else {
      record.writeEnd = kNlConnectionBroken;
      record.backlog.Clear();
      return false;
    }
  }
  return true;
}

void NlSender::Watch(const NlSocketRef& socket) {
  std::lock_guard<std::mutex> hold(lock_);
  if (stopping_) return;
  if (!socket->watched) {
    socket->watched = true;
    sockets_.push_back(socket);
  }
  // The thread starts on the first watch, and again on the next watch after Stop has joined it.
  if (!thread_.joinable()) thread_ = std::thread(&NlSender::Run, this);
  wake_.notify_one();
}

void NlSender::Stop() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> hold(lock_);
  sockets_.clear();
  stopping_ = false;
}

void NlSender::Run() {
  std::unique_lock<std::mutex> hold(lock_);
  while (!stopping_) {
    if (sockets_.empty()) {
      wake_.wait(hold);
      continue;
    }
    // The list is copied and lock_ released around FlushReady, because flushing takes lock_ again
    // to forget an emptied record; holding it throughout would deadlock there and would block
    // Watch callers.
    std::vector<NlSocketRef> sockets = sockets_;
    hold.unlock();
    FlushReady(sockets);
    hold.lock();
  }
}

void NlSender::FlushReady(std::vector<NlSocketRef>& sockets) {
  std::vector<pollfd> waiting(sockets.size());
  for (size_t i = 0; i < sockets.size(); ++i) waiting[i] = {sockets[i]->fd, POLLOUT, 0};
  // Waits at most kSenderPollMs, so Stop is noticed within that time even when no socket becomes
  // writable; a timeout or poll error just returns to Run.
  if (poll(waiting.data(), waiting.size(), kSenderPollMs) <= 0) return;
  for (size_t i = 0; i < sockets.size(); ++i) {
    if (waiting[i].revents == 0) continue;
    NlSocketRecord& record = *sockets[i];
    std::lock_guard<std::mutex> write(record.writeLock);
    // A record closed while watched has its backlog discarded rather than sent, so it is forgotten
    // just below.
    if (record.closed) {
      record.backlog.Clear();
    } else {
      FlushBacklogLocked(record);
    }
    if (record.backlog.Size() > 0) continue;
    // Forgotten under both locks, so a writer that fills the backlog again
    // finds it unwatched and adds it anew.
    std::lock_guard<std::mutex> hold(lock_);
    record.watched = false;
    sockets_.erase(std::find(sockets_.begin(), sockets_.end(), sockets[i]));
  }
}
