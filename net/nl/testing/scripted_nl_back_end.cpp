/*
 * Gives tests scripted answers in place of the system's network calls. Tests queue write and read
 * answers per handle, capture written bytes, stall writes, force connect and accept outcomes, fail
 * thread starts and override the bind address. The socket layer asks the Scripted* methods before
 * doing real I/O, and a false answer lets the real call proceed. Every method holds lock_, so
 * tests and the layer's threads may call it at the same time. For read scripts and TakeWrites,
 * kNlInvalid as the handle stands for every socket.
 */
#include "net/nl/testing/scripted_nl_back_end.h"

#include <algorithm>
#include <cstring>

namespace {

// The script of the socket, else the one for every socket; null when
// neither has anything left.
template <typename Queue>
Queue* ScriptOf(std::map<NlSocket, Queue>& scripts, NlSocket socket) {
  // The socket's own script wins, and an exhausted one falls through to the shared script under
  // kNlInvalid.
  for (NlSocket key : {socket, kNlInvalid}) {
    const auto found = scripts.find(key);
    if (found != scripts.end() && !found->second.empty()) return &found->second;
  }
  return nullptr;
}

// The writes kept for socket, taken out of the list.
std::vector<std::string> TakeOut(std::map<NlSocket, std::vector<std::string>>& lists, NlSocket socket) {
  std::vector<std::string> writes;
  // Swapping leaves an empty list behind, so each kept write is handed out once.
  writes.swap(lists[socket]);
  return writes;
}

std::string WrittenBytes(const void* bytes, int32_t size) {
  // A negative size copies nothing.
  return std::string(static_cast<const char*>(bytes), static_cast<size_t>(std::max(size, 0)));
}

}  // namespace

void ScriptedNlBackEnd::AddName(const std::string& name, uint32_t ip) {
  std::lock_guard<std::mutex> hold(lock_);
  names_[name] = ip;
}

void ScriptedNlBackEnd::SetLocalAddresses(std::vector<uint32_t> addresses) {
  std::lock_guard<std::mutex> hold(lock_);
  localAddresses_ = std::move(addresses);
}

void ScriptedNlBackEnd::ScriptWrites(NlSocket socket, std::vector<int32_t> answers) {
  std::lock_guard<std::mutex> hold(lock_);
  std::deque<int32_t>& queue = writes_[socket];
  // Answers are appended, so a second call extends a script that has not run out.
  queue.insert(queue.end(), answers.begin(), answers.end());
}

size_t ScriptedNlBackEnd::ScriptedWritesLeft(NlSocket socket) {
  std::lock_guard<std::mutex> hold(lock_);
  const auto found = writes_.find(socket);
  return found == writes_.end() ? 0 : found->second.size();
}

void ScriptedNlBackEnd::ForgetWrites(NlSocket socket) {
  std::lock_guard<std::mutex> hold(lock_);
  writes_.erase(socket);
}

void ScriptedNlBackEnd::TakeWrites(NlSocket socket) {
  std::lock_guard<std::mutex> hold(lock_);
  takingWrites_.insert(socket);
}

void ScriptedNlBackEnd::TakeWritesInto(NlSocket socket, WriteSink sink) {
  std::lock_guard<std::mutex> hold(lock_);
  sinks_[socket] = std::move(sink);
}

std::vector<std::string> ScriptedNlBackEnd::TakenWrites(NlSocket socket) {
  std::lock_guard<std::mutex> hold(lock_);
  return TakeOut(taken_, socket);
}

void ScriptedNlBackEnd::StallWrites(NlSocket socket, bool stalled) {
  std::lock_guard<std::mutex> hold(lock_);
  if (stalled) {
    stalled_.insert(socket);
  } else {
    stalled_.erase(socket);
  }
}

std::vector<std::string> ScriptedNlBackEnd::RefusedWrites(NlSocket socket) {
  std::lock_guard<std::mutex> hold(lock_);
  return TakeOut(refused_, socket);
}

void ScriptedNlBackEnd::ScriptReads(NlSocket socket, std::vector<Read> reads) {
  std::lock_guard<std::mutex> hold(lock_);
  std::deque<Read>& queue = reads_[socket];
  queue.insert(queue.end(), reads.begin(), reads.end());
}

size_t ScriptedNlBackEnd::ScriptedReadsLeft(NlSocket socket) {
  std::lock_guard<std::mutex> hold(lock_);
  // operator[] inserts an empty queue for a socket with no script, which answers 0.
  return reads_[socket].size();
}

// Clears every per-socket table; names, local addresses and the connect, accept, bind and thread
// answers stay as set.
void ScriptedNlBackEnd::Forget(NlSocket socket) {
  std::lock_guard<std::mutex> hold(lock_);
  writes_.erase(socket);
  reads_.erase(socket);
  takingWrites_.erase(socket);
  sinks_.erase(socket);
  stalled_.erase(socket);
  refused_.erase(socket);
  taken_.erase(socket);
}

void ScriptedNlBackEnd::AnswerConnects(bool connected) {
  std::lock_guard<std::mutex> hold(lock_);
  // ScriptedConnect lets the real connect run only while connectAnswer_ is negative.
  connectAnswer_ = connected ? 1 : 0;
}

void ScriptedNlBackEnd::FailAccepts(int32_t error, int32_t count) {
  std::lock_guard<std::mutex> hold(lock_);
  acceptError_ = error;
  // Each failed accept uses up one of count, and all of them answer the same error.
  acceptFailures_ = count;
}

void ScriptedNlBackEnd::SetThreadStartFails(bool fails) {
  std::lock_guard<std::mutex> hold(lock_);
  threadStartFails_ = fails;
}

int32_t ScriptedNlBackEnd::ScriptedWriteCount() {
  std::lock_guard<std::mutex> hold(lock_);
  return writesAnswered_;
}

bool ScriptedNlBackEnd::Resolve(const char* name, uint32_t* ip) {
  std::lock_guard<std::mutex> hold(lock_);
  const auto found = names_.find(name);
  if (found == names_.end()) return false;
  *ip = found->second;
  return true;
}

std::vector<uint32_t> ScriptedNlBackEnd::LocalAddresses() {
  std::lock_guard<std::mutex> hold(lock_);
  return localAddresses_;
}

bool ScriptedNlBackEnd::ScriptedWrite(NlSocket socket, const void* bytes, int32_t size,
                                      int32_t* answer) {
  std::lock_guard<std::mutex> hold(lock_);
  const auto found = writes_.find(socket);
  if (found != writes_.end() && !found->second.empty()) {
    // Scripted answers come first. kWholeWrite answers the full size, and only such answers pass
    // the bytes on to a sink.
    const int32_t scripted = found->second.front();
    *answer = scripted == kWholeWrite ? size : scripted;
    found->second.pop_front();
    ++writesAnswered_;
    const auto sink = sinks_.find(socket);
    if (scripted == kWholeWrite && sink != sinks_.end()) sink->second(WrittenBytes(bytes, size));
    return true;
  }
  // A stalled socket refuses every write with 0 and keeps the refused bytes for RefusedWrites.
  if (stalled_.count(socket) != 0) {
    refused_[socket].push_back(WrittenBytes(bytes, size));
    *answer = 0;
    // Scripted and refused answers count toward ScriptedWriteCount; writes given to a sink or
    // taken do not.
    ++writesAnswered_;
    return true;
  }
  // A sink takes precedence over TakeWrites.
  const auto sink = sinks_.find(socket);
  if (sink != sinks_.end()) {
    sink->second(WrittenBytes(bytes, size));
    *answer = size;
    return true;
  }
  for (NlSocket key : {socket, kNlInvalid}) {
    if (takingWrites_.count(key) == 0) continue;
    // Bytes taken under kNlInvalid are filed under kNlInvalid, not under the writing socket.
    taken_[key].push_back(WrittenBytes(bytes, size));
    *answer = size;
    return true;
  }
  return false;
}

bool ScriptedNlBackEnd::ScriptedRead(NlSocket socket, void* buffer, int32_t size,
                                     int32_t* answer, int32_t* error) {
  std::lock_guard<std::mutex> hold(lock_);
  std::deque<Read>* script = ScriptOf(reads_, socket);
  if (!script) return false;
  // An entry with an error answers -1 once and is used up. Otherwise its bytes are handed out over
  // as many reads as the buffers need; e.g. 10 scripted bytes read with size 4 answer 4, 4 and
  // then 2. An entry with no bytes answers 0 once.
  Read& read = script->front();
  if (read.error != 0) {
    *answer = -1;
    *error = read.error;
    script->pop_front();
    return true;
  }
  const size_t count = std::min(read.bytes.size(), static_cast<size_t>(std::max(size, 0)));
  if (count > 0) std::memcpy(buffer, read.bytes.data(), count);
  *answer = static_cast<int32_t>(count);
  read.bytes.erase(0, count);
  if (read.bytes.empty()) script->pop_front();
  return true;
}

bool ScriptedNlBackEnd::ScriptedConnect(NlSocket, bool* connected) {
  std::lock_guard<std::mutex> hold(lock_);
  if (connectAnswer_ < 0) return false;
  *connected = connectAnswer_ == 1;
  return true;
}

bool ScriptedNlBackEnd::ScriptedAcceptFailure(int32_t* error) {
  std::lock_guard<std::mutex> hold(lock_);
  if (acceptFailures_ <= 0) return false;
  --acceptFailures_;
  *error = acceptError_;
  return true;
}

void ScriptedNlBackEnd::BindOpensTo(uint32_t ip) {
  std::lock_guard<std::mutex> hold(lock_);
  bindTo_ = ip;
}

bool ScriptedNlBackEnd::ScriptedBindAddress(uint32_t* ip) {
  std::lock_guard<std::mutex> hold(lock_);
  // A zero bindTo_ means no override, so the layer's own choice of address stands.
  if (bindTo_ == 0) return false;
  *ip = bindTo_;
  return true;
}

bool ScriptedNlBackEnd::ThreadStartFails() {
  std::lock_guard<std::mutex> hold(lock_);
  return threadStartFails_;
}
