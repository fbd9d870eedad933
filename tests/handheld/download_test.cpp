#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "core/replacing_file.h"
#include "net/http_download.h"
#include "tests/handheld/card_with_room.h"
#include "tests/handheld/one_response_server.h"
#include "tests/support/endless_http_server.h"
#include "tests/support/http_responses.h"
#include "tests/support/new_files.h"

namespace {

using DownloadTest = CardRoomTest;

TEST_F(DownloadTest, TheBodyGoesToTheCaseTwinOfTheName) {
  WriteCardFile("/mnt/sd/game/save/PAGE.HTML", "old page");
  OneResponseServer server("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<p>new</p>");
  StartCapture();
  const double answer = HTTPGETFILE("127.0.0.1", "/page.html", server.Port(), "save/page.html");
  const std::string printed = EndCapture();
  EXPECT_EQ(answer, 1.0);
  EXPECT_EQ(ReadCardFile("/mnt/sd/game/save/PAGE.HTML"), "<p>new</p>");
  EXPECT_FALSE(CardHas("/mnt/sd/game/save/page.html"));
  EXPECT_NE(printed.find("can open(\"save/PAGE.HTML\") luckily\n"), std::string::npos) << printed;
}

TEST_F(DownloadTest, AServerOutOfReachLeavesTheFileAlone) {
  uint16_t closedPort = 0;
  {
    OneResponseServer nobody("");
    closedPort = nobody.Port();
    // Connected to once and closed: the port then refuses.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(closedPort);
    connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    close(fd);
  }
  WriteCardFile("/mnt/sd/game/page.html", "kept");
  StartCapture();
  EXPECT_EQ(HTTPGETFILE("127.0.0.1", "/page.html", closedPort, "page.html"), 0.0);
  EXPECT_EQ(EndCapture(), "");
  EXPECT_EQ(ReadCardFile("/mnt/sd/game/page.html"), "kept");
}

// Only a whole answer replaces the file on the card: a 2xx status line,
// the header's end within its bound and the body's end: its length where
// the header gives one, the last chunk of a chunked body, else the close.
// Any other end answers 0 and leaves the old page as it was, or no file where
// there was none.
TEST_F(DownloadTest, OnlyAWholeAnswerReplacesThePage) {
  const std::string header100 = "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n";
  const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::string page = http_test::PageOfLines(880);
  const std::string coded = http_test::Chunked(page, 1000);
  const struct {
    const char* name;
    std::string response;
    OneResponseServer::Ending ending;
    const char* page;  // after an answer of 1
  } cases[] = {
      {"closed without a byte", "", OneResponseServer::kClose, nullptr},
      {"a header of 100 bytes and none of them", header100, OneResponseServer::kClose, nullptr},
      {"5 bytes of 100", header100 + "12345", OneResponseServer::kClose, nullptr},
      {"a header cut short", "HTTP/1.0 200 OK\r\nContent-Ty", OneResponseServer::kClose, nullptr},
      {"an error page", "HTTP/1.0 404 Not Found\r\n\r\n<h1>gone</h1>", OneResponseServer::kClose,
       nullptr},
      {"a server error", "HTTP/1.0 500 Server Error\r\n\r\nerror", OneResponseServer::kClose,
       nullptr},
      {"broken in the body", "HTTP/1.0 200 OK\r\n\r\npart", OneResponseServer::kReset, nullptr},
      {"a length of 0", "HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n",
       OneResponseServer::kClose, ""},
      {"the length, then a reset", "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello",
       OneResponseServer::kReset, "hello"},
      {"no length, up to the close", "HTTP/1.0 200 OK\r\n\r\n<p>new</p>",
       OneResponseServer::kClose, "<p>new</p>"},
      {"a page in chunks", chunked + coded, OneResponseServer::kClose, page.c_str()},
      {"a page in chunks and its length",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 8800\r\n\r\n" + coded,
       OneResponseServer::kClose, page.c_str()},
      {"chunks closed before the last", chunked + coded.substr(0, 3000),
       OneResponseServer::kClose, nullptr},
      {"another coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n\x1f\x8b\x08",
       OneResponseServer::kClose, nullptr},
      {"a header that goes on, then a page",
       "HTTP/1.0 200 OK\r\n" + http_test::FillerLines(4 << 20) + "\r\n<p>new</p>",
       OneResponseServer::kClose, nullptr},
  };
  for (const auto& c : cases) {
    for (const bool oldPage : {true, false}) {
      std::remove(Card("/mnt/sd/game/page.html").c_str());
      if (oldPage) WriteCardFile("/mnt/sd/game/page.html", "old page");
      OneResponseServer server(c.response, c.ending);
      StartCapture();
      const double answer = HTTPGETFILE("127.0.0.1", "/page.html", server.Port(), "page.html");
      EndCapture();
      EXPECT_EQ(answer, c.page ? 1.0 : 0.0) << c.name;
      if (c.page || oldPage) {
        EXPECT_TRUE(ReadCardFile("/mnt/sd/game/page.html") == (c.page ? c.page : "old page"))
            << c.name;
      } else {
        EXPECT_FALSE(CardHas("/mnt/sd/game/page.html")) << c.name;
      }
      EXPECT_EQ(NewFilesIn(Card("/mnt/sd/game")), std::vector<std::string>{}) << c.name;
    }
  }
}

// Against a server that never stops sending, the download ends where the
// answer ends, or where it can no longer be whole, and lets it go.
TEST_F(DownloadTest, AServerThatNeverStopsSendingIsLeftWhereTheAnswerEnds) {
  for (const http_test::EndlessAnswer& c : http_test::EndlessAnswers()) {
    WriteCardFile("/mnt/sd/game/page.html", "old page");
    EndlessHttpServer server(c.start, c.filler);
    StartCapture();
    const double answer = HTTPGETFILE("127.0.0.1", "/page.html", server.Port(), "page.html");
    EndCapture();
    EXPECT_EQ(answer, c.whole ? 1.0 : 0.0) << c.name;
    EXPECT_TRUE(server.ClientLeft()) << c.name;
    EXPECT_TRUE(ReadCardFile("/mnt/sd/game/page.html") == (c.whole ? c.page : "old page"))
        << c.name;
  }
}

// A page the card has no room for is no download: the old file stays as it
// was, and the program says the write failed, whether the card refuses the
// close (what the C library held back) or a write of the body while it
// comes. A page that just fits is kept whole.
TEST_F(DownloadTest, APageTheCardHasNoRoomForKeepsTheOldFile) {
  const std::string small = "<p>twenty-seven bytes</p>\r\n";
  std::string large(40000, '\0');
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>('a' + i % 26);
  const struct {
    const std::string& page;
    size_t room;
    bool kept;
  } cases[] = {{small, 26, false}, {small, 27, true}, {large, 20000, false}, {large, 40000, true}};
  CardWithRoom& card = UseCardWithRoom(0);
  for (const auto& c : cases) {
    WriteCardFile("/mnt/sd/game/page.txt", "old page");
    card.room = c.room;
    OneResponseServer server("HTTP/1.0 200 OK\r\n\r\n" + c.page);
    StartCapture();
    const double answer = HTTPGETFILE("127.0.0.1", "/page.txt", server.Port(), "page.txt");
    const std::string printed = EndCapture();
    EXPECT_EQ(answer, c.kept ? 1.0 : 0.0) << c.room;
    EXPECT_TRUE(ReadCardFile("/mnt/sd/game/page.txt") == (c.kept ? c.page : "old page")) << c.room;
    EXPECT_EQ(printed.find("ok, write mode - simply fopen now (0)\ncan't write to file: page.txt\n") !=
                  std::string::npos,
              !c.kept)
        << c.room << printed;
    EXPECT_EQ(NewFilesIn(Card("/mnt/sd/game")), std::vector<std::string>{});
  }
}

}  // namespace
