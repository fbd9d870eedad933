// Files written anew on the card: where the data lands, a card that runs
// out of room, two writers of one name, long names, and what a listing
// shows while a file is written.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/engine_lifetime.h"
#include "core/file_channel.h"
#include "core/file_system_commands.h"
#include "core/ini_document.h"
#include "core/line_file_cache.h"
#include "tests/handheld/card_with_room.h"

namespace {

const std::string kNotOpened = "ok, write mode - simply fopen now (0)\n";

class CardWritesTest : public CardRoomTest {
 protected:
  // FILEOPEN, keeping what it printed in printed.
  double Open(double channel, const std::string& name, double mode) {
    StartCapture();
    const double opened = FILEOPEN(channel, name.c_str(), mode);
    printed = EndCapture();
    return opened;
  }

  // The names in a folder of the card, sorted.
  std::vector<std::string> Entries(const std::string& devicePath) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Card(devicePath))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string printed;
};

// The data lands where the channel was opened, whatever folder is current
// when it is closed or the program ends.
TEST_F(CardWritesTest, WritesLandInTheFolderTheChannelWasOpenedIn) {
  MakeFolder("/mnt/sd/game/data");
  WriteCardFile("/mnt/sd/game/SAVE.DAT", "old contents");
  ASSERT_EQ(Open(2, "moved.dat", 0), 1);
  ASSERT_EQ(Open(3, "save.dat", 0), 1);  // its case twin
  FILEWRITELINE(2, "a");
  FILEWRITELINE(3, "b");
  StartCapture();
  const double changed = CHANGEDIR("data");
  EndCapture();
  ASSERT_EQ(changed, 1);
  FILECLOSE(2);
  FILECLOSE(3);
  EXPECT_EQ(ReadCardFile("/mnt/sd/game/moved.dat"), "a\r\n");
  EXPECT_EQ(ReadCardFile("/mnt/sd/game/SAVE.DAT"), "b\r\n");
  EXPECT_EQ(Entries("/mnt/sd/game"), (std::vector<std::string>{"SAVE.DAT", "data", "moved.dat"}));
  EXPECT_EQ(Entries("/mnt/sd/game/data"), std::vector<std::string>{});

  std::filesystem::current_path(Card("/mnt/sd/game"));
  EXPECT_ENDS({
    FILEOPEN(2, "ended.dat", 0);
    FILEWRITELINE(2, "c");
    CHANGEDIR("data");
    EndProgram();
  });
  EXPECT_EQ(ReadCardFile("/mnt/sd/game/ended.dat"), "c\r\n");
  EXPECT_EQ(Entries("/mnt/sd/game/data"), std::vector<std::string>{});
}

// A write the card has no room for keeps the old file and says so as a
// write that cannot open does; a channel's then ends the program with
// error 3. A write that just fits goes through.
TEST_F(CardWritesTest, AFullCardKeepsTheOldFileAndSaysSo) {
  WriteCardFile("/mnt/sd/game/keep.dat", "0123456789");
  CardWithRoom& card = UseCardWithRoom(2);  // one byte short of the line
  engineSettings.debugMode = 1;
  EXPECT_ENDS({
    if (FILEOPEN(1, "keep.dat", 0) != 1) std::_Exit(76);
    FILEWRITELINE(1, "a");
    FILECLOSE(1);
  });
  const std::string lines = kNotOpened + "can't write to file: keep.dat\n" + "-End On Line\n3\n";
  EXPECT_EQ(ChildOutput().substr(0, lines.size()), lines);
  EXPECT_EQ(ReadCardFile("/mnt/sd/game/keep.dat"), "0123456789");
  EXPECT_EQ(Entries("/mnt/sd/game"), std::vector<std::string>{"keep.dat"});
  engineSettings.debugMode = 0;

  card.room = 3;
  ASSERT_EQ(Open(1, "keep.dat", 0), 1);
  FILEWRITELINE(1, "a");
  StartCapture();
  FILECLOSE(1);
  EXPECT_EQ(EndCapture(), "");
  EXPECT_EQ(ReadCardFile("/mnt/sd/game/keep.dat"), "a\r\n");
}

// Opening a channel again closes what it wrote: a close the card has no
// room for fails there as at FILECLOSE, and nothing is opened.
TEST_F(CardWritesTest, ReopeningAChannelOnAFullCardSaysTheWriteFailed) {
  WriteCardFile("/mnt/sd/game/keep.dat", "0123456789");
  WriteCardFile("/mnt/sd/game/other.dat", "other");
  UseCardWithRoom(2);
  engineSettings.debugMode = 1;
  EXPECT_ENDS({
    if (FILEOPEN(1, "keep.dat", 0) != 1) std::_Exit(76);
    FILEWRITELINE(1, "a");
    FILEOPEN(1, "other.dat", 1);
  });
  const std::string lines = kNotOpened + "can't write to file: keep.dat\n" + "-End On Line\n3\n";
  EXPECT_EQ(ChildOutput().substr(0, lines.size()), lines);
  EXPECT_EQ(ReadCardFile("/mnt/sd/game/keep.dat"), "0123456789");
  EXPECT_EQ(Entries("/mnt/sd/game"), (std::vector<std::string>{"keep.dat", "other.dat"}));
  engineSettings.debugMode = 0;
}

TEST_F(CardWritesTest, AFullCardKeepsOldDocumentsAndCopiesNothing) {
  const std::string oldIni = "[video]\r\nwidth=320\r\nbpp=16\r\n";
  const std::string newIni = "[video]\r\nwidth=640\r\nbpp=16\r\n";
  const std::string oldLines = "one\r\ntwo\r\n";
  const std::string newLines = "uno\r\ntwo\r\n";
  CardWithRoom& card = UseCardWithRoom(0);
  for (const bool fits : {false, true}) {
    WriteCardFile("/mnt/sd/game/kept.ini", oldIni);
    WriteCardFile("/mnt/sd/game/lines.txt", oldLines);
    StartCapture();
    INISELECT("kept.ini");
    INIWRITE("video", "width", "640");
    LINEFILEWRITE("lines.txt", 0, "uno");
    EndCapture();

    card.room = newIni.size() - (fits ? 0 : 1);
    StartCapture();
    INISELECT("other.ini");
    printed = EndCapture();
    EXPECT_EQ(printed.find("can't write to file: kept.ini\n") != std::string::npos, !fits) << printed;
    EXPECT_EQ(ReadCardFile("/mnt/sd/game/kept.ini"), fits ? newIni : oldIni);

    card.room = newLines.size() - (fits ? 0 : 1);
    StartCapture();
    LINEFILEREAD("other.txt", 0);
    printed = EndCapture();
    EXPECT_EQ(printed.find(kNotOpened + "can't write to file: lines.txt\n") != std::string::npos,
              !fits)
        << printed;
    EXPECT_EQ(ReadCardFile("/mnt/sd/game/lines.txt"), fits ? newLines : oldLines);

    // A copy that does not fit leaves no copy.
    card.room = oldLines.size() - (fits ? 0 : 1);
    StartCapture();
    FILECOPY("lines.txt", "copy.txt");
    EndCapture();
    EXPECT_EQ(CardHas("/mnt/sd/game/copy.txt"), fits);
    std::remove(Card("/mnt/sd/game/copy.txt").c_str());
    EXPECT_EQ(Entries("/mnt/sd/game"), (std::vector<std::string>{"kept.ini", "lines.txt"}));
  }
}

// A name one channel writes is refused to another, as the desktop refuses
// it; other names are served meanwhile, and the name is free again once
// the channel closes.
TEST_F(CardWritesTest, ASecondWriterOfANameIsRefused) {
  ASSERT_EQ(Open(1, "y.dat", 0), 1);
  EXPECT_EQ(Open(2, "y.dat", 0), 0);
  EXPECT_EQ(printed, kNotOpened + "can't write to file: y.dat\n");
  EXPECT_EQ(Open(2, "Y.DAT", 0), 0);  // found as the same file
  EXPECT_NE(printed.find(kNotOpened + "can't write to file: Y.DAT\n"), std::string::npos) << printed;
  ASSERT_EQ(Open(3, "z.dat", 0), 1);
  FILEWRITELINE(1, "first");
  FILEWRITELINE(3, "other");
  FILECLOSE(2);
  FILECLOSE(3);
  FILECLOSE(1);
  EXPECT_EQ(ReadCardFile("/mnt/sd/game/y.dat"), "first\r\n");
  EXPECT_EQ(ReadCardFile("/mnt/sd/game/z.dat"), "other\r\n");
  EXPECT_EQ(Entries("/mnt/sd/game"), (std::vector<std::string>{"y.dat", "z.dat"}));

  ASSERT_EQ(Open(2, "y.dat", 0), 1);
  FILEWRITELINE(2, "second");
  FILECLOSE(2);
  EXPECT_EQ(ReadCardFile("/mnt/sd/game/y.dat"), "second\r\n");
}

// Every name the card takes can be written, the sibling's name being kept
// within the card's 255 bytes; a longer name is refused and leaves nothing.
TEST_F(CardWritesTest, EveryNameTheCardTakesCanBeWritten) {
  for (size_t length : {242u, 243u, 255u}) {
    const std::string name = std::string(length - 4, 'n') + ".dat";
    ASSERT_EQ(Open(1, name, 0), 1) << length;
    FILEWRITELINE(1, "x");
    FILECLOSE(1);
    EXPECT_EQ(ReadCardFile("/mnt/sd/game/" + name), "x\r\n") << length;
    EXPECT_EQ(Entries("/mnt/sd/game"), std::vector<std::string>{name}) << length;
    std::remove(Card("/mnt/sd/game/" + name).c_str());
  }
  // Two long names alike up to their last bytes, written at once.
  const std::string one = std::string(251, 'n') + ".one";
  const std::string two = std::string(251, 'n') + ".two";
  ASSERT_EQ(Open(1, one, 0), 1);
  ASSERT_EQ(Open(2, two, 0), 1);
  FILEWRITELINE(1, "1");
  FILEWRITELINE(2, "2");
  FILECLOSE(2);
  FILECLOSE(1);
  EXPECT_EQ(ReadCardFile("/mnt/sd/game/" + one), "1\r\n");
  EXPECT_EQ(ReadCardFile("/mnt/sd/game/" + two), "2\r\n");
  EXPECT_EQ(Entries("/mnt/sd/game"), (std::vector<std::string>{one, two}));
  std::remove(Card("/mnt/sd/game/" + one).c_str());
  std::remove(Card("/mnt/sd/game/" + two).c_str());

  const std::string tooLong(256, 'n');
  EXPECT_EQ(Open(1, tooLong, 0), 0);
  EXPECT_NE(printed.find("can't write to file: " + tooLong + "\n"), std::string::npos);
  EXPECT_EQ(Entries("/mnt/sd/game"), std::vector<std::string>{});
}

// The engine's own sibling of a file being written is not the user's file.
TEST_F(CardWritesTest, AFileBeingWrittenListsWithoutItsSibling) {
  WriteCardFile("/mnt/sd/game/v.dat", "");
  ASSERT_EQ(Open(0, "w.dat", 0), 1);
  FolderListing listing;
  ListWorkingFolder("*", listing);
  std::set<std::string> files;
  for (const BasicString& name : listing.files) files.insert(name.GetText());
  EXPECT_EQ(files, (std::set<std::string>{"v.dat", "w.dat"}));
  FILECLOSE(0);
}

}  // namespace
