#include "net/http_download.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/engine_settings.h"
#include "core/replacing_file.h"
#include "net/download_files.h"
#include "net/http_header_scanner.h"
#include "net/net_commands.h"
#include "net/nl/nl_back_end.h"
#include "net/nl/nl_layer.h"
#include "net/nl/nl_layer_settings.h"
#include "net/nl/testing/scripted_nl_back_end.h"
#include "tests/net/net_test_support.h"
#include "tests/support/endless_http_server.h"
#include "tests/support/http_responses.h"
#include "tests/support/pipe_partner.h"
#include "tests/support/test_folder.h"
#include "tests/support/new_files.h"

namespace {

using namespace net_test;
using namespace http_test;

enum class Ending { kClose, kReset, kSilent };

// A server of one response that keeps step with the client's transfer. It
// lives in the socket layer's back end: each read of the transfer first lets
// it send what comes next, so each piece comes in a read of its own. Once
// every piece has been sent and taken, the next read meets the ending: a
// close, a reset, or silence, where nothing more can come and a short read
// timeout tells the client so. No scheduling decides what the client gets.
class TinyHttpServer : public NlBackEnd {
 public:
  TinyHttpServer(std::vector<std::string> pieces, Ending ending)
      : pieces_(std::move(pieces)), ending_(ending), owner_(std::this_thread::get_id()) {
    listener_ = RawListener(&port_);
    UseNlBackEnd(this);
  }
  ~TinyHttpServer() override {
    UseNlBackEnd(nullptr);
    if (silenced_) SetBlockingTimeout(savedTimeoutMs_);
    if (fd_ >= 0) close(fd_);
    close(listener_);
  }
  uint16_t Port() const { return port_; }
  // What arrived before the response.
  const std::string& Request() const { return request_; }
  // Whether the client connected, read or not.
  bool Connected() const { return accepted_ || Readable(listener_, 0); }

  bool ScriptedRead(NlSocket socket, void*, int32_t, int32_t*, int32_t*) override {
    if (std::this_thread::get_id() == owner_ && IsTransfer(socket)) Step(socket);
    return false;  // the read itself is the layer's own
  }

 private:
  static bool Readable(int fd, int ms) {
    pollfd entry{fd, POLLIN, 0};
    return poll(&entry, 1, ms) > 0;
  }
  static void SetBlockingTimeout(int32_t ms) {
    NlLayerSettings settings = GetNlLayerSettings();
    settings.blockingTimeoutMs = ms;
    SetNlLayerSettings(settings);
  }
  static int ClientFd(NlSocket socket) {
    const NlSocketRef record = FindNlSocket(socket);
    return record ? record->fd : -1;
  }
  static int Waiting(int fd) {
    int count = 0;
    return ioctl(fd, FIONREAD, &count) == 0 ? count : 0;
  }
  // Sent bytes the client's side has not yet acknowledged.
  int Unacknowledged() const {
    int count = 0;
    return ioctl(fd_, TIOCOUTQ, &count) == 0 ? count : 0;
  }

  // Only the reads of the transfer, made by the test's own thread: a
  // session's worker reads beside it.
  bool IsTransfer(NlSocket socket) {
    if (socket == transfer_) return true;
    if (transfer_ != kNlInvalid) return false;
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int fd = ClientFd(socket);
    if (fd < 0 || getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 ||
        ntohs(peer.sin_port) != port_) {
      return false;
    }
    transfer_ = socket;
    return true;
  }

  // The client connected and wrote its request before its first read.
  void Answer() {
    if (!Readable(listener_, kHangGuardMs)) return;
    fd_ = accept(listener_, nullptr, nullptr);
    accepted_ = fd_ >= 0;
    char chunk[4096];
    while (request_.find("\r\n\r\n") == std::string::npos && Readable(fd_, kHangGuardMs)) {
      const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      request_.append(chunk, static_cast<size_t>(n));
    }
  }

  // What the server does before one read of the client.
  void Step(NlSocket socket) {
    if (!accepted_) Answer();
    if (fd_ < 0 || ended_) return;
    if (sent_ < pending_.size()) return SendSome();
    if (next_ < pieces_.size()) {
      pending_ = pieces_[next_++];
      sent_ = 0;
      return SendSome();
    }
    // Everything sent: the ending waits until the client has taken it all.
    const int client = ClientFd(socket);
    WaitUntil([&] { return Unacknowledged() == 0 || Waiting(client) > 0; }, kHangGuardMs);
    if (Unacknowledged() > 0 || Waiting(client) > 0) return;
    ended_ = true;
    if (ending_ == Ending::kClose) {
      close(fd_);
      fd_ = -1;
    } else if (ending_ == Ending::kReset) {
      Reset(fd_);
      fd_ = -1;
    } else {
      savedTimeoutMs_ = GetNlLayerSettings().blockingTimeoutMs;
      silenced_ = true;
      SetBlockingTimeout(20);  // nothing more can come: any wait is silence
    }
  }

  // As much of the piece as the connection takes now; the client's reads
  // make room for the rest.
  void SendSome() {
    while (sent_ < pending_.size()) {
      const ssize_t n =
          send(fd_, pending_.data() + sent_, pending_.size() - sent_, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n <= 0) return;
      sent_ += static_cast<size_t>(n);
    }
  }

  std::vector<std::string> pieces_;
  Ending ending_;
  std::thread::id owner_;
  int listener_ = -1;
  uint16_t port_ = 0;
  int fd_ = -1;
  bool accepted_ = false;
  NlSocket transfer_ = kNlInvalid;
  std::string request_;
  size_t next_ = 0;
  std::string pending_;
  size_t sent_ = 0;
  bool ended_ = false;
  bool silenced_ = false;
  int32_t savedTimeoutMs_ = 0;
};

class HttpDownload : public LoopbackLayer {
 protected:
  void SetUp() override {
    LoopbackLayer::SetUp();
    NlLayerSettings settings = GetNlLayerSettings();
    settings.blockingTimeoutMs = kHangGuardMs;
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

  // One answer of a server and what the download makes of it.
  struct AnswerCase {
    std::string name;
    std::vector<std::string> pieces;
    Ending ending;
    std::string body;  // the file after an answer of 1
    bool whole;
  };
  // Each case over an old file and over none: a whole answer answers 1 and
  // leaves its body in the file; any other answers 0 and leaves the old file
  // as it was, or no file where there was none.
  void ExpectAnswers(const std::vector<AnswerCase>& cases) {
    for (const auto& c : cases) {
      for (const bool oldFile : {true, false}) {
        std::filesystem::remove(file_);
        if (oldFile) Write(file_, "old contents");
        TinyHttpServer server(c.pieces, c.ending);
        EXPECT_EQ(Get(server.Port()), c.whole ? 1 : 0) << c.name;
        if (c.whole) {
          const std::string kept = Read(file_);
          EXPECT_TRUE(kept == c.body) << c.name << ": " << kept.size() << " bytes kept";
        } else if (oldFile) {
          EXPECT_TRUE(Read(file_) == "old contents") << c.name;
        } else {
          EXPECT_FALSE(std::filesystem::exists(file_)) << c.name;
        }
        EXPECT_EQ(NewFilesIn(folder_.Path()), std::vector<std::string>{}) << c.name;
      }
    }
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
      {"empty body", {"HTTP/1.1 204 No Content\r\n\r\n"}, ""},
      {"a status line without its reason", {"HTTP/1.0 200\r\n\r\nbody"}, "body"},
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

// Only a whole answer is a download: a 2xx status line, the header's end,
// and the body's length where the header gives one (else up to the close).
// Any other end answers 0 and leaves the old file as it was, or no file
// where there was none. A body whose length came is whole whatever follows:
// the transfer ends there, without waiting for the close.
TEST_F(HttpDownload, OnlyAWholeAnswerAnswersOneAndReplacesTheFile) {
  const std::string header100 = "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n";
  const std::string length5 = "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\n";
  // A length line of the size the scanner keeps of a line, and one whose
  // number that size cuts: "Content-Length:", blanks, "12345".
  const std::string page12345(12345, 'p');
  const std::string keptLength = "Content-Length:" + std::string(236, ' ') + "12345";
  const std::string cutLength = "Content-Length:" + std::string(239, ' ') + "12345";
  ExpectAnswers({
      {"closed without a byte", {}, Ending::kClose, "", false},
      {"a header of 100 bytes and none of them", {header100}, Ending::kClose, "", false},
      {"5 bytes of 100", {header100, "12345"}, Ending::kClose, "", false},
      {"32,875 bytes of 999,999",
       {"HTTP/1.0 200 OK\r\nContent-Length: 999999\r\n\r\n" + std::string(32875, 'b')},
       Ending::kClose, "", false},
      {"a header cut short", {"HTTP/1.0 200 OK\r\nContent-Ty"}, Ending::kClose, "", false},
      {"a header without its end", {"HTTP/1.0 200 OK\r\nX: y\r\n", "Z: w"}, Ending::kClose, "",
       false},
      {"an error page", {"HTTP/1.0 404 Not Found\r\n\r\n<h1>gone</h1>"}, Ending::kClose, "", false},
      {"a server error of its length",
       {"HTTP/1.0 500 Internal Server Error\r\nContent-Length: 5\r\n\r\nerror"}, Ending::kClose,
       "", false},
      {"a redirect", {"HTTP/1.0 301 Moved\r\nLocation: /b\r\n\r\n"}, Ending::kClose, "", false},
      {"no status line", {"Content-Length: 4\r\n\r\nbody"}, Ending::kClose, "", false},
      {"a code of four digits", {"HTTP/1.0 2000 OK\r\n\r\nbody"}, Ending::kClose, "", false},
      {"a length that is no number", {"HTTP/1.0 200 OK\r\nContent-Length: 5x\r\n\r\nhello"},
       Ending::kClose, "", false},
      {"two lengths that differ", {"HTTP/1.0 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n"
                                   "\r\nhello!"},
       Ending::kClose, "", false},
      {"broken in the body", {"HTTP/1.0 200 OK\r\n\r\npart one,", "part two"}, Ending::kReset, "",
       false},
      {"silent in the body", {"HTTP/1.0 200 OK\r\n\r\npart one,", "part two"}, Ending::kSilent,
       "", false},
      {"broken after the header", {"HTTP/1.0 200 OK\r\n\r\n"}, Ending::kReset, "", false},
      {"silent before the status", {}, Ending::kSilent, "", false},
      {"a length of 0", {"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n"}, Ending::kClose, "",
       true},
      {"a length of 0, the connection left open",
       {"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n"}, Ending::kSilent, "", true},
      {"the length in two reads, the connection left open", {length5 + "hel", "lo"},
       Ending::kSilent, "hello", true},
      {"the length, then a reset", {length5 + "hello"}, Ending::kReset, "hello", true},
      {"more than the length", {length5 + "hello and more"}, Ending::kClose, "hello", true},
      {"the length in other letters and blanks",
       {"HTTP/1.0 200 OK\r\ncontent-LENGTH :  5 \r\nContent-Length: 5\r\n\r\nhello"},
       Ending::kClose, "hello", true},
      {"no length, up to the close", {"HTTP/1.0 200 OK\r\n\r\nto the end"}, Ending::kClose,
       "to the end", true},
      {"a length line of the size kept of a line",
       {"HTTP/1.0 200 OK\r\n" + keptLength + "\r\n\r\n" + page12345}, Ending::kClose,
       page12345, true},
      {"a length line whose number that size cuts",
       {"HTTP/1.0 200 OK\r\n" + cutLength + "\r\n\r\n" + page12345}, Ending::kClose, "",
       false},
  });
}

// A server may answer the HTTP/1.0 request in the chunked coding: the page
// is kept without its framing, whole only at the last chunk and the end of
// its trailer, whatever follows; the coding rules over a length. A close or
// a frame out of shape anywhere else, and a coding that is not undone,
// answer 0.
TEST_F(HttpDownload, AChunkedAnswerKeepsThePageWithoutItsFraming) {
  const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::string page = PageOfLines(880);  // 8,800 bytes, in 9 chunks of 1,000
  const std::string coded = Chunked(page, 1000);
  const std::string bigPage = PageOfLines(400000);
  ExpectAnswers({
      {"a page of 8,800 bytes in chunks", {chunked + coded}, Ending::kClose, page, true},
      {"the page's length too",
       {"HTTP/1.1 200 OK\r\nContent-Length: 8800\r\nTransfer-Encoding: chunked\r\n\r\n" +
        coded},
       Ending::kClose, page, true},
      {"the connection left open after the last chunk", {chunked + coded}, Ending::kSilent, page,
       true},
      // Many large chunks, each split across the reads.
      {"a page of 4 MB in chunks of 65,537 bytes", {chunked + Chunked(bigPage, 65537)},
       Ending::kSilent, bigPage, true},
      {"every line split between reads",
       {chunked + "5", "\r", "\nhel", "lo\r", "\n0", "\r", "\n", "\r", "\n"}, Ending::kSilent,
       "hello", true},
      {"extensions, capitals, zeros, a trailer and bytes after it",
       {"HTTP/1.1 200 OK\r\ntransfer-encoding :  Chunked \r\n\r\n00A;name=\"v\"\r\n0123456789"
        "\r\n1 ; x\r\n!\r\n0;last\r\nExpires: never\r\nX: y\r\n\r\nHTTP/1.1 200 OK"},
       Ending::kClose, "0123456789!", true},
      {"lines that end in a line feed alone", {chunked + "5\nhello\n0\n\n"}, Ending::kClose,
       "hello", true},
      {"no chunk before the last", {chunked + "0\r\n\r\n"}, Ending::kClose, "", true},
      {"closed after a whole chunk", {chunked + "5\r\nhello\r\n"}, Ending::kClose, "", false},
      {"an empty size line after a whole chunk", {chunked + "5\r\nhello\r\n\r\n\r\n"},
       Ending::kClose, "", false},
      {"the last chunk, then a chunk and a line end in the next read",
       {chunked + "5\r\nhello\r\n0\r\n\r\n", "5\r\nworld\r\nnext\r\n"}, Ending::kClose,
       "hello", true},
      {"closed in a chunk", {chunked + "a\r\nhello"}, Ending::kClose, "", false},
      {"closed in the trailer", {chunked + "0\r\nExpires: never\r\n"}, Ending::kClose, "",
       false},
      {"broken before the last chunk", {chunked + coded.substr(0, 5000)}, Ending::kReset, "",
       false},
      {"silent before the last chunk", {chunked + coded.substr(0, 5000)}, Ending::kSilent, "",
       false},
      {"a chunk longer than its size", {chunked + "3\r\nhello\r\n0\r\n\r\n"}, Ending::kClose,
       "", false},
      {"a size that is no number", {chunked + "x\r\nhello\r\n0\r\n\r\n"}, Ending::kClose, "",
       false},
      {"a size of 2^64 and 5", {chunked + "10000000000000005\r\nhello\r\n0\r\n\r\n"},
       Ending::kClose, "", false},
      {"a size line that does not end",
       {chunked + "5;" + std::string(8000, 'x') + "\r\nhello\r\n0\r\n\r\n"}, Ending::kClose,
       "", false},
      {"a trailer that does not end",
       {chunked + "5\r\nhello\r\n0\r\n" + FillerLines(2 * kHttpHeaderLimit) + "\r\n"},
       Ending::kClose, "", false},
      {"another coding", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n\x1f\x8b\x08"},
       Ending::kClose, "", false},
      {"another coding under the chunks",
       {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n" + coded}, Ending::kClose,
       "", false},
      {"the chunks twice",
       {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n" +
        coded},
       Ending::kClose, "", false},
  });
}

// The header has a bound: one that runs past it is no answer, and nothing
// more is read of it, however long the server goes on.
TEST_F(HttpDownload, AHeaderPastItsBoundEndsTheDownload) {
  const std::string page = PageOfLines(100);
  ExpectAnswers({
      {"a header of the bound", {HeaderOfSize(kHttpHeaderLimit) + page}, Ending::kClose, page,
       true},
      {"a byte more", {HeaderOfSize(kHttpHeaderLimit + 1) + page}, Ending::kClose, "", false},
      // 4 MB of header lines in reads of their own, then a page: stopped
      // at the bound, long before the page.
      {"a header that goes on", [&] {
         std::vector<std::string> pieces(1024, FillerLines(4096));
         pieces.front() = "HTTP/1.0 200 OK\r\n";
         pieces.push_back("\r\n" + page);
         return pieces;
       }(),
       Ending::kClose, "", false},
  });
}

// A named pipe of the file's name is no file: the download answers 0 at
// once, nothing waits for the pipe's other end, and it stays.
TEST_F(HttpDownload, ADownloadOntoANamedPipeWaitsOnNothing) {
  ASSERT_TRUE(MakePipe(file_));
  TinyHttpServer server({"HTTP/1.0 200 OK\r\n\r\nbody"}, Ending::kClose);
  double answer = -1;
  EXPECT_FALSE(CallWaitedOnPipe(file_, [&] { answer = Get(server.Port()); }));
  EXPECT_EQ(answer, 0);
  EXPECT_TRUE(IsPipe(file_));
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
    TinyHttpServer server({"HTTP/1.0 200 OK\r\n\r\nnew"}, Ending::kClose);
    EXPECT_EQ(Get(server.Port(), c.path, c.server), c.sent ? 1 : 0) << c.path.size();
    EXPECT_EQ(server.Connected(), c.sent) << c.path.size();
    EXPECT_EQ(Read(file_), c.sent ? "new" : "old contents") << c.path.size();
  }
}

// A page that cannot be stored is no download, whole as the answer may be:
// a file in a folder that is not there, or one that may not be written.
TEST_F(HttpDownload, APageThatCannotBeStoredAnswersZero) {
  const std::string nowhere = folder_.Path() + "/missing/folder/file.bin";
  {
    TinyHttpServer server({"HTTP/1.0 200 OK\r\n\r\ndropped"}, Ending::kClose);
    EXPECT_EQ(HTTPGETFILE("127.0.0.1", "/", server.Port(), nowhere.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(nowhere));
  }
  Write(file_, "old contents");
  std::filesystem::permissions(file_, std::filesystem::perms::owner_read);
  {
    TinyHttpServer server({"HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nnew"}, Ending::kClose);
    EXPECT_EQ(Get(server.Port()), 0);
  }
  EXPECT_EQ(Read(file_), "old contents");
  EXPECT_EQ(std::filesystem::status(file_).permissions(), std::filesystem::perms::owner_read);
}

// Against a server that never stops sending, the download ends where the
// answer ends, or where it can no longer be whole: it lets the connection
// go, and the old file stays unless the page came whole.
TEST_F(HttpDownload, AServerThatNeverStopsSendingIsLeftWhereTheAnswerEnds) {
  for (const EndlessAnswer& c : EndlessAnswers()) {
    Write(file_, "old contents");
    EndlessHttpServer server(c.start, c.filler);
    EXPECT_EQ(Get(server.Port()), c.whole ? 1 : 0) << c.name;
    EXPECT_TRUE(server.ClientLeft()) << c.name;
    const std::string kept = Read(file_);
    EXPECT_TRUE(kept == (c.whole ? c.page : "old contents")) << c.name << ": " << kept.size();
  }
  // Nor is the body of a page that cannot be stored read on.
  EndlessHttpServer server("HTTP/1.0 200 OK\r\n\r\n", "dropped\n");
  const std::string nowhere = folder_.Path() + "/missing/folder/file.bin";
  EXPECT_EQ(HTTPGETFILE("127.0.0.1", "/", server.Port(), nowhere.c_str()), 0);
  EXPECT_TRUE(server.ClientLeft());
}

TEST_F(HttpDownload, ADownloadDuringASessionLeavesTheWorkerAliveAndTheNextHostWorks) {
  NetSession* session = NewSession();
  // Waits for answers that come: bounded only against a hang.
  const int32_t answered = kHangGuardMs;
  session->timings.checkCount = answered;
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
  ASSERT_TRUE(WaitUntil([&] { return session->passes.load() > passes + 2; }, kHangGuardMs));
  // Its socket is closed: no answer can come, however long it waits.
  session->timings.checkCount = 20;
  EXPECT_EQ(NETPLAYERCOUNT(), 0);
  session->timings.checkCount = answered;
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
  void Drop(DownloadFile*) override { calls.push_back("drop"); }
};

TEST_F(HttpDownload, TheFileSideGoesThroughTheInstalledFileCalls) {
  RecordingFiles files;
  UseDownloadFiles(&files);
  {
    TinyHttpServer server({"HTTP/1.0 200 OK\r\n\r\none", "two"}, Ending::kClose);
    EXPECT_EQ(HTTPGETFILE("127.0.0.1", "/", server.Port(), "save/page.html"), 1);
  }
  // One write per read that brought body bytes: each piece came in its own.
  EXPECT_EQ(files.calls,
            (std::vector<std::string>{"create save/page.html", "write", "write", "close"}));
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

// The scanner at every split of a response against one pass over it: the
// body starts at the same byte, and the status and length read the same.
TEST(HttpHeaderScanner, FindsTheSameBodyWhereverTheReadsSplit) {
  const std::string responses[] = {"HTTP/1.0 200 OK\r\nA: b\r\n\r\nbody",
                                   "x\n\nbody",
                                   "\n\nbody",
                                   "a\r\r\n\r\nb",
                                   "no end\r\n\r",
                                   "\r\n\n",
                                   "HTTP/1.1 204 None\r\nContent-Length: 12\r\n\r\nx",
                                   "HTTP/1.0 200 OK\nContent-Length: 1\nContent-Length: 2\n\n",
                                   "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\n",
                                   "HTTP/1.1 200 OK\nTransfer-Encoding: gzip,\n chunked\n\n"};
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
      EXPECT_EQ(parts.Succeeded(), whole.Succeeded()) << response << " split " << split;
      EXPECT_EQ(parts.HasLength(), whole.HasLength()) << response << " split " << split;
      EXPECT_EQ(parts.Length(), whole.Length()) << response << " split " << split;
      EXPECT_EQ(parts.LengthUnreadable(), whole.LengthUnreadable()) << response << " split " << split;
      EXPECT_EQ(parts.Coding(), whole.Coding()) << response << " split " << split;
      EXPECT_EQ(parts.BodyEnd(), whole.BodyEnd()) << response << " split " << split;
    }
  }
}

// The scanner after the header's lines, their end and a body.
HttpHeaderScanner ScanHeader(const std::string& header) {
  const std::string response = header + "\r\n\r\nbody";
  HttpHeaderScanner scanner;
  scanner.Scan(reinterpret_cast<const uint8_t*>(response.data()),
               static_cast<uint32_t>(response.size()));
  return scanner;
}

// What a header says of its answer: a 2xx status line, and the body's
// length where a length line gives one that reads whole.
TEST(HttpHeaderScanner, ReadsTheStatusAndTheLength) {
  const struct {
    std::string header;
    bool succeeded;
    bool hasLength;
    uint64_t length;
    bool unreadable;
  } cases[] = {
      {"HTTP/1.1 299 Fine", true, false, 0, false},
      {"HTTP/1.0 200", true, false, 0, false},
      {"HTTP/1.0  200\tOK", true, false, 0, false},
      {"HTTP/1.0 199 Early", false, false, 0, false},
      {"HTTP/1.0 20 OK", false, false, 0, false},
      {"HTTP/1. 200 OK", false, false, 0, false},
      {"HTTP/1.0200 OK", false, false, 0, false},
      {"http/1.0 200 OK", false, false, 0, false},
      {" HTTP/1.0 200 OK", false, false, 0, false},
      {"HTTP/1.0 200 OK\r\nContent-Length: 42", true, true, 42, false},
      {"HTTP/1.0 200 OK\r\nCONTENT-LENGTH\t:\t007 \r", true, true, 7, false},
      {"HTTP/1.0 200 OK\r\nContent-Length: 9007199254740991", true, true, 9007199254740991u, false},
      {"HTTP/1.0 200 OK\r\nContent-Length: 9007199254740992", true, false, 0, true},
      {"HTTP/1.0 200 OK\r\nContent-Length: 18446744073709551617", true, false, 0, true},
      {"HTTP/1.0 200 OK\r\nContent-Length: -1", true, false, 0, true},
      {"HTTP/1.0 200 OK\r\nContent-Length:", true, false, 0, true},
      {"HTTP/1.0 200 OK\r\nContent-Length: 1 2", true, false, 0, true},
      {"HTTP/1.0 200 OK\r\nContent-Length: " + std::string(300, ' ') + "5", true, false, 0, true},
      // A line of the size kept of a line, then a byte more, the number
      // cut: no length is read of what is kept.
      {"HTTP/1.0 200 OK\r\nContent-Length:" + std::string(236, ' ') + "12345", true, true, 12345,
       false},
      {"HTTP/1.0 200 OK\r\nContent-Length:" + std::string(237, ' ') + "12345", true, false, 0,
       true},
      {"HTTP/1.0 200 OK\r\nContent-Length:" + std::string(239, ' ') + "12345", true, false, 0,
       true},
      {"HTTP/1.0 200 OK\r\nContent-Length: 12345" + std::string(300, ' '), true, false, 0, true},
      {"HTTP/1.0 200 OK\r\nContent-Length:" + std::string(236, ' ') + "12345" +
           std::string(30, '\r'),
       true, true, 12345, false},
      {"HTTP/1.0 200 OK\r\nContent-Length: 5\r\ncontent-length: 5", true, true, 5, false},
      {"HTTP/1.0 200 OK\r\nContent-Length: 5\r\nContent-Length: 6", true, true, 5, true},
      {"HTTP/1.0 200 OK\r\nContent-Lengths: 5\r\nX-Content-Length: 6", true, false, 0, false},
      // The first line is the status line, never a length.
      {"Content-Length: 5\r\nContent-Length: 6", false, true, 6, false},
  };
  for (const auto& c : cases) {
    const HttpHeaderScanner scanner = ScanHeader(c.header);
    EXPECT_TRUE(scanner.Ended()) << c.header;
    EXPECT_EQ(scanner.Succeeded(), c.succeeded) << c.header;
    EXPECT_EQ(scanner.HasLength(), c.hasLength) << c.header;
    EXPECT_EQ(scanner.Length(), c.length) << c.header;
    EXPECT_EQ(scanner.LengthUnreadable(), c.unreadable) << c.header;
  }
}

// The transfer coding a header names, and what then ends its body: the
// chunked coding alone is undone, and rules over a length.
TEST(HttpHeaderScanner, ReadsTheTransferCoding) {
  const std::string ok = "HTTP/1.1 200 OK\r\n";
  const struct {
    std::string header;
    HttpCoding coding;
    HttpBodyEnd end;
  } cases[] = {
      {ok + "X: y", HttpCoding::kNone, HttpBodyEnd::kClose},
      {ok + "Content-Length: 5", HttpCoding::kNone, HttpBodyEnd::kLength},
      {ok + "Content-Length: x", HttpCoding::kNone, HttpBodyEnd::kNothing},
      {ok + "Transfer-Encoding: chunked", HttpCoding::kChunked, HttpBodyEnd::kLastChunk},
      {ok + "transfer-encoding \t:\tCHUNKED \r", HttpCoding::kChunked, HttpBodyEnd::kLastChunk},
      {ok + "Transfer-Encoding: , chunked ,", HttpCoding::kChunked, HttpBodyEnd::kLastChunk},
      {ok + "Content-Length: 5\r\nTransfer-Encoding: chunked", HttpCoding::kChunked,
       HttpBodyEnd::kLastChunk},
      {ok + "Transfer-Encoding: chunked\r\nContent-Length: x", HttpCoding::kChunked,
       HttpBodyEnd::kLastChunk},
      {"HTTP/1.1 404 Not Found\r\nTransfer-Encoding: chunked", HttpCoding::kChunked,
       HttpBodyEnd::kNothing},
      {ok + "Transfer-Encoding: gzip", HttpCoding::kOther, HttpBodyEnd::kNothing},
      {ok + "Transfer-Encoding: identity\r\nContent-Length: 5", HttpCoding::kOther,
       HttpBodyEnd::kNothing},
      {ok + "Transfer-Encoding: gzip, chunked", HttpCoding::kOther, HttpBodyEnd::kNothing},
      {ok + "Transfer-Encoding: chunked, chunked", HttpCoding::kOther, HttpBodyEnd::kNothing},
      {ok + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked", HttpCoding::kOther,
       HttpBodyEnd::kNothing},
      {ok + "Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked", HttpCoding::kOther,
       HttpBodyEnd::kNothing},
      {ok + "Transfer-Encoding: chunked;q=1", HttpCoding::kOther, HttpBodyEnd::kNothing},
      {ok + "Transfer-Encoding: chunk", HttpCoding::kOther, HttpBodyEnd::kNothing},
      {ok + "Transfer-Encoding:", HttpCoding::kOther, HttpBodyEnd::kNothing},
      {ok + "Transfer-Encoding: " + std::string(300, ' ') + "chunked", HttpCoding::kOther,
       HttpBodyEnd::kNothing},
      {ok + "Transfer-Encodings: gzip\r\nX-Transfer-Encoding: gzip", HttpCoding::kNone,
       HttpBodyEnd::kClose},
  };
  for (const auto& c : cases) {
    const HttpHeaderScanner scanner = ScanHeader(c.header);
    EXPECT_TRUE(scanner.Ended()) << c.header;
    EXPECT_EQ(scanner.Coding(), c.coding) << c.header;
    EXPECT_EQ(scanner.BodyEnd(), c.end) << c.header;
  }
}

// A header ends within its bound or is too long at the bound's last byte,
// however the reads split it; nothing after that is scanned.
TEST(HttpHeaderScanner, StopsAtTheHeadersBound) {
  for (const uint32_t size : {kHttpHeaderLimit, kHttpHeaderLimit + 1}) {
    const std::string response = http_test::HeaderOfSize(size) + "body";
    const auto* bytes = reinterpret_cast<const uint8_t*>(response.data());
    for (const uint32_t step : {1u, 4095u, static_cast<uint32_t>(response.size())}) {
      HttpHeaderScanner scanner;
      uint32_t at = 0;
      uint32_t header = 0;
      uint32_t take = 0;
      while (at < response.size() && !scanner.Ended() && !scanner.TooLong()) {
        take = std::min<uint32_t>(step, static_cast<uint32_t>(response.size()) - at);
        header += scanner.Scan(bytes + at, take);
        at += take;
      }
      const bool fits = size == kHttpHeaderLimit;
      EXPECT_EQ(scanner.Ended(), fits) << size << " in reads of " << step;
      EXPECT_EQ(scanner.TooLong(), !fits) << size << " in reads of " << step;
      // The read that brought the bound's last byte ended the header or
      // was all header.
      EXPECT_TRUE(at - take < kHttpHeaderLimit && at >= kHttpHeaderLimit) << size << " " << step;
      EXPECT_EQ(header, fits ? kHttpHeaderLimit : at) << size << " in reads of " << step;
      EXPECT_EQ(scanner.Scan(bytes, 1), 0u);
    }
  }
}

}  // namespace
