// Files written anew on the card: where the data lands, a card that runs
// out of room, two writers of one name, long names, and what a listing
// shows while a file is written.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <functional>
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
#include "core/runtime_error.h"
#include "core/system_files.h"
#include "handheld/display/end_signals.h"
#include "handheld/handheld_startup.h"
#include "tests/handheld/card_with_room.h"

namespace {

const std::string kNotOpened = "ok, write mode - simply fopen now (0)\n";

// A machine that cannot tell its current folder.
class FolderUntold : public DeviceModel {
 public:
  using DeviceModel::DeviceModel;
  char* WorkingFolder(char*, size_t) override {
    errno = ENAMETOOLONG;
    return nullptr;
  }
};

// A machine whose look-up finds nothing (stat and folder listings fail),
// though every name opens.
class LookUpBlind : public DeviceModel {
 public:
  using DeviceModel::DeviceModel;
  int StatPath(const char*, struct stat*) override {
    errno = EIO;
    return -1;
  }
  DIR* OpenFolder(const char*) override {
    errno = EIO;
    return nullptr;
  }
};

class CardWritesTest : public CardRoomTest {
 protected:
  // FILEOPEN, keeping what it printed in printed.
  double Open(double channel, const std::string& name, double mode) {
    StartCapture();
    const double opened = FILEOPEN(channel, name.c_str(), mode);
    printed = EndCapture();
    return opened;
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

// From a folder of any depth the write lands where it was opened: the
// user's file of that name in the folder above stays, with the program's
// end and with FILECLOSE alike.
TEST_F(CardWritesTest, WritesFromADeepFolderLandWhereOpened) {
  const std::string e(247, 'E');
  // Device paths of 259, 260 and 1,004 bytes.
  for (const std::string& folder :
       {"/mnt/sd/game/" + std::string(246, 'D'), "/mnt/sd/game/" + std::string(247, 'D'),
        "/mnt/sd/game/" + e + "/" + e + "/" + e + "/" + std::string(247, 'D')}) {
    const std::string above = folder.substr(0, folder.rfind('/'));
    MakeFolder(folder);
    for (const bool closeFirst : {false, true}) {
      WriteCardFile(above + "/a.dat", "USER A");
      std::filesystem::current_path(Card(folder));
      engineSettings.debugMode = 1;
      EXPECT_ENDS({
        if (FILEOPEN(1, "a.dat", 0) != 1) std::_Exit(76);
        FILEWRITELINE(1, "line");
        CHANGEDIR("..");
        if (closeFirst) FILECLOSE(1);
        EndProgram();
      });
      engineSettings.debugMode = 0;
      const std::string which = std::to_string(folder.size()) + (closeFirst ? " FILECLOSE" : " end");
      EXPECT_EQ(ReadCardFile(above + "/a.dat"), "USER A") << which;
      EXPECT_EQ(ReadCardFile(folder + "/a.dat"), "line\r\n") << which;
      EXPECT_EQ(Entries(folder), std::vector<std::string>{"a.dat"}) << which;
      EXPECT_EQ(ChildOutput().find("can't write"), std::string::npos) << which << ChildOutput();
      EXPECT_EQ(ChildOutput().find("-End On Line\n3\n"), std::string::npos) << which << ChildOutput();
      std::remove(Card(folder + "/a.dat").c_str());
    }
  }
}

// A machine that cannot tell its current folder: a write of a relative
// name could not be put in place after a change of folder, so it is
// refused as a write that cannot open, and nothing is made. A whole name
// needs no folder and is written.
TEST_F(CardWritesTest, AWriteWhoseFolderCannotBeToldIsRefused) {
  FolderUntold untold(Card(""), &Clock());
  UseDevice(&untold);
  WriteCardFile("/mnt/sd/game/kept.dat", "kept");
  for (const char* name : {"a.dat", "kept.dat"}) {
    EXPECT_EQ(Open(1, name, 0), 0) << name;
    EXPECT_EQ(printed, kNotOpened + "can't write to file: " + name + "\n");
  }
  EXPECT_EQ(Entries("/mnt/sd/game"), std::vector<std::string>{"kept.dat"});
  EXPECT_EQ(ReadCardFile("/mnt/sd/game/kept.dat"), "kept");
  const bool opened = Open(1, "/mnt/sd/game/whole.dat", 0) == 1;
  EXPECT_TRUE(opened);
  if (opened) {
    FILEWRITELINE(1, "w");
    FILECLOSE(1);
  }
  UseDevice(&Model());
  EXPECT_EQ(ReadCardFile("/mnt/sd/game/whole.dat"), "w\r\n");
}

// An INI document and a line file read where the folder cannot be told
// cannot be put back there after a change of folder: their write-backs are
// refused as writes that cannot open, at a switch and at the end, and the
// files of their names in the folder current then stay.
TEST_F(CardWritesTest, AWriteBackWhoseFolderCannotBeToldIsRefused) {
  MakeFolder("/mnt/sd/game/deep");
  for (const bool atTheEnd : {false, true}) {
    WriteCardFile("/mnt/sd/game/Config.INI", "[L]\r\nLevel=parent folder\r\n");
    WriteCardFile("/mnt/sd/game/deep/Config.INI", "[L]\r\nLevel=deep folder\r\n");
    WriteCardFile("/mnt/sd/game/Lines.TXT", "parent folder\r\n");
    WriteCardFile("/mnt/sd/game/deep/Lines.TXT", "deep folder\r\n");
    std::filesystem::current_path(Card("/mnt/sd/game/deep"));
    FolderUntold untold(Card(""), &Clock());
    UseDevice(&untold);
    StartCapture();
    INISELECT("Config.INI");
    const std::string level = INIVALUE("L", "Level").GetText();
    INIWRITE("L", "Level", "changed");
    const std::string line = LINEFILEREAD("Lines.TXT", 0).GetText();
    LINEFILEWRITE("Lines.TXT", 0, "changed");
    EndCapture();
    UseDevice(&Model());
    EXPECT_EQ(level, "deep folder");
    EXPECT_EQ(line, "deep folder");
    std::filesystem::current_path(Card("/mnt/sd/game"));
    std::string printed;
    if (atTheEnd) {
      EXPECT_ENDS(EndProgram());
      printed = ChildOutput();
    } else {
      StartCapture();
      INISELECT("");
      LINEFILEREAD("other.txt", 0);
      printed = EndCapture();
    }
    for (const char* name : {"Config.INI", "Lines.TXT"}) {
      const std::string refused = kNotOpened + "can't write to file: " + name + "\n";
      EXPECT_NE(printed.find(refused), std::string::npos) << atTheEnd << printed;
    }
    EXPECT_EQ(ReadCardFile("/mnt/sd/game/Config.INI"), "[L]\r\nLevel=parent folder\r\n") << atTheEnd;
    EXPECT_EQ(ReadCardFile("/mnt/sd/game/deep/Config.INI"), "[L]\r\nLevel=deep folder\r\n");
    EXPECT_EQ(ReadCardFile("/mnt/sd/game/Lines.TXT"), "parent folder\r\n") << atTheEnd;
    EXPECT_EQ(ReadCardFile("/mnt/sd/game/deep/Lines.TXT"), "deep folder\r\n") << atTheEnd;
    EXPECT_EQ(Entries("/mnt/sd/game"), (std::vector<std::string>{"Config.INI", "Lines.TXT", "deep"}));
    StartCapture();
    EngineUnitInit::SetUp();  // after the end in a child: refused here once more
    EndCapture();
  }
}

// An open kept for a write-back whose look-up misses the name opens the
// name as it is: the file there is the user's and stays whole; only a
// missing one is made.
TEST_F(CardWritesTest, AnOpenWhoseLookUpMissesEmptiesNothing) {
  WriteCardFile("/mnt/sd/game/keep.dat", "USER");
  LookUpBlind blind(Card(""), &Clock());
  UseDevice(&blind);
  for (const char* name : {"keep.dat", "made.dat"}) {
    SystemFile* file = OpenOrCreateFile(name);
    EXPECT_NE(file, nullptr) << name;
    EXPECT_TRUE(CloseFile(file)) << name;
  }
  UseDevice(&Model());
  EXPECT_EQ(ReadCardFile("/mnt/sd/game/keep.dat"), "USER");
  EXPECT_TRUE(CardHas("/mnt/sd/game/made.dat"));
}

// The handheld takes '\' as a character of a name, never as a folder's
// end: such a file lists as itself while it is written, and it lands
// where it was opened after a change of folder, beside the user's file of
// that name in the new folder.
TEST_F(CardWritesTest, ABackslashIsPartOfAHandheldName) {
  MakeFolder("/mnt/sd/game/data");
  for (const std::string name : {"\\x.dat", "data\\bs1.dat"}) {
    WriteCardFile("/mnt/sd/game/data/" + name, "USER");
    ASSERT_EQ(Open(1, name, 0), 1) << name;
    FolderListing listing;
    ListWorkingFolder("*", listing);
    std::vector<std::string> files;
    for (const BasicString& file : listing.files) files.push_back(file.GetText());
    EXPECT_EQ(files, std::vector<std::string>{name});
    FILECLOSE(1);
    std::remove(Card("/mnt/sd/game/" + name).c_str());

    EXPECT_ENDS({
      if (FILEOPEN(1, name.c_str(), 0) != 1) std::_Exit(76);
      FILEWRITELINE(1, "new");
      CHANGEDIR("data");
      EndProgram();
    });
    EXPECT_EQ(ReadCardFile("/mnt/sd/game/" + name), "new\r\n") << name;
    EXPECT_EQ(ReadCardFile("/mnt/sd/game/data/" + name), "USER") << name;
    std::vector<std::string> game{"data", name};
    std::sort(game.begin(), game.end());
    EXPECT_EQ(Entries("/mnt/sd/game"), game);
    EXPECT_EQ(Entries("/mnt/sd/game/data"), std::vector<std::string>{name});
    std::remove(Card("/mnt/sd/game/" + name).c_str());
    std::remove(Card("/mnt/sd/game/data/" + name).c_str());
  }
}

// A write makes nothing through a link that leads nowhere (on a card
// others share, another user may have put it there): the open is refused
// and says so, and the link stays as it was.
TEST_F(CardWritesTest, AWriteMakesNothingThroughALinkThatLeadsNowhere) {
  std::filesystem::create_symlink("made.dat", Card("/mnt/sd/game/save.lnk"));
  StartCapture();
  EXPECT_EQ(FILEOPEN(1, "save.lnk", 0), 0);
  const std::string printed = EndCapture();
  EXPECT_NE(printed.find("can't write to file: save.lnk\n"), std::string::npos) << printed;
  EXPECT_TRUE(std::filesystem::is_symlink(Card("/mnt/sd/game/save.lnk")));
  EXPECT_FALSE(CardHas("/mnt/sd/game/made.dat"));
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

// A write the card has no room for when the program ends, however it
// ends, keeps the old file and says so as FILECLOSE does, and the end goes
// on to the launcher with code 0; a write that just fits lands. The end
// sequence leaves the channel's stream to its own close, which sees the
// failure.
TEST_F(CardWritesTest, AFullCardAtTheEndKeepsTheOldFileAndSaysSo) {
  struct End {
    const char* name;
    std::function<void(DeviceModel&)> run;
  } ends[] = {
      {"ENDPROGRAM", [](DeviceModel&) { ENDPROGRAM(); }},
      {"run-time error", [](DeviceModel&) { FILEOPEN(8, "keep.dat", 1); }},
      {"signal",
       [](DeviceModel& card) {
         FrameSinkList sinks;
         card.SetFrameSink(&sinks);
         EndSignals signals([] { ENDPROGRAM(); });
         signals.Watch(card, sinks);
         EndSignals::Install();
         raise(SIGTERM);
         const std::vector<uint16_t> frame(kDisplayWidth * kDisplayHeight);
         sinks.ShowFrame(frame.data());
       }},
  };
  const std::string failed = kNotOpened + "can't write to file: keep.dat\n";
  for (const End& end : ends) {
    for (const bool launcher : {false, true}) {
      for (const bool fits : {false, true}) {
        const std::string which =
            std::string(end.name) + (launcher ? ", launcher" : ", exit") + (fits ? ", fits" : ", full");
        WriteCardFile("/mnt/sd/game/keep.dat", "old keep\r\n");
        std::remove(Card("/device_commands.txt").c_str());
        if (launcher) {
          WriteCardFile("/usr/gp2x/gp2xmenu", "");
        } else {
          std::filesystem::remove_all(Card("/usr"));
        }
        CardWithRoom& card = UseCardWithRoom(fits ? 3 : 2);  // "a\r\n" is 3 bytes
        EXPECT_ENDS({
          if (launcher) engineSettings.leaveRoutine = ReturnToLauncher;
          if (FILEOPEN(1, "keep.dat", 0) != 1) std::_Exit(76);
          FILEWRITELINE(1, "a");
          end.run(card);
        });
        UseDevice(&Model());
        EXPECT_EQ(ReadCardFile("/mnt/sd/game/keep.dat"), fits ? "a\r\n" : "old keep\r\n") << which;
        EXPECT_EQ(ChildOutput().find(failed) != std::string::npos, !fits) << which << "\n" << ChildOutput();
        EXPECT_EQ(Entries("/mnt/sd/game"), std::vector<std::string>{"keep.dat"}) << which;
        if (launcher) {
          const std::vector<std::string> record = Record();
          EXPECT_TRUE(!record.empty() && record.back() == "exec: gp2xmenu gp2xmenu (started)") << which;
        }
      }
    }
  }
}

// A stream the C library flushed before its close (as a read on a write
// channel does) keeps that flush's failure for the close: the write fails
// as at FILECLOSE and the old file stays.
TEST_F(CardWritesTest, AFailedFlushBeforeTheCloseStillFailsTheWrite) {
  WriteCardFile("/mnt/sd/game/keep.dat", "0123456789");
  UseCardWithRoom(2);
  engineSettings.debugMode = 1;
  EXPECT_ENDS({
    if (FILEOPEN(1, "keep.dat", 0) != 1) std::_Exit(76);
    FILEWRITELINE(1, "a");
    double value = 0;
    FILEREADBYTE(1, &value);
  });
  engineSettings.debugMode = 0;
  EXPECT_NE(ChildOutput().find("-End On Line\n3\n"), std::string::npos) << ChildOutput();
  EXPECT_NE(ChildOutput().find(kNotOpened + "can't write to file: keep.dat\n"), std::string::npos)
      << ChildOutput();
  EXPECT_EQ(ReadCardFile("/mnt/sd/game/keep.dat"), "0123456789");
  EXPECT_EQ(Entries("/mnt/sd/game"), std::vector<std::string>{"keep.dat"});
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

// Every name the card takes can be written, its new file's name being kept
// within the card's 255 bytes; a longer name is refused and leaves nothing.
// Up to 235 bytes the new file's name holds the name whole (255 bytes at
// most): one left by a program that was cut off while writing goes.
TEST_F(CardWritesTest, EveryNameTheCardTakesCanBeWritten) {
  for (size_t length : {235u, 236u, 255u}) {
    const std::string name = std::string(length - 4, 'n') + ".dat";
    if (length == 235) {
      WriteCardFile("/mnt/sd/game/" + ReplacingFile::NewFileName(name.c_str(), "Left01"), "left");
    }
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

// The engine's own sibling of a file being written is not the user's file;
// the user's files that merely end as a sibling does are.
TEST_F(CardWritesTest, AFileBeingWrittenListsWithoutItsSibling) {
  for (const char* name : {"v.dat", ".quorral-new", "..quorral-new"}) {
    WriteCardFile(std::string("/mnt/sd/game/") + name, "");
  }
  ASSERT_EQ(Open(0, "w.dat", 0), 1);
  FolderListing listing;
  ListWorkingFolder("*", listing);
  std::set<std::string> files;
  for (const BasicString& name : listing.files) files.insert(name.GetText());
  EXPECT_EQ(files, (std::set<std::string>{"v.dat", ".quorral-new", "..quorral-new", "w.dat"}));
  FILECLOSE(0);
}

}  // namespace
