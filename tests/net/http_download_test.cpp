#include "net/http_download.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/engine_settings.h"
#include "net/download_files.h"
#include "net/http_header_scanner.h"
#include "net/net_commands.h"
#include "net/nl/nl_back_end.h"
#include "net/nl/testing/scripted_nl_back_end.h"
#include "tests/net/net_test_support.h"
#include "tests/support/test_folder.h"

namespace {

using namespace net_test;

enum class Ending { kClose, kReset, kSilent };

// A server of one response: it takes one connection, reads the request,
// writes the chunks with a pause between them and ends as told.
class TinyHttpServer {
 public:
  TinyHttpServer(std::vector<std::string> chunks, Ending ending, int acceptWaitMs = 3000)
      : chunks_(std::move(chunks)), ending_(ending), acceptWaitMs_(acceptWaitMs) {
    listener_ = RawListener(&port_);
    thread_ = std::thread([this] { Serve(); });
  }
  ~TinyHttpServer() {
    if (thread_.joinable()) thread_.join();
    close(listener_);
  }
  uint16_t Port() const { return port_; }
  // What arrived, once the exchange is over.
  std::string Request() {
    if (thread_.joinable()) thread_.join();
    return request_;
  }
  bool Connected() {
    if (thread_.joinable()) thread_.join();
    return connected_;
  }

 private:
  static bool Readable(int fd, int ms) {
    pollfd entry{fd, POLLIN, 0};
    return poll(&entry, 1, ms) > 0;
  }
  void Serve() {
    if (!Readable(listener_, acceptWaitMs_)) return;
    const int fd = accept(listener_, nullptr, nullptr);
    connected_ = true;
    char chunk[4096];
    while (request_.find("\r\n\r\n") == std::string::npos && Readable(fd, 3000)) {
      const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      request_.append(chunk, static_cast<size_t>(n));
    }
    for (size_t i = 0; i < chunks_.size(); ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(30));
      SendAll(fd, chunks_[i]);
    }
    if (ending_ == Ending::kReset) {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      Reset(fd);
      return;
    }
    if (ending_ == Ending::kSilent) {
      while (Readable(fd, 3000) && recv(fd, chunk, sizeof chunk, 0) > 0) {
      }
    }
    close(fd);
  }

  std::vector<std::string> chunks_;
  Ending ending_;
  int acceptWaitMs_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::thread thread_;
  std::string request_;
  std::atomic<bool> connected_{false};
};

class HttpDownload : public LoopbackLayer {
 protected:
  void SetUp() override {
    LoopbackLayer::SetUp();
    NlLayerSettings settings = GetNlLayerSettings();
    settings.blockingTimeoutMs = 300;
    SetNlLayerSettings(settings);
    ASSERT_TRUE(folder_.Make("quorral-http"));
    file_ = folder_.Path() + "/page.html";
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  double Get(uint16_t port, const std::string& path = "/files/a.txt",
             const std::string& server = "127.0.0.1") {
    return HTTPGETFILE(server.c_str(), path.c_str(), port, file_.c_str());
  }

  TestFolder folder_;
  std::string file_;
};

TEST_F(HttpDownload, SavesTheBodyAfterTheFirstEmptyLine) {
  std::string megabyte(1 << 20, '\0');
  for (size_t i = 0; i < megabyte.size(); ++i) megabyte[i] = static_cast<char>((i * 131) >> 3);
  const struct {
    const char* name;
    std::vector<std::string> chunks;
    std::string body;
  } cases[] = {
      {"CRLF header", {"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nbody\r\n\r\nmore"},
       "body\r\n\r\nmore"},
      {"LF-only header", {"HTTP/1.0 200 OK\nX: y\n\nbody\n"}, "body\n"},
      {"header end split between two reads", {"HTTP/1.0 200 OK\r\nX: y\r\n", "\r\nsecond read"},
       "second read"},
      {"no empty line at all", {"HTTP/1.0 200 OK\r\nX: y\r\n", "Z: w"}, ""},
      {"empty body", {"HTTP/1.0 204 No Content\r\n\r\n"}, ""},
      {"an error page is saved like any body", {"HTTP/1.0 404 Not Found\r\n\r\n<h1>gone</h1>"},
       "<h1>gone</h1>"},
      {"a megabyte", {"HTTP/1.0 200 OK\r\n\r\n" + megabyte.substr(0, 70000), megabyte.substr(70000)},
       megabyte},
  };
  for (const auto& c : cases) {
    Write(file_, "old contents");
    TinyHttpServer server(c.chunks, Ending::kClose);
    EXPECT_EQ(Get(server.Port()), 1) << c.name;
    EXPECT_TRUE(Read(file_) == c.body) << c.name;
    EXPECT_EQ(server.Request(),
              "GET /files/a.txt HTTP/1.0\r\nHost:127.0.0.1\r\nAccept: */*\r\n"
              "User-Agent: Kelvane game\r\n\r\n")
        << c.name;
  }
}

TEST_F(HttpDownload, ABrokenOrSilentTransferAnswersZeroAndKeepsWhatCame) {
  for (Ending ending : {Ending::kReset, Ending::kSilent}) {
    TinyHttpServer server({"HTTP/1.0 200 OK\r\n\r\npart one,", "part two"}, ending);
    EXPECT_EQ(Get(server.Port()), 0);
    EXPECT_EQ(Read(file_), "part one,part two");
  }
}

TEST_F(HttpDownload, AServerOutOfReachLeavesTheOldFileUntouched) {
  ScriptedNlBackEnd backEnd;  // resolves no name
  UseNlBackEnd(&backEnd);
  Write(file_, "old contents");
  uint16_t port = 0;
  close(RawListener(&port));  // nobody listens there now
  EXPECT_EQ(Get(port), 0);
  EXPECT_EQ(Get(80, "/", "nowhere.example"), 0);
  EXPECT_EQ(Get(80, "/", ""), 0);
  EXPECT_EQ(Read(file_), "old contents");
  UseNlBackEnd(nullptr);
}

TEST_F(HttpDownload, NamesThatWouldBendTheRequestAreRefusedBeforeConnecting) {
  const std::string fits(4032 - 9, 'p');  // with the 9 characters of "127.0.0.1"
  const struct {
    std::string path;
    std::string server;
    bool sent;
  } cases[] = {
      {"/" + fits.substr(1), "127.0.0.1", true},
      {"/" + fits, "127.0.0.1", false},
      {"/a HTTP/1.0\r\nCookie: x", "127.0.0.1", false},
      {"/a\nb", "127.0.0.1", false},
      {"/a", "127.0.0.1\r", false},
  };
  for (const auto& c : cases) {
    Write(file_, "old contents");
    TinyHttpServer server({"HTTP/1.0 200 OK\r\n\r\nnew"}, Ending::kClose, c.sent ? 3000 : 50);
    EXPECT_EQ(Get(server.Port(), c.path, c.server), c.sent ? 1 : 0) << c.path.size();
    EXPECT_EQ(server.Connected(), c.sent) << c.path.size();
    EXPECT_EQ(Read(file_), c.sent ? "new" : "old contents") << c.path.size();
  }
}

TEST_F(HttpDownload, AFileThatCannotBeCreatedLeavesTheAnswerAlone) {
  TinyHttpServer server({"HTTP/1.0 200 OK\r\n\r\ndropped"}, Ending::kClose);
  const std::string nowhere = folder_.Path() + "/missing/folder/file.bin";
  EXPECT_EQ(HTTPGETFILE("127.0.0.1", "/", server.Port(), nowhere.c_str()), 1);
  EXPECT_FALSE(std::filesystem::exists(nowhere));
}

TEST_F(HttpDownload, ADownloadDuringASessionLeavesTheWorkerAliveAndTheNextHostWorks) {
  NetSession* session = NewSession();
  engineSettings.netSession = session;
  uint16_t port = 0;
  close(RawListener(&port));
  ASSERT_EQ(NETHOSTSESSION(std::to_string(port).c_str()), 1);
  ASSERT_STREQ(NETADDPLAYER("Host").GetText(), "101");
  {
    TinyHttpServer server({"HTTP/1.0 200 OK\r\n\r\nfile"}, Ending::kClose);
    EXPECT_EQ(Get(server.Port()), 1);
  }
  // The session's sockets went with the layer: the worker runs on, its
  // calls on them failing, until the next host restarts everything.
  const uint64_t passes = session->passes.load();
  ASSERT_TRUE(WaitUntil([&] { return session->passes.load() > passes + 2; }));
  session->timings.checkCount = 20;
  EXPECT_EQ(NETPLAYERCOUNT(), 0);
  session->timings.checkCount = 2000;
  ASSERT_EQ(NETHOSTSESSION(std::to_string(port).c_str()), 1);
  EXPECT_STREQ(NETADDPLAYER("Host").GetText(), "101");
  EXPECT_EQ(NETPLAYERCOUNT(), 1);
  engineSettings.netSession = nullptr;
  DestroyNetSession(session);
}

// File calls of another program's kind: they record what they are asked.
class RecordingFiles : public DownloadFiles {
 public:
  std::vector<std::string> calls;
  std::string written;
  bool writesFail = false;
  bool closesFail = false;

  DownloadFile* Create(const char* name) override {
    calls.push_back(std::string("create ") + name);
    return reinterpret_cast<DownloadFile*>(this);
  }
  bool Write(DownloadFile*, const void* bytes, uint32_t count) override {
    calls.push_back("write");
    written.append(static_cast<const char*>(bytes), count);
    return !writesFail;
  }
  bool Close(DownloadFile*, bool whole) override {
    calls.push_back(whole ? "close" : "close short");
    return whole && !closesFail;
  }
};

TEST_F(HttpDownload, TheFileSideGoesThroughTheInstalledFileCalls) {
  RecordingFiles files;
  UseDownloadFiles(&files);
  {
    TinyHttpServer server({"HTTP/1.0 200 OK\r\n\r\none", "two"}, Ending::kClose);
    EXPECT_EQ(HTTPGETFILE("127.0.0.1", "/", server.Port(), "save/page.html"), 1);
  }
  // One write per read that brought body bytes: two, unless both came in one.
  ASSERT_GE(files.calls.size(), 3u);
  EXPECT_EQ(files.calls[0], "create save/page.html");
  EXPECT_EQ(files.calls[1], "write");
  EXPECT_EQ(files.calls.back(), "close");
  EXPECT_EQ(files.written, "onetwo");
  // A body that cannot be written, or stored at its close, is no download.
  files.writesFail = true;
  files.calls.clear();
  {
    TinyHttpServer server({"HTTP/1.0 200 OK\r\n\r\none", "two"}, Ending::kClose);
    EXPECT_EQ(HTTPGETFILE("127.0.0.1", "/", server.Port(), "save/page.html"), 0);
  }
  EXPECT_EQ(files.calls.back(), "close short");
  files.writesFail = false;
  files.closesFail = true;
  {
    TinyHttpServer server({"HTTP/1.0 200 OK\r\n\r\none", "two"}, Ending::kClose);
    EXPECT_EQ(HTTPGETFILE("127.0.0.1", "/", server.Port(), "save/page.html"), 0);
  }
  UseDownloadFiles(nullptr);
}

// The scanner at every split of a response against one pass over it.
TEST(HttpHeaderScanner, FindsTheSameBodyWhereverTheReadsSplit) {
  const std::string responses[] = {"HTTP/1.0 200 OK\r\nA: b\r\n\r\nbody", "x\n\nbody",
                                   "\n\nbody", "a\r\r\n\r\nb", "no end\r\n\r", "\r\n\n"};
  for (const std::string& response : responses) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(response.data());
    const uint32_t size = static_cast<uint32_t>(response.size());
    HttpHeaderScanner whole;
    const uint32_t header = whole.Scan(bytes, size);
    for (uint32_t split = 0; split <= size; ++split) {
      HttpHeaderScanner parts;
      const uint32_t first = parts.Scan(bytes, split);
      const uint32_t second = first < split ? 0 : parts.Scan(bytes + split, size - split);
      const uint32_t found = first < split ? first : split + second;
      EXPECT_EQ(found, header) << response << " split " << split;
      EXPECT_EQ(parts.Ended(), whole.Ended());
    }
  }
}

}  // namespace
