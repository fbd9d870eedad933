// The HTTP download's read loop and file writes on the scripted back end:
// the server's response arrives in reads of sizes drawn from the input
// and ends as the input says. The file must hold exactly the body (what
// follows the header's empty line), whatever the reads' sizes, and the
// answer must be 1 only for a response the server ended by closing.
//
// Input: an ending byte (close, reset, timeout), a byte of read sizes,
// then the response.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "net/http_download.h"
#include "net/nl/nl_back_end.h"
#include "net/nl/testing/scripted_nl_back_end.h"
#include "tests/fuzz/fuzz_folder.h"

namespace {

constexpr char kServer[] = "files.example";
ScriptedNlBackEnd* backEnd = nullptr;
std::string filePath;

// The body as one pass over the whole response finds it.
std::string Body(const std::string& response) {
  int lineEnds = 0;
  for (size_t i = 0; i < response.size(); ++i) {
    if (response[i] == '\r') continue;
    lineEnds = response[i] == '\n' ? lineEnds + 1 : 0;
    if (lineEnds == 2) return response.substr(i + 1);
  }
  return "";
}

std::string FileText() {
  std::ifstream in(filePath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeFuzzFolder();
  filePath = FuzzFolder() + "/download.bin";
  backEnd = new ScriptedNlBackEnd;
  backEnd->AddName(kServer, 0x0A000001);
  backEnd->AnswerConnects(true);
  backEnd->TakeWrites(kNlInvalid);
  UseNlBackEnd(backEnd);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static constexpr int32_t kEndings[] = {kNlConnectionClosed, kNlConnectionBroken, kNlTimedOut};
  const int32_t ending = kEndings[data[0] % 3];
  const uint8_t step = data[1];
  const std::string response(reinterpret_cast<const char*>(data + 2), size - 2);

  std::vector<ScriptedNlBackEnd::Read> reads;
  size_t at = 0;
  for (uint32_t i = 0; at < response.size(); ++i) {
    const size_t take = std::min<size_t>(1 + (step * (i + 7)) % 5000, response.size() - at);
    reads.push_back({response.substr(at, take), 0});
    at += take;
  }
  reads.push_back({"", ending});
  backEnd->ScriptReads(kNlInvalid, std::move(reads));
  WriteFuzzFile(filePath, reinterpret_cast<const uint8_t*>("old"), 3);  // replaced whole

  const bool answer = HttpGetFile(kServer, "/a", 80, filePath.c_str());
  if (answer != (ending == kNlConnectionClosed)) std::abort();
  if (FileText() != Body(response)) std::abort();
  if (backEnd->ScriptedReadsLeft(kNlInvalid) != 0) std::abort();
  const std::vector<std::string> writes = backEnd->TakenWrites(kNlInvalid);
  if (writes.size() != 1 || writes[0].rfind("GET /a HTTP/1.0\r\n", 0) != 0) std::abort();
  return 0;
}
