// Names as long as the system opens: where the handheld's limit lies on
// its model (whose root folder comes before every name), and what a write
// whose name passes it, or whose card is full, does to the user's file.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/engine_lifetime.h"
#include "core/engine_unit.h"
#include "core/file_channel.h"
#include "core/file_system_commands.h"
#include "core/ini_document.h"
#include "core/line_file_cache.h"
#include "core/replacing_file.h"
#include "core/system_files.h"
#include "handheld/device/handheld_device.h"
#include "net/http_download.h"
#include "tests/core/deep_folder.h"
#include "tests/handheld/card_with_room.h"
#include "tests/handheld/one_response_server.h"
#include "tests/support/new_files.h"

namespace {

const std::string kNotOpened = "ok, write mode - simply fopen now (0)\n";

class LongNamesTest : public CardRoomTest {
 protected:
  // The current folder by its device name.
  std::string DeviceFolder() { return Model().DevicePath(DeepFolder::Here()); }
};

// What was printed, the deep folder's long name shown as <folder>.
std::string Shown(std::string printed, const std::string& folder) {
  for (size_t at = 0; (at = printed.find(folder, at)) != std::string::npos;) {
    printed.replace(at, folder.size(), "<folder>");
  }
  return printed;
}

// A user's file read, changed and written back from a deep folder, by
// each route that writes a file anew: its name's sibling a few bytes past
// the path the system opens (the model's root counted), or its card full
// while every path fits. The user's file is kept whole, nothing is left
// beside it, and the refusal is said with the two lines.
TEST_F(LongNamesTest, AWriteThatCannotBePutInPlaceKeepsTheUsersFileWhole) {
  const std::string kName = "user.dat";
  const std::string kUser = "[s]\r\nkey=user\r\n";
  const size_t sibling = SomeNewFileName(kName).size();
  struct Situation {
    const char* what;
    size_t folderLength;  // as the system opens it
    bool fullCard;
  } situations[] = {
      {"sibling 3 bytes past the limit", 4095 + 3 - 1 - sibling, false},
      {"full card", 2000, true},
  };
  // Each route runs from the deep folder; what it printed, with its answers.
  struct Route {
    const char* what;
    const char* answerFull;
    const char* answerPast;
    std::function<std::string(const std::string& absolute)> run;
  } routes[] = {
      {"INI document", "user", "NO_DATA",
       [&](const std::string&) {
         StartCapture();
         INISELECT(kName.c_str());
         const std::string value = INIVALUE("s", "key").GetText();
         INIWRITE("s", "key", "changed");
         CHANGEDIR("..");
         INISELECT("");
         return EndCapture() + "answer " + value + "\n";
       }},
      {"line file", "[s]", "NO_FILE",
       [&](const std::string&) {
         StartCapture();
         const std::string line = LINEFILEREAD(kName.c_str(), 0).GetText();
         LINEFILEWRITE(kName.c_str(), 0, "changed");
         CHANGEDIR("..");
         LINEFILEREAD("other.txt", 0);
         return EndCapture() + "answer " + line + "\n";
       }},
      {"FILEOPEN by the absolute name", "1", "0",
       [&](const std::string& absolute) {
         // A write the card refuses ends the program at FILECLOSE.
         EXPECT_ENDS({
           std::printf("answer %g\n", FILEOPEN(1, absolute.c_str(), 0));
           FILEWRITELINE(1, "changed");
           FILECLOSE(1);
           ENDPROGRAM();
         });
         return ChildOutput();
       }},
      {"HTTPGETFILE onto the absolute name", "0", "0",
       [&](const std::string& absolute) {
         OneResponseServer server("HTTP/1.0 200 OK\r\n\r\nchanged");
         StartCapture();
         const double answer = HTTPGETFILE("127.0.0.1", "/", server.Port(), absolute.c_str());
         return EndCapture() + "answer " + std::to_string(static_cast<int>(answer)) + "\n";
       }},
  };
  for (const Situation& s : situations) {
    for (const Route& route : routes) {
      const std::string which = std::string(s.what) + ", " + route.what;
      std::filesystem::current_path(Card("/mnt/sd/game"));
      DeepFolder deep(s.folderLength);
      ASSERT_EQ(DeepFolder::Here().size(), s.folderLength) << which;
      const std::string folder = DeviceFolder();
      const std::string absolute = folder + "/" + kName;
      WriteCardFile(absolute, kUser);
      if (s.fullCard) UseCardWithRoom(0);
      const std::string printed = Shown(route.run(absolute), folder);
      UseDevice(&Model());
      std::filesystem::current_path(Card(folder));
      EXPECT_EQ(ReadCardFile(absolute), kUser) << which;
      EXPECT_EQ(Entries(folder), std::vector<std::string>{kName}) << which;
      EXPECT_NE(printed.find(kNotOpened + "can't write to file: <folder>/" + kName + "\n"),
                std::string::npos)
          << which << "\n" << printed;
      const std::string answer = std::string("answer ") + (s.fullCard ? route.answerFull : route.answerPast);
      EXPECT_NE(printed.find(answer + "\n"), std::string::npos) << which << "\n" << printed;
      StartCapture();
      EngineUnitInit::SetUp();
      EndCapture();
    }
  }
}

// The whole-name limit is what the system really opens: on the model a
// name of exactly that many bytes (its root not among them) is made, one a
// byte longer is not, as its host refuses the path.
TEST_F(LongNamesTest, TheWholeNameLimitIsWhatTheSystemOpens) {
  DeepFolder deep(4000);
  ASSERT_EQ(DeepFolder::Here().size(), 4000u);
  const std::string folder = DeviceFolder();
  const size_t limit = LongestWholeName();
  ASSERT_GT(limit, folder.size() + 1);
  for (const size_t extra : {0u, 1u}) {
    const std::string path = folder + "/" + std::string(limit - folder.size() - 1 + extra, 'n');
    ASSERT_EQ(path.size(), limit + extra);
    FILE* made = ActiveDevice().OpenStream(path.c_str(), "wb");
    EXPECT_EQ(made != nullptr, extra == 0) << path.size() << " bytes";
    if (made) std::fclose(made);
  }
}

// From a 4,000-byte folder (as the system opens it, the model's root
// included) a name whose sibling's whole path is exactly 4,095 bytes is
// written and, after a change of folder, lands on the file the look-up
// finds for it (a case twin); a name one byte longer is refused where it is
// opened and touches nothing.
TEST_F(LongNamesTest, ANameAtTheSystemsPathLimitLandsAndOneByteMoreIsRefused) {
  DeepFolder deep(4000);
  ASSERT_EQ(DeepFolder::Here().size(), 4000u);
  const std::string folder = DeviceFolder();
  for (const size_t length : {74u, 75u}) {
    const bool fits = length == 74;
    const std::string user = std::string(length - 4, 'N') + ".DAT";
    const std::string name = std::string(length - 4, 'n') + ".dat";
    ASSERT_EQ(DeepFolder::Here().size() + 1 + SomeNewFileName(name).size(), fits ? 4095u : 4096u);
    WriteCardFile(folder + "/" + user, "USER");
    StartCapture();
    const double opened = FILEOPEN(1, name.c_str(), 0);
    if (fits && opened == 1) {
      FILEWRITELINE(1, "new");
      CHANGEDIR("..");
      FILECLOSE(1);
      std::filesystem::current_path(Card(folder));
    }
    const std::string printed = EndCapture();
    EXPECT_EQ(opened, fits ? 1 : 0) << length;
    EXPECT_EQ(ReadCardFile(folder + "/" + user), fits ? "new\r\n" : "USER") << length;
    EXPECT_EQ(Entries(folder), std::vector<std::string>{user}) << length;
    EXPECT_EQ(printed.find("can't write to file: " + name + "\n") != std::string::npos, !fits)
        << length << "\n" << printed;
    std::remove(Card(folder + "/" + user).c_str());
  }
}

}  // namespace
