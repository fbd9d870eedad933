// The HTTP download whole on the scripted back end: the input chooses the
// server name and the path (long enough for the request's bound, with any
// bytes, line breaks too), whether the name resolves, the connect and the
// request's write succeed, the file can be created and how much it takes,
// whether its close is refused (a card that cannot store what its C library
// held back), and the server's response, which arrives in reads of sizes
// drawn from the input and ends as the input says. Whatever the choice, the
// request is sent once and exactly when the builder accepts the names and
// the file can be had, an old file is left alone until the connection is
// made, and the answer is 1
// only for a whole answer (a 2xx status line, the header's end within its
// bound, and the body's end: the last chunk and its trailer's end where
// the header names the chunked coding alone, its length where the header
// gives one readably, else a close), whose body the file then holds
// exactly (the chunks' data, no more than its length); any other
// end, a body the file cannot take whole, a close refused and a file that
// cannot be had leave the old file as it was, and answer 0.
//
// Input: a byte of choices (bits 0-1 the ending: close, reset, timeout;
// bit 2 the name does not resolve (a dotted address always does, an empty
// name never); bit 3 the connect is refused; bit 4 the request's write
// fails; bit 5 the file cannot be created; bit 6 the file fills up; bit 7
// its close is refused), a
// byte of read sizes, the file's room in 16-byte units, the server name,
// the path, then the response. Each name is its length
// (two bytes, little-endian, below 4200), a count of bytes given, those
// bytes, and 'a' for the rest of its length.

#include <arpa/inet.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "net/download_files.h"
#include "net/http_download.h"
#include "net/nl/nl_back_end.h"
#include "net/nl/testing/scripted_nl_back_end.h"
#include "tests/fuzz/fuzz_folder.h"
#include "tests/net/fuzz/http_answer_reference.h"

namespace {

constexpr size_t kHeaderBytes = 3;
constexpr uint32_t kLengthLimit = 4200;

struct Choices {
  int32_t ending = kNlConnectionClosed;
  bool unknownName = false;
  bool connectRefused = false;
  bool requestFails = false;
  bool noFile = false;
  bool fileFills = false;
  bool closeRefused = false;
  uint8_t readStep = 0;
  size_t fileRoom = 0;
};

// The file calls of the program, failing as the input chose: a file that
// cannot be created, one that fills up, taking what fits of the write
// that overflows it, or one whose close is refused after every write was
// taken, which then keeps the old file as the file calls promise.
class ChosenFailures : public DownloadFiles {
 public:
  explicit ChosenFailures(DownloadFiles& files) : files_(files) {}
  void Choose(const Choices& c) {
    choices_ = c;
    written_ = 0;
  }

  DownloadFile* Create(const char* name) override {
    return choices_.noFile ? nullptr : files_.Create(name);
  }
  bool Write(DownloadFile* file, const void* bytes, uint32_t count) override {
    const size_t room = choices_.fileFills ? choices_.fileRoom - written_ : SIZE_MAX;
    const uint32_t kept = static_cast<uint32_t>(std::min<size_t>(count, room));
    if (kept > 0 && !files_.Write(file, bytes, kept)) return false;
    written_ += kept;
    return kept == count;
  }
  bool Close(DownloadFile* file, bool written) override {
    if (!choices_.closeRefused) return files_.Close(file, written);
    files_.Close(file, false);
    return false;
  }
  void Drop(DownloadFile* file) override { files_.Drop(file); }

 private:
  DownloadFiles& files_;
  Choices choices_;
  size_t written_ = 0;
};

// The socket layer's back end for one input: every write fails when the
// input says the request's does.
class ChosenBackEnd : public ScriptedNlBackEnd {
 public:
  bool writesFail = false;
  bool ScriptedWrite(NlSocket socket, const void* bytes, int32_t size, int32_t* answer) override {
    if (!writesFail) return ScriptedNlBackEnd::ScriptedWrite(socket, bytes, size, answer);
    *answer = -1;
    return true;
  }
};

ChosenFailures* files = nullptr;
std::string filePath;

bool FileExists() { return std::filesystem::exists(filePath); }

std::string FileText() {
  std::ifstream in(filePath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Choices ChoicesFrom(const uint8_t* data) {
  static constexpr int32_t kEndings[] = {kNlConnectionClosed, kNlConnectionBroken, kNlTimedOut};
  Choices c;
  c.ending = kEndings[(data[0] & 3) % 3];
  c.unknownName = (data[0] & 0x04) != 0;
  c.connectRefused = (data[0] & 0x08) != 0;
  c.requestFails = (data[0] & 0x10) != 0;
  c.noFile = (data[0] & 0x20) != 0;
  c.fileFills = (data[0] & 0x40) != 0;
  c.closeRefused = (data[0] & 0x80) != 0;
  c.readStep = data[1];
  c.fileRoom = size_t{data[2]} * 16;
  return c;
}

// A name from the input at `at` (see the top), as much of it as is there.
std::string TakeName(const uint8_t* data, size_t size, size_t& at) {
  auto next = [&]() -> uint32_t { return at < size ? data[at++] : 0; };
  const uint32_t low = next();
  const uint32_t length = (low | next() << 8) % kLengthLimit;
  const size_t given = std::min<size_t>({next(), length, size - at});
  std::string text(reinterpret_cast<const char*>(data + at), given);
  at += given;
  text.resize(length, 'a');
  return text;
}

// The response in reads of sizes drawn from the step, then the ending.
std::vector<ScriptedNlBackEnd::Read> ReadsOf(const std::string& response, const Choices& c) {
  std::vector<ScriptedNlBackEnd::Read> reads;
  size_t at = 0;
  for (uint32_t i = 0; at < response.size(); ++i) {
    const size_t take = std::min<size_t>(1 + (c.readStep * (i + 7)) % 5000, response.size() - at);
    reads.push_back({response.substr(at, take), 0});
    at += take;
  }
  reads.push_back({"", c.ending});
  return reads;
}

// An empty name never resolves, a dotted address always does, any other
// name as the input chose.
bool Resolves(const std::string& server, const Choices& c) {
  in_addr numeric{};
  return !server.empty() && (inet_pton(AF_INET, server.c_str(), &numeric) == 1 || !c.unknownName);
}

bool Accepted(const std::string& server, const std::string& path) {
  auto hasBreak = [](const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; };
  return server.size() + path.size() <= static_cast<size_t>(kHttpNamesLimit) && !hasBreak(server) &&
         !hasBreak(path);
}

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeFuzzFolder();
  filePath = FuzzFolder() + "/download.bin";
  files = new ChosenFailures(ActiveDownloadFiles());
  UseDownloadFiles(files);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeaderBytes) return 0;
  const Choices c = ChoicesFrom(data);
  size_t at = kHeaderBytes;
  const std::string serverText = TakeName(data, size, at);
  const std::string pathText = TakeName(data, size, at);
  const std::string response(reinterpret_cast<const char*>(data + at), size - at);
  // The names as the download sees them: C texts, up to a first zero byte.
  const std::string server(serverText.c_str());
  const std::string path(pathText.c_str());

  ChosenBackEnd backEnd;  // a fresh one: nothing left from the last input
  if (!c.unknownName) backEnd.AddName(server, 0x0A000001);
  backEnd.AnswerConnects(!c.connectRefused);
  backEnd.writesFail = c.requestFails;
  backEnd.TakeWrites(kNlInvalid);
  backEnd.ScriptReads(kNlInvalid, ReadsOf(response, c));
  UseNlBackEnd(&backEnd);
  files->Choose(c);
  WriteFuzzFile(filePath, reinterpret_cast<const uint8_t*>("old"), 3);

  const bool answer = HttpGetFile(serverText.c_str(), pathText.c_str(), 80, filePath.c_str());
  UseNlBackEnd(nullptr);

  const std::vector<std::string> writes = backEnd.TakenWrites(kNlInvalid);
  const bool connected = Accepted(server, path) && Resolves(server, c) && !c.connectRefused;
  if (!connected) {
    // Refused names, or a server out of reach: nothing sent, the old file kept.
    Check(!answer && writes.empty() && FileText() == "old");
    return 0;
  }
  // The file was written anew once the connection was made, unless it
  // could not be had; it is never missing.
  Check(FileExists());
  if (c.requestFails || c.noFile) {
    // Nothing came, or nothing of it could be stored (no request is then
    // sent): the old file stays.
    Check(!answer && writes.empty() && FileText() == "old");
    return 0;
  }
  const std::string request = "GET " + path + " HTTP/1.0\r\nHost:" + server +
                              "\r\nAccept: */*\r\nUser-Agent: Kelvane game\r\n\r\n";
  Check(writes.size() == 1 && writes[0] == request);
  const http_reference::Answer a = http_reference::ReadAnswer(response);
  // The coding rules over a length: the chunked one alone is undone.
  const bool chunked = http_reference::Chunked(a);
  const bool framed = a.ended && a.succeeded && (chunked || (!a.hasCoding && !a.unreadable));
  const http_reference::Chunks chunks =
      chunked ? http_reference::Dechunk(a.body) : http_reference::Chunks{};
  const bool byLength = !chunked && a.hasLength;
  const bool byClose = !chunked && !a.hasLength;
  const bool whole = framed && (chunked    ? chunks.whole
                                : byLength ? a.body.size() >= a.length
                                           : c.ending == kNlConnectionClosed);
  const std::string body = chunked ? chunks.data
                           : byLength && a.body.size() > a.length ? a.body.substr(0, a.length)
                                                                  : a.body;
  const bool bodyKept = (!c.fileFills || body.size() <= c.fileRoom) && !c.closeRefused;
  Check(answer == (whole && bodyKept));
  Check(FileText() == (answer ? body : "old"));
  // A body ended by nothing else is read up to the close: every read was taken.
  Check(!answer || !byClose || backEnd.ScriptedReadsLeft(kNlInvalid) == 0);
  return 0;
}
