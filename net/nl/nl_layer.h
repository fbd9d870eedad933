#pragma once
// Inside the socket layer: the socket records, the handle table and the
// sending thread, shared by the layer's sources. Not for its callers.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "net/nl/nl.h"
#include "net/nl/nl_frame_buffer.h"

// Bytes waiting to be sent, taken from the front.
class NlBacklog {
 public:
  uint32_t Size() const { return static_cast<uint32_t>(bytes_.size() - start_); }
  const uint8_t* Data() const { return bytes_.data() + start_; }
  void Append(const uint8_t* bytes, uint32_t count);
  void Drop(uint32_t count);
  void Clear();

 private:
  std::vector<uint8_t> bytes_;
  size_t start_ = 0;
};

// One socket. Its descriptor lives as long as the record, so a call still
// running on another thread when the socket is closed never meets a reused
// descriptor; closing shuts the connection down at once.
struct NlSocketRecord {
  ~NlSocketRecord();

  int fd = -1;
  int32_t type = NL_RELIABLE_PACKETS;
  bool blocking = false;
  std::atomic<bool> closed{false};
  std::atomic<bool> listening{false};

  std::mutex readLock;  // guards frames and readEnd
  NlFrameBuffer frames;
  int32_t readEnd = kNlNoError;  // the error every read answers once the connection ended
  // Its own lock: read while a blocking read waits, and a 64-bit atomic
  // is no lock-free instruction on the handheld's processor.
  std::mutex statLock;
  int64_t bytesReceived = 0;  // under statLock
  void CountReceived(int64_t bytes) {
    const std::lock_guard<std::mutex> hold(statLock);
    bytesReceived += bytes;
  }
  int64_t BytesReceived() {
    const std::lock_guard<std::mutex> hold(statLock);
    return bytesReceived;
  }

  std::mutex writeLock;  // one message at a time, and the backlog
  NlBacklog backlog;
  int32_t writeEnd = kNlNoError;
  bool watched = false;  // the sending thread has it in its list
};

using NlSocketRef = std::shared_ptr<NlSocketRecord>;

// Sends what sockets' backlogs hold, as the system takes it.
class NlSender {
 public:
  // Adds a socket whose backlog is not empty; starts the thread if needed.
  void Watch(const NlSocketRef& socket);
  // Ends the thread and forgets every socket.
  void Stop();

 private:
  void Run();
  void FlushReady(std::vector<NlSocketRef>& sockets);

  std::mutex lock_;
  std::condition_variable wake_;
  std::vector<NlSocketRef> sockets_;
  std::thread thread_;
  bool stopping_ = false;
};

struct NlLayerState {
  std::mutex lifecycle;  // nlInit and nlShutdown, one at a time
  std::mutex lock;       // the tables and the flags below
  bool initialized = false;
  bool blockingIo = false;
  int32_t nextHandle = 1;  // never reused
  std::unordered_map<NlSocket, NlSocketRef> sockets;
  std::unordered_map<NlGroup, std::vector<NlSocket>> groups;
  NlSender sender;
};

// The layer's one state; it is never destroyed, so threads still running
// at the end of the process never meet a destroyed table.
NlLayerState& Layer();

void SetNlError(int32_t error);
// The socket of a handle; null with kNlInvalidSocket when there is none.
NlSocketRef FindNlSocket(NlSocket socket);
// A new handle for a record (or group); kNlInvalid when the handles ran out.
NlSocket AddNlSocket(NlSocketRef record);
// Closes a record: no more reads or writes, the connection shut down.
void CloseNlSocketRecord(NlSocketRecord& record);
// Sends what the backlog holds as far as the system takes it; false when
// the connection broke. Needs the record's writeLock.
bool FlushBacklogLocked(NlSocketRecord& record);
