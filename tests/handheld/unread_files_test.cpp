// Files the handheld program did not read are never replaced by what it
// wrote: line files take every name the whole-name limit admits, a line
// file or INI document whose file exists but could not be read keeps that
// file as it was, a named pipe on the card is refused at once wherever a
// file is opened, a byte order mark is passed over when read and kept when
// written back, and a download that receives nothing keeps the old file.

#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/ini_document.h"
#include "core/file_system_commands.h"
#include "core/line_file_cache.h"
#include "net/http_download.h"
#include "tests/handheld/handheld_fixture.h"
#include "tests/handheld/host_cookie.h"
#include "tests/handheld/one_response_server.h"
#include "tests/support/byte_order_mark_cases.h"
#include "tests/support/file_open_routes.h"
#include "tests/support/pipe_partner.h"

namespace {

const std::string kLines = "zero\r\none\r\ntwo\r\n";
const std::string kRefused = "ok, write mode - simply fopen now (0)\ncan't write to file: ";

// A card one of whose files cannot be read: opening it for reading fails
// (EIO); it opens but its reads fail (its descriptor is for writing only);
// or its reads fail from its 20th byte on, as a card that fails midway.
class UnreadableFile : public DeviceModel {
 public:
  enum Failure { kOpenFails, kReadsFail, kFailsMidway };

  UnreadableFile(const std::string& root, DeviceClock* clock, std::string name, Failure failure)
      : DeviceModel(root, clock), name_(std::move(name)), failure_(failure) {}

  FILE* OpenStream(const char* path, const char* mode) override {
    const bool reading = std::strchr(mode, 'r') && !std::strchr(mode, '+');
    if (!reading || std::filesystem::path(path).filename() != name_) {
      return DeviceModel::OpenStream(path, mode);
    }
    if (failure_ == kOpenFails) {
      errno = EIO;
      return nullptr;
    }
    if (failure_ == kReadsFail) return DeviceModel::OpenStream(path, "ab");
    FILE* host = DeviceModel::OpenStream(path, mode);
    if (!host) return nullptr;
    auto* midway = new Midway{host, 20};
    FILE* stream =
        fopencookie(midway, mode, {&Read, nullptr, &SeekHost<Midway>, &CloseHost<Midway>});
    if (!stream) {
      CloseHost<Midway>(midway);
      return nullptr;
    }
    // The file's own descriptor, so the stream is told a regular file.
    stream->_fileno = fileno(host);
    return stream;
  }

 private:
  struct Midway {
    FILE* host;
    off64_t failsAt;  // the first byte the card cannot read
  };
  static ssize_t Read(void* cookie, char* bytes, size_t count) {
    Midway& m = *static_cast<Midway*>(cookie);
    const off64_t at = ftello(m.host);
    if (at < 0 || at >= m.failsAt) {
      errno = EIO;
      return -1;
    }
    const size_t readable = static_cast<size_t>(m.failsAt - at);
    return static_cast<ssize_t>(std::fread(bytes, 1, std::min(count, readable), m.host));
  }

  std::string name_;
  Failure failure_;
};

class UnreadFilesTest : public HandheldTest {
 protected:
  // A name of exactly length bytes that starts with start and ends in
  // "/Lines.TXT", its folders (200 bytes at most each) made on the card;
  // the first folder is "f..." in /mnt/sd/game.
  std::string NameOfLength(const std::string& start, size_t length) {
    const std::string last = "/Lines.TXT";
    size_t rest = length - start.size() - last.size();
    std::string name = start;
    for (; rest > 250; rest -= 200) name += "f" + std::string(198, 'd') + "/";
    name += "f" + std::string(rest - 1, 'd') + last;
    MakeFolder(DevicePath(name.substr(0, name.rfind('/'))));
    return name;
  }
  std::string DevicePath(const std::string& name) const {
    return name[0] == '/' ? name : "/mnt/sd/game/" + name;
  }
};

// A line file named by any name the whole-name limit admits, up to what
// the cache's name field holds, is read and written back in place.
TEST_F(UnreadFilesTest, ALineFileIsReadAndWrittenBackByEveryNameItsFieldHolds) {
  for (const bool absolute : {false, true}) {
    for (const size_t length : {259u, 260u, 600u, 1023u}) {
      const std::string name = NameOfLength(absolute ? "/mnt/sd/game/" : "", length);
      ASSERT_EQ(name.size(), length);
      const std::string which = (absolute ? "absolute, " : "relative, ") + std::to_string(length);
      WriteCardFile(DevicePath(name), kLines);
      StartCapture();
      const std::string line = LINEFILEREAD(name.c_str(), 0).GetText();
      LINEFILEWRITE(name.c_str(), 1, "NEW");
      lineFileCache.Select(nullptr);
      EndCapture();
      EXPECT_EQ(line, "zero") << which;
      EXPECT_EQ(ReadCardFile(DevicePath(name)), "zero\r\nNEW\r\ntwo\r\n") << which;
      const size_t first = name.find('/', absolute ? 13 : 0);
      std::filesystem::remove_all(Card(DevicePath(name.substr(0, first))));
    }
  }
}

// A file that exists but could not be read (its open or a read failed)
// reads as one that cannot be opened, and what the program writes is never
// put in its place, whether it names the file or its case twin: the
// write-back is refused with the two lines.
TEST_F(UnreadFilesTest, AFileThatExistsButCouldNotBeReadIsNeverReplaced) {
  // Both longer than the 20 bytes a card failing midway reads.
  const std::string lines = kLines + "three\r\n";
  const std::string ini = "[a]\r\nx=1\r\ny=2\r\n[b]\r\nz=3\r\n";
  const struct {
    UnreadableFile::Failure failure;
    const char* what;
    const char* lines;
    const char* ini;
  } cases[] = {{UnreadableFile::kOpenFails, "open fails", "Lines.TXT", "Config.INI"},
               {UnreadableFile::kReadsFail, "reads fail", "Lines.TXT", "Config.INI"},
               {UnreadableFile::kFailsMidway, "reads fail midway", "Lines.TXT", "Config.INI"},
               {UnreadableFile::kOpenFails, "open fails", "lines.txt", "CONFIG.ini"}};
  for (const auto& c : cases) {
    const std::string which = std::string(c.what) + ", " + c.lines;
    WriteCardFile("/mnt/sd/game/Lines.TXT", lines);
    WriteCardFile("/mnt/sd/game/Config.INI", ini);
    for (const char* name : {c.lines, c.ini}) {
      const bool lineFile = name == c.lines;
      UnreadableFile card(Card(""), &Clock(), lineFile ? "Lines.TXT" : "Config.INI", c.failure);
      UseDevice(&card);
      engineSettings.errorCode = 0;
      StartCapture();
      std::string answer;
      if (lineFile) {
        answer = LINEFILEREAD(name, 0).GetText();
        answer += " " + std::to_string(static_cast<int>(engineSettings.errorCode));
        // Nothing of what came before a failed read is served.
        answer += std::string(" ") + LINEFILEREAD(name, 0).GetText();
        LINEFILEWRITE(name, 1, "NEW");
        lineFileCache.Select(nullptr);
      } else {
        INISELECT(name);
        answer = INIVALUE("a", "x").GetText();
        INIWRITE("a", "y", "NEW");
        INISELECT("");
      }
      const std::string printed = EndCapture();
      UseDevice(&Model());
      EXPECT_EQ(answer, lineFile ? "NO_FILE 3 NO_DATA" : "NO_DATA") << which << ", " << name;
      EXPECT_NE(printed.find(kRefused + name + "\n"), std::string::npos)
          << which << ", " << name << "\n" << printed;
    }
    EXPECT_EQ(ReadCardFile("/mnt/sd/game/Lines.TXT"), lines) << which;
    EXPECT_EQ(ReadCardFile("/mnt/sd/game/Config.INI"), ini) << which;
    EXPECT_EQ(Entries("/mnt/sd/game"), (std::vector<std::string>{"Config.INI", "Lines.TXT"}))
        << which;
  }
}

// A named pipe on the card (the model's folder can hold one) is no file:
// every open refuses it at once, none waits for its other end, and the
// pipe stays. A download onto it stores nothing and answers 0.
TEST_F(UnreadFilesTest, ANamedPipeIsRefusedAtOnceWhereverAFileIsOpened) {
  const std::string pipe = Card("/mnt/sd/game/pipe.txt");
  std::vector<FileOpenRoute> routes = FileOpenRoutes();
  routes.push_back({"HTTPGETFILE",
                    [](const char* name) {
                      OneResponseServer server("HTTP/1.0 200 OK\r\n\r\nchanged");
                      return std::to_string(HTTPGETFILE("127.0.0.1", "/", server.Port(), name));
                    },
                    "0.000000"});
  for (const FileOpenRoute& route : routes) {
    std::filesystem::remove(pipe);
    ASSERT_TRUE(MakePipe(pipe));
    std::string answer;
    StartCapture();
    const bool waited = CallWaitedOnPipe(pipe, [&] { answer = route.run("pipe.txt"); });
    EndCapture();
    EXPECT_FALSE(waited) << route.what;
    EXPECT_EQ(answer, route.refused) << route.what;
    EXPECT_TRUE(IsPipe(pipe)) << route.what;
  }
}

// A card on which a named pipe takes a name's place just before the device
// first opens it in the mode given: after every look-up the engine made.
class PipeBeforeOpen : public DeviceModel {
 public:
  PipeBeforeOpen(const std::string& root, DeviceClock* clock, std::string name, std::string mode)
      : DeviceModel(root, clock), name_(std::move(name)), mode_(std::move(mode)) {}

  FILE* OpenStream(const char* path, const char* mode) override {
    if (!swapped_ && mode == mode_ && std::filesystem::path(path).filename() == name_) {
      swapped_ = true;
      const std::string host = HostPath(path);
      std::filesystem::remove(host);
      MakePipe(host);
    }
    return DeviceModel::OpenStream(path, mode);
  }

 private:
  std::string name_;
  std::string mode_;
  bool swapped_ = false;
};

// A pipe put in a file's place between the look-up and the open is refused
// by the open itself: nothing waits for its other end, and the pipe stays.
TEST_F(UnreadFilesTest, APipePutThereAfterTheLookUpIsRefusedByTheOpen) {
  const struct {
    const char* what;
    const char* mode;  // of the open the pipe comes before
    bool fileThere;
    void (*run)();
  } cases[] = {
      {"FILEOPEN for reading", "rb", true, [] { EXPECT_EQ(FILEOPEN(0, "swap.txt", 1), 0.0); }},
      // A new name's file is made only where nothing is.
      {"FILEOPEN for writing a new name", "w+bx", false,
       [] { EXPECT_EQ(FILEOPEN(0, "swap.txt", 0), 0.0); }},
      {"FILECOPY onto a new name", "w+bx", false, [] { FILECOPY("source.txt", "swap.txt"); }},
  };
  WriteCardFile("/mnt/sd/game/source.txt", "copied");
  for (const auto& c : cases) {
    const std::string pipe = Card("/mnt/sd/game/swap.txt");
    std::filesystem::remove(pipe);
    if (c.fileThere) WriteCardFile("/mnt/sd/game/swap.txt", "file");
    PipeBeforeOpen card(Card(""), &Clock(), "swap.txt", c.mode);
    UseDevice(&card);
    StartCapture();
    const bool waited = CallWaitedOnPipe(pipe, c.run);
    EndCapture();
    FILECLOSE(0);
    UseDevice(&Model());
    EXPECT_FALSE(waited) << c.what;
    EXPECT_TRUE(IsPipe(pipe)) << c.what;
  }
}

// A byte order mark at the start of a line file or INI file is passed over
// when read and kept when the file is written back.
TEST_F(UnreadFilesTest, AByteOrderMarkIsPassedOverAndKeptThroughAWriteBack) {
  for (const MarkedLineFile& c : kMarkedLineFiles) {
    WriteCardFile("/mnt/sd/game/marked.txt", c.file);
    StartCapture();
    const std::string line = LINEFILEREAD("marked.txt", 0).GetText();
    LINEFILEWRITE("marked.txt", 1, "NEW");
    lineFileCache.Select(nullptr);
    EndCapture();
    EXPECT_EQ(line, c.line0) << c.what;
    EXPECT_EQ(ReadCardFile("/mnt/sd/game/marked.txt"), c.writtenBack) << c.what;
  }
  for (const MarkedIniFile& c : kMarkedIniFiles) {
    WriteCardFile("/mnt/sd/game/marked.ini", c.file);
    StartCapture();
    INISELECT("marked.ini");
    const std::string value = INIVALUE(c.section, "Name").GetText();
    INIWRITE(c.section, "Other", "1");
    INISELECT("");
    EndCapture();
    EXPECT_EQ(value, c.value) << c.what;
    EXPECT_EQ(ReadCardFile("/mnt/sd/game/marked.ini"), c.writtenBack) << c.what;
  }
}

// A name that had no file when it was read is written back only where it
// still has none: a page downloaded there, a copy, another program's file
// or a case twin that came since stays, and the write-back is refused
// with the two lines.
TEST_F(UnreadFilesTest, AFileThatCameAfterTheReadIsNeverReplaced) {
  const std::string page = "PAGE\r\n";
  WriteCardFile("/mnt/sd/game/source.txt", page);
  const struct {
    const char* what;
    const char* made;  // the name the file came under
    void (*make)();
  } ways[] = {
      {"downloaded", "c.txt",
       [] {
         OneResponseServer server("HTTP/1.0 200 OK\r\nContent-Length: 6\r\n\r\nPAGE\r\n");
         EXPECT_EQ(HTTPGETFILE("127.0.0.1", "/c.txt", server.Port(), "c.txt"), 1.0);
       }},
      {"copied", "c.txt", [] { FILECOPY("source.txt", "c.txt"); }},
      {"its case twin copied", "C.TXT", [] { FILECOPY("source.txt", "C.TXT"); }},
  };
  for (const auto& way : ways) {
    for (const bool lineFile : {true, false}) {
      const std::string which = std::string(way.what) + (lineFile ? ", line file" : ", INI");
      for (const char* left : {"c.txt", "C.TXT"}) std::remove(Card("/mnt/sd/game/" + std::string(left)).c_str());
      StartCapture();
      std::string answer;
      if (lineFile) {
        answer = LINEFILEREAD("c.txt", 0).GetText();
        way.make();
        LINEFILEWRITE("c.txt", 2, "NEW");
        lineFileCache.Select(nullptr);
      } else {
        INISELECT("c.txt");
        answer = INIVALUE("a", "k").GetText();
        way.make();
        INIWRITE("a", "k", "NEW");
        INISELECT("");
      }
      const std::string printed = EndCapture();
      EXPECT_EQ(answer, lineFile ? "NO_FILE" : "NO_DATA") << which;
      EXPECT_EQ(ReadCardFile("/mnt/sd/game/" + std::string(way.made)), page) << which;
      EXPECT_EQ(Entries("/mnt/sd/game"), (std::vector<std::string>{way.made, "source.txt"})) << which;
      EXPECT_NE(printed.find(kRefused + "c.txt\n"), std::string::npos) << which << "\n" << printed;
    }
  }
}

// A server that takes the request and breaks the connection before any
// of the body came: the answer is 0 and the old file stays as it was.
TEST_F(UnreadFilesTest, ADownloadThatReceivesNothingKeepsTheOldFile) {
  for (const char* response : {"", "HTTP/1.0 200 OK\r\n\r\n"}) {
    WriteCardFile("/mnt/sd/game/page.html", "old page");
    OneResponseServer server(response, OneResponseServer::kReset);
    StartCapture();
    const double answer = HTTPGETFILE("127.0.0.1", "/page.html", server.Port(), "page.html");
    EndCapture();
    EXPECT_EQ(answer, 0.0) << response;
    EXPECT_EQ(ReadCardFile("/mnt/sd/game/page.html"), "old page") << response;
  }
}

}  // namespace
