#pragma once
// A back end of the socket layer for tests: names resolve from a table,
// the machine's addresses are a list, and writes, accepts and thread starts
// fail when the test says so. Install it with UseNlBackEnd. Safe to script
// while the layer's callers run on other threads.

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "net/nl/nl_back_end.h"

class ScriptedNlBackEnd : public NlBackEnd {
 public:
  // A name that resolves; every other name does not.
  void AddName(const std::string& name, uint32_t ip);
  // The machine's addresses (host order), in their order.
  void SetLocalAddresses(std::vector<uint32_t> addresses);
  // The next nlWrite calls on socket answer these, one each, untouched.
  void ScriptWrites(NlSocket socket, std::vector<int32_t> answers);
  // The next count nlAcceptConnection calls fail with error.
  void FailAccepts(int32_t error, int32_t count);
  void SetThreadStartFails(bool fails);

  // How many writes answered from the script so far.
  int32_t ScriptedWriteCount();

  bool Resolve(const char* name, uint32_t* ip) override;
  std::vector<uint32_t> LocalAddresses() override;
  bool ScriptedWrite(NlSocket socket, int32_t* answer) override;
  bool ScriptedAcceptFailure(int32_t* error) override;
  bool ThreadStartFails() override;

 private:
  std::mutex lock_;
  std::map<std::string, uint32_t> names_;
  std::vector<uint32_t> localAddresses_;
  std::map<NlSocket, std::deque<int32_t>> writes_;
  int32_t writesAnswered_ = 0;
  int32_t acceptError_ = 0;
  int32_t acceptFailures_ = 0;
  bool threadStartFails_ = false;
};
