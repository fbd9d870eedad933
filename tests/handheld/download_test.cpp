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
    EXPECT_FALSE(CardHas("/mnt/sd/game/" + ReplacingFile::SiblingName("page.txt")));
  }
}

}  // namespace
