#include "net/nl/testing/scripted_nl_back_end.h"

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
  queue.insert(queue.end(), answers.begin(), answers.end());
}

void ScriptedNlBackEnd::FailAccepts(int32_t error, int32_t count) {
  std::lock_guard<std::mutex> hold(lock_);
  acceptError_ = error;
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

bool ScriptedNlBackEnd::ScriptedWrite(NlSocket socket, int32_t* answer) {
  std::lock_guard<std::mutex> hold(lock_);
  const auto found = writes_.find(socket);
  if (found == writes_.end() || found->second.empty()) return false;
  *answer = found->second.front();
  found->second.pop_front();
  ++writesAnswered_;
  return true;
}

bool ScriptedNlBackEnd::ScriptedAcceptFailure(int32_t* error) {
  std::lock_guard<std::mutex> hold(lock_);
  if (acceptFailures_ <= 0) return false;
  --acceptFailures_;
  *error = acceptError_;
  return true;
}

bool ScriptedNlBackEnd::ThreadStartFails() {
  std::lock_guard<std::mutex> hold(lock_);
  return threadStartFails_;
}
