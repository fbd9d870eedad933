#pragma once
// A back end of the socket layer for tests: names resolve from a table,
// the machine's addresses are a list, writes, accepts and thread starts
// fail when the test says so, and reads, writes and connects can be
// scripted whole, so that a caller runs without a peer. Install it with
// UseNlBackEnd. Safe to script while the layer's callers run on other
// threads. Where a socket is named, kNlInvalid stands for every socket
// that has no script of its own.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "net/nl/nl_back_end.h"

class ScriptedNlBackEnd : public NlBackEnd {
 public:
  // A name that resolves; every other name does not.
  void AddName(const std::string& name, uint32_t ip);
  // The machine's addresses (host order), in their order.
  void SetLocalAddresses(std::vector<uint32_t> addresses);
  // The next nlWrite calls on socket answer these, one each, untouched;
  // kWholeWrite answers the write's own size (taken whole, whatever it is,
  // and handed to the socket's sink when it has one).
  static constexpr int32_t kWholeWrite = INT32_MAX;
  void ScriptWrites(NlSocket socket, std::vector<int32_t> answers);
  // Write answers scripted for socket and not yet used; ForgetWrites
  // drops them.
  size_t ScriptedWritesLeft(NlSocket socket);
  void ForgetWrites(NlSocket socket);
  // From now on every nlWrite on socket that ScriptWrites does not answer
  // takes all its bytes, kept for TakenWrites.
  void TakeWrites(NlSocket socket);
  // The writes taken on socket since the last call, oldest first.
  std::vector<std::string> TakenWrites(NlSocket socket);
  // From now on every nlWrite on socket that ScriptWrites does not answer
  // takes all its bytes and hands them to sink, which keeps nothing for
  // TakenWrites: a peer that reads a flood without holding it. The sink
  // runs on the writing thread, one call at a time.
  using WriteSink = std::function<void(const std::string& bytes)>;
  void TakeWritesInto(NlSocket socket, WriteSink sink);
  // While stalled, every nlWrite on socket that ScriptWrites does not
  // answer answers 0, as a backlog the peer takes nothing from.
  void StallWrites(NlSocket socket, bool stalled);
  // The writes a stall refused on socket since the last call, oldest first.
  std::vector<std::string> RefusedWrites(NlSocket socket);

  // What one scripted nlRead answers: its bytes (none: nothing waiting),
  // or -1 with error when error is not 0.
  struct Read {
    std::string bytes;
    int32_t error = 0;
  };
  // The next nlRead calls on socket answer these, one each. A read with
  // more bytes than the caller's buffer gives what fits; the rest answers
  // the next call.
  void ScriptReads(NlSocket socket, std::vector<Read> reads);
  // Reads scripted for socket and not yet answered.
  size_t ScriptedReadsLeft(NlSocket socket);
  // Drops everything scripted, kept or set for socket: its reads and
  // write answers, its stall, sink and taking, the writes kept.
  void Forget(NlSocket socket);
  // Every nlConnect from now on answers connected, without the network.
  void AnswerConnects(bool connected);
  // The next count nlAcceptConnection calls fail with error.
  void FailAccepts(int32_t error, int32_t count);
  void SetThreadStartFails(bool fails);
  // Sockets opened from now on bind to ip (host order; a loopback address
  // such as 127.0.0.2 connects to a loopback host as a peer elsewhere
  // would); 0: as the layer binds them.
  void BindOpensTo(uint32_t ip);

  // How many writes answered from the script (or stalled) so far.
  int32_t ScriptedWriteCount();

  bool Resolve(const char* name, uint32_t* ip) override;
  std::vector<uint32_t> LocalAddresses() override;
  bool ScriptedWrite(NlSocket socket, const void* bytes, int32_t size, int32_t* answer) override;
  bool ScriptedRead(NlSocket socket, void* buffer, int32_t size, int32_t* answer,
                    int32_t* error) override;
  bool ScriptedConnect(NlSocket socket, bool* connected) override;
  bool ScriptedAcceptFailure(int32_t* error) override;
  bool ScriptedBindAddress(uint32_t* ip) override;
  bool ThreadStartFails() override;

 private:
  std::mutex lock_;
  std::map<std::string, uint32_t> names_;
  std::vector<uint32_t> localAddresses_;
  std::map<NlSocket, std::deque<int32_t>> writes_;
  int32_t writesAnswered_ = 0;
  std::set<NlSocket> takingWrites_;
  std::map<NlSocket, WriteSink> sinks_;
  std::set<NlSocket> stalled_;
  std::map<NlSocket, std::vector<std::string>> refused_;
  std::map<NlSocket, std::vector<std::string>> taken_;
  std::map<NlSocket, std::deque<Read>> reads_;
  int32_t connectAnswer_ = -1;  // -1: not scripted
  int32_t acceptError_ = 0;
  int32_t acceptFailures_ = 0;
  bool threadStartFails_ = false;
  uint32_t bindTo_ = 0;
};
