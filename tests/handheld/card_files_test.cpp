#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <set>

#include "core/engine_lifetime.h"
#include "core/engine_settings.h"
#include "core/file_channel.h"
#include "core/file_system_commands.h"
#include "core/ini_document.h"
#include "core/line_file_cache.h"
#include "core/pakette_archive.h"
#include "core/string_array.h"
#include "core/wildcard_match.h"
#include "handheld/system/no_case_files.h"
#include "tests/handheld/card_with_room.h"
#include "tests/support/pakette_builder.h"
#include "tests/support/pipe_partner.h"
#include "tests/support/special_entries.h"

namespace {

class CardFilesTest : public CardRoomTest {
 protected:
  void SetUp() override {
    CardRoomTest::SetUp();
    engineSettings.mediaArchive = &media_;
    engineSettings.musicArchive = &music_;
  }

  // Resolves through the media reader: the result and what was printed.
  std::string Resolve(const char* name, int32_t* found) {
    char out[1024] = {};
    StartCapture();
    *found = ResolvePaketteFile(&media_, name, out, sizeof out);
    printed = EndCapture();
    return out;
  }

  void UseArchive(const std::string& bytes) {
    WriteCardFile("/mnt/sd/game/data.pkt", bytes);
    SetPaketteNames("data.pkt", "data.pkt");
  }

  PaketteArchive media_;
  PaketteArchive music_;
  std::string printed;
};

TEST_F(CardFilesTest, TheLookUpFindsCaseTwinsAndSaysHow) {
  WriteCardFile("/mnt/sd/game/chars/1.PNG", "png");
  WriteCardFile("/mnt/sd/game/README", "text");
  WriteCardFile("/mnt/sd/Data/sky.bmp", "bmp");
  WriteCardFile("/mnt/sd/game/exact.txt", "x");
  const std::string kInternal = "internal error: relative pathname and non-matching case sensitivity\n";
  const std::string kBail = "GetNoCaseName4Input - bailing out\n";
  auto failed = [&](const std::string& name) { return "fopen(\"" + name + "\", \"rb\") failed.\n"; };
  struct Case {
    std::string name;
    int found;
    std::string result;
    std::string lines;
  } cases[] = {
      {"chars/1.png", 1, "chars/1.PNG",
       failed("chars/1.png") + kInternal + "can open(\"chars/1.PNG\") luckily\n"},
      {"Chars/1.png", 0, "",
       failed("Chars/1.png") + kInternal +
           "cannot read directory Chars - watch case sensitivity for directory names!\n" + kBail},
      {"readme", 1, "README", failed("readme") + "can open(\"README\") luckily\n"},
      {"/x", 0, "",
       failed("/x") + kInternal +
           "cannot read directory  - watch case sensitivity for directory names!\n" + kBail},
      {"../Data/Sky.BMP", 1, "../Data/sky.bmp",
       failed("../Data/Sky.BMP") + kInternal + "can open(\"../Data/sky.bmp\") luckily\n"},
      {"exact.txt", 1, "exact.txt", ""},
      {"absent.txt", 0, "", failed("absent.txt") + kBail},
      {std::string(kNoCaseResultSize, 'n'), 0, "", kBail},  // longer than the result: never copied
  };
  for (const Case& c : cases) {
    char result[kNoCaseResultSize] = {};
    StartCapture();
    EXPECT_EQ(GetNoCaseName4Input(c.name.c_str(), result), c.found) << c.name.substr(0, 20);
    EXPECT_EQ(EndCapture(), c.lines) << c.name.substr(0, 20);
    EXPECT_EQ(std::string(result), c.result) << c.name.substr(0, 20);
  }
}

TEST_F(CardFilesTest, WritingANameTruncatesItsCaseTwin) {
  WriteCardFile("/mnt/sd/game/SAVE.DAT", "old contents");
  StartCapture();
  ASSERT_EQ(FILEOPEN(0, "save.dat", 0), 1);
  FILEWRITELONG(0, 70000);
  FILECLOSE(0);
  FILECLOSE(3);  // nothing open: "sync" all the same
  EndCapture();
  EXPECT_EQ(ReadCardFile("/mnt/sd/game/SAVE.DAT"), std::string("\x70\x11\x01\x00", 4));
  EXPECT_FALSE(CardHas("/mnt/sd/game/save.dat"));
  EXPECT_EQ(Record(), (std::vector<std::string>{"system: sync", "system: sync"}));
}

// Channel, INI and line-file writes say what the look-up and the open did,
// as the copy does: how a new file came to be, and why none could.
TEST_F(CardFilesTest, WritesSayHowTheyOpenedAndWhyTheyCouldNot) {
  const std::string kLookUpMissed = "GetNoCaseName4Input - bailing out\n";
  auto failedRead = [](const std::string& name) { return "fopen(\"" + name + "\", \"rb\") failed.\n"; };
  const std::string kOpened = "ok, write mode - simply fopen now (1)\n";
  const std::string kNotOpened = "ok, write mode - simply fopen now (0)\n";
  StartCapture();
  ASSERT_EQ(FILEOPEN(1, "new.dat", 0), 1);
  FILECLOSE(1);
  EXPECT_EQ(EndCapture(), failedRead("new.dat") + kLookUpMissed + kOpened);
  StartCapture();
  FILECOPY("new.dat", "copy.dat");
  EXPECT_EQ(EndCapture(), failedRead("copy.dat") + kLookUpMissed + kOpened);

  WriteCardFile("/mnt/sd/game/kept.ini", "[a]\r\nb=c\r\n");
  WriteCardFile("/mnt/sd/game/lines.txt", "one\r\n");
  StartCapture();
  INISELECT("kept.ini");
  INIWRITE("a", "b", "changed");
  LINEFILEWRITE("lines.txt", 0, "changed");
  EndCapture();
  Model().cardLocked = true;
  StartCapture();
  EXPECT_EQ(FILEOPEN(1, "cannot.dat", 0), 0);
  EXPECT_EQ(EndCapture(), failedRead("cannot.dat") + kLookUpMissed + kNotOpened +
                              "can't write to file: cannot.dat\n");
  // Written back when another is selected: the old files stay as they were.
  StartCapture();
  INISELECT("other.ini");
  std::string printed = EndCapture();
  std::string lines = kNotOpened + "can't write to file: kept.ini\n";
  EXPECT_EQ(printed.substr(0, lines.size()), lines);
  StartCapture();
  LINEFILEREAD("other.txt", 0);
  printed = EndCapture();
  lines = kNotOpened + "can't write to file: lines.txt\n";
  EXPECT_EQ(printed.substr(0, lines.size()), lines);
  EXPECT_EQ(ReadCardFile("/mnt/sd/game/kept.ini"), "[a]\r\nb=c\r\n");
  EXPECT_EQ(ReadCardFile("/mnt/sd/game/lines.txt"), "one\r\n");
  StartCapture();
  FILECOPY("new.dat", "copy2.dat");
  EXPECT_EQ(EndCapture(), failedRead("copy2.dat") + kLookUpMissed + kNotOpened +
                              "can't write to file: copy2.dat\n");
}

// The file commands on a card whose links lead out of the root on this
// machine: every name stays on the device, and the lock holds through them.
TEST_F(CardFilesTest, CommandsStayInTheRootThroughLinks) {
  namespace fs = std::filesystem;
  WriteCardFile("/outside.txt", "beside");
  WriteCardFile("/outside.ini", "[s]\r\nk=outside\r\n");
  MakeFolder("/inner/mnt/sd/game");
  fs::create_directory_symlink(".", Card("/inner/lnk"));
  fs::create_directory_symlink(".", Card("/inner/mnt/sd/game/selfl"));
  DeviceModel inner(Card("/inner"));
  UseDevice(&inner);
  fs::current_path(Card("/inner/mnt/sd/game"));
  StartCapture();
  EXPECT_EQ(FILEOPEN(1, "/lnk/../outside.txt", 1), 0);
  EXPECT_EQ(FILEOPEN(1, "selfl/../../../../outside.txt", 1), 0);
  EXPECT_EQ(FILEEXISTS("/lnk/../outside.txt"), 0);
  INISELECT("/lnk/../outside.ini");
  EXPECT_STREQ(INIVALUE("s", "k").GetText(), "NO_DATA");
  EXPECT_STREQ(LINEFILEREAD("/lnk/../outside.txt", 0).GetText(), "NO_FILE");
  EXPECT_EQ(FILEOPEN(2, "/lnk/../made.dat", 0), 1);
  FILEWRITELINE(2, "a");
  FILECLOSE(2);
  FILECOPY("/lnk/../made.dat", "selfl/../../../../copy.dat");
  FILEDELETE("/lnk/../outside.txt");
  FILEDELETE("selfl/../../../../outside.ini");
  EXPECT_EQ(CHANGEDIR("/lnk/.."), 1);
  EXPECT_STREQ(WORKINGDIR().GetText(), "/");
  inner.cardLocked = true;
  EXPECT_EQ(FILEOPEN(3, "/lnk/mnt/sd/game/vialink.dat", 0), 0);
  EndCapture();
  EXPECT_EQ(ReadCardFile("/inner/made.dat"), "a\r\n");
  EXPECT_EQ(ReadCardFile("/inner/copy.dat"), "a\r\n");
  EXPECT_FALSE(CardHas("/made.dat"));
  EXPECT_FALSE(CardHas("/copy.dat"));
  EXPECT_FALSE(CardHas("/inner/mnt/sd/game/vialink.dat"));
  EXPECT_EQ(ReadCardFile("/outside.txt"), "beside");
  EXPECT_TRUE(CardHas("/outside.ini"));
  UseDevice(&Model());
}

TEST_F(CardFilesTest, ChannelsWriteUnsignedIntegers) {
  StartCapture();
  ASSERT_EQ(FILEOPEN(1, "out.bin", 0), 1);
  FILEWRITEBYTE(1, 300);
  FILEWRITEBYTE(1, -1);
  FILEWRITEBYTE(1, 1e20);
  FILEWRITEBYTE(1, std::numeric_limits<double>::quiet_NaN());
  FILEWRITEWORD(1, 70000);
  FILEWRITELONG(1, -2);
  FILEWRITETEXT(1, "");
  FILEWRITEDOUBLE(1, -1.5);
  FILECLOSE(1);
  EndCapture();
  const std::string expected("\x2C\x00\xFF\x00\x70\x11\x00\x00\x00\x00"
                             "\x00\x00\x00\x00\x00\x00\xF8\xBF", 18);
  EXPECT_EQ(ReadCardFile("/mnt/sd/game/out.bin"), expected);
}

TEST_F(CardFilesTest, ChannelLinesEndAtLineFeeds) {
  const std::string longLine(1500, 'x');
  WriteCardFile("/mnt/sd/game/a.txt", "A\r\nB");
  WriteCardFile("/mnt/sd/game/long.txt", longLine + "\n" + std::string(64, 'e'));
  ASSERT_EQ(FILEOPEN(2, "a.txt", 1), 1);
  BasicString line;
  FILEREADLINE(2, line);
  EXPECT_STREQ(line.GetText(), "A");
  FILEREADLINE(2, line);
  EXPECT_STREQ(line.GetText(), "B");
  EXPECT_EQ(fileChannels[2].position, 5u);
  EXPECT_EQ(FILEATEND(2), 1);
  engineSettings.debugMode = 1;
  EXPECT_ENDS(FILEREADLINE(2, line));
  EXPECT_EQ(ChildOutput(), "-End On Line\n3\n-1\n0\n0\n");

  ASSERT_EQ(FILEOPEN(3, "long.txt", 1), 1);
  FILEREADLINE(3, line);
  EXPECT_EQ(std::string(line.GetText()), longLine.substr(0, 1024));
  FILEREADLINE(3, line);
  EXPECT_EQ(std::string(line.GetText()), longLine.substr(1024));
  // A last line of one whole 64-byte piece is read; the read past it ends.
  FILEREADLINE(3, line);
  EXPECT_EQ(std::string(line.GetText()), std::string(64, 'e'));
  EXPECT_ENDS(FILEREADLINE(3, line));
  EXPECT_EQ(ChildOutput().substr(0, 15), "-End On Line\n3\n");
}

TEST_F(CardFilesTest, ArchiveMembersGoToTheCard) {
  // A member at offset 300 whose stored bytes number 1000: letters S and Y.
  std::string stored;
  for (int32_t n = 900; stored.size() != 1000 && n < 1000; ++n) {
    std::string content(static_cast<size_t>(n), '\0');
    for (int32_t i = 0; i < n; ++i) content[static_cast<size_t>(i)] = static_cast<char>((i * 2654435761u) >> 24);
    PaketteCodec codec;
    codec.Encode(reinterpret_cast<const uint8_t*>(content.data()), n);
    stored.assign(reinterpret_cast<const char*>(codec.output), static_cast<size_t>(codec.outputLength));
  }
  ASSERT_EQ(stored.size(), 1000u);
  UseArchive(PaketteBuilder().AddStored("title.PNG", stored).AddFile("b.txt", "bee").Build(std::string(300, 'p')));
  int32_t found = 0;
  EXPECT_EQ(Resolve("gfx/Title.png", &found), "/mnt/sd/pktSYtitle.PNG");
  EXPECT_EQ(found, 1);
  EXPECT_TRUE(CardHas("/mnt/sd/pktSYtitle.PNG"));
  // The next resolution deletes it, found on disk or not.
  WriteCardFile("/mnt/sd/game/disk.txt", "on disk");
  EXPECT_EQ(Resolve("disk.txt", &found), "disk.txt");
  EXPECT_FALSE(CardHas("/mnt/sd/pktSYtitle.PNG"));
  EXPECT_EQ(printed, "");

  EXPECT_EQ(Resolve("missing.png", &found), "");
  EXPECT_EQ(found, 0);
  EXPECT_NE(printed.find("can't open(3): missing.png\n"), std::string::npos);
}

// Members whose names take the format's 255 bytes are served from the
// card under shorter names of their own, their extensions kept.
TEST_F(CardFilesTest, MembersWithNamesOfTheFormatsLongestAreServed) {
  const std::string x255 = std::string(250, 'b') + "x.png";
  const std::string y255 = std::string(250, 'b') + "y.png";
  UseArchive(PaketteBuilder().AddFile(x255, "ex").AddFile(y255, "why").Build());
  int32_t found = 0;
  const std::string x = Resolve(x255.c_str(), &found);
  ASSERT_EQ(found, 1);
  EXPECT_EQ(ReadCardFile(x), "ex");
  const std::string y = Resolve(y255.c_str(), &found);
  ASSERT_EQ(found, 1);
  EXPECT_EQ(ReadCardFile(y), "why");
  EXPECT_NE(x, y);
  EXPECT_EQ(y.rfind("/mnt/sd/pkt", 0), 0u);
  EXPECT_LE(y.size() - std::strlen("/mnt/sd/"), 255u);
  EXPECT_EQ(y.substr(y.size() - 4), ".png");
}

TEST_F(CardFilesTest, DirectoriesCountFromTheEndWhenNegative) {
  UseArchive(PaketteBuilder(true).AddFile("a.txt", "first").AddFile("b.txt", "second").Build("junk"));
  int32_t found = 0;
  const std::string path = Resolve("b.txt", &found);
  ASSERT_EQ(found, 1);
  EXPECT_EQ(ReadCardFile(path), "second");
}

TEST_F(CardFilesTest, ReadersThatCannotServeSaySo) {
  int32_t found = 0;
  SetPaketteNames("", "");
  Resolve("x.png", &found);
  EXPECT_NE(printed.find("can't open(2): x.png\n"), std::string::npos);
  Resolve("x.png", &found);
  EXPECT_NE(printed.find("can't open(0): x.png\n"), std::string::npos);

  SetPaketteNames("nothing.pkt", "nothing.pkt");
  Resolve("x.png", &found);
  EXPECT_NE(printed.find("can't open(1): x.png\n"), std::string::npos);

  UseArchive(std::string("not an archive at all"));
  Resolve("x.png", &found);
  EXPECT_EQ(printed.find("can't open("), std::string::npos);  // disabled without a word
  EXPECT_EQ(media_.enabled, 0);
  Resolve("x.png", &found);
  EXPECT_NE(printed.find("can't open(0): x.png\n"), std::string::npos);
}

TEST_F(CardFilesTest, LyingDirectoriesFindNothing) {
  struct Case {
    const char* what;
    std::string archive;
  } cases[] = {
      {"data past the end", PaketteBuilder().AddEntry("m.png", 999999, 100).Build()},
      {"negative size", PaketteBuilder().AddEntry("m.png", 0, -5).Build()},
      {"data before the start", PaketteBuilder(true).AddEntry("m.png", -999999, 8).Build()},
  };
  for (const Case& c : cases) {
    UseArchive(c.archive);
    int32_t found = 1;
    EXPECT_EQ(Resolve("m.png", &found), "") << c.what;
    EXPECT_EQ(found, 0) << c.what;
    EXPECT_NE(printed.find("can't open(3): m.png\n"), std::string::npos) << c.what;
    EXPECT_EQ(media_.enabled, 1) << c.what;
  }
  // A directory offset past the file.
  std::string archive = PaketteBuilder().AddFile("m.png", "x").Build();
  archive.replace(archive.size() - 4, 4, std::string("\xFF\xFF\xFF\x0F", 4));
  UseArchive(archive);
  int32_t found = 1;
  Resolve("m.png", &found);
  EXPECT_EQ(found, 0);
}

TEST_F(CardFilesTest, AMemberThatDoesNotDecodeServesWhatItGave) {
  std::string stored;
  PaketteBuilder::AppendInt32(stored, 100);
  stored += std::string("\x11\x00\x00", 3);  // an LZO stream that ends at once
  UseArchive(PaketteBuilder().AddStored("bad.bin", stored).Build());
  int32_t found = 0;
  const std::string path = Resolve("bad.bin", &found);
  EXPECT_EQ(found, 1);
  EXPECT_TRUE(CardHas(path));
}

TEST_F(CardFilesTest, AMemberThatCannotBeWrittenIsNotFound) {
  UseArchive(PaketteBuilder().AddFile("m.png", "x").Build());
  int32_t found = 1;
  const std::string path = Resolve("m.png", &found);
  ASSERT_EQ(found, 1);
  Resolve("other", &found);  // deletes the first member's file
  MakeFolder(path + "/in-the-way");
  EXPECT_EQ(Resolve("m.png", &found), "");
  EXPECT_EQ(found, 0);
  EXPECT_NE(printed.find("can't write to file: " + path), std::string::npos);
}

// A member the card has no room for is not found, and the write says so:
// no empty or short file stands for it, and the loaders find the medium
// missing. A member that just fits is extracted whole.
TEST_F(CardFilesTest, AMemberTheCardHasNoRoomForIsNotFound) {
  const std::string member = "[video]\r\nwidth=640\r\nbpp=16\r\n";
  UseArchive(PaketteBuilder().AddFile("conf.ini", member).Build());
  CardWithRoom& card = UseCardWithRoom(member.size() - 1);
  int32_t found = 1;
  EXPECT_EQ(Resolve("conf.ini", &found), "");
  EXPECT_EQ(found, 0);
  const std::string refused = "ok, write mode - simply fopen now (0)\ncan't write to file: /mnt/sd/pkt";
  EXPECT_NE(printed.find(refused), std::string::npos) << printed;
  auto extracted = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Card("/mnt/sd"))) {
      if (entry.path().filename().string().rfind("pkt", 0) == 0) names.push_back(entry.path());
    }
    return names;
  };
  EXPECT_EQ(extracted(), std::vector<std::string>{});

  engineSettings.errorCode = 0;
  StartCapture();
  const std::string line = LINEFILEREAD("conf.ini", 1).GetText();
  INISELECT("conf.ini");
  const std::string value = INIVALUE("video", "width").GetText();
  printed = EndCapture();
  EXPECT_EQ(line, "NO_FILE");
  EXPECT_EQ(engineSettings.errorCode, 3);
  EXPECT_EQ(value, "NO_DATA");
  EXPECT_NE(printed.find(refused), std::string::npos) << printed;
  EXPECT_NE(printed.find(refused, printed.find(refused) + 1), std::string::npos) << printed;
  EXPECT_EQ(extracted(), std::vector<std::string>{});

  card.room = member.size();
  const std::string path = Resolve("conf.ini", &found);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(ReadCardFile(path), member);
}

TEST_F(CardFilesTest, IniValuesKeepHighBytesAndAreWrittenBackOnSelection) {
  WriteCardFile("/mnt/sd/game/a.ini", "[s]\r\nname=caf\xE9\r\nkey=value\t\r\n");
  WriteCardFile("/mnt/sd/game/b.ini", "[t]\r\nk=v\r\n");
  StartCapture();
  INISELECT("a.ini");
  EXPECT_STREQ(INIVALUE("s", "name").GetText(), "caf\xE9");
  EXPECT_STREQ(INIVALUE("s", "key").GetText(), "value");
  INIWRITE("s", "new", "1");
  INISELECT("b.ini");
  EndCapture();
  EXPECT_EQ(ReadCardFile("/mnt/sd/game/a.ini"), "[s]\r\nname=caf\xE9\r\nkey=value\r\nnew=1\r\n");
  EXPECT_EQ(Record(), std::vector<std::string>{"system: sync"});
  EXPECT_EQ(currentIni.dirty, 0);
  StartCapture();
  INISELECT("a.ini");  // nothing changed: no write, no "sync"
  EndCapture();
  EXPECT_EQ(Record().size(), 1u);
}

// The INI document and the line file are written back to the files they
// were read from, whatever folder is current at the switch or the end.
TEST_F(CardFilesTest, DocumentsAreWrittenBackWhereTheyWereReadAfterAChangeOfFolder) {
  MakeFolder("/mnt/sd/game/data");
  for (const bool atTheEnd : {false, true}) {
    WriteCardFile("/mnt/sd/game/Config.INI", "[video]\r\nwidth=320\r\n");
    WriteCardFile("/mnt/sd/game/scores.txt", "100\r\n200\r\n");
    std::filesystem::current_path(Card("/mnt/sd/game"));
    StartCapture();
    INISELECT("Config.INI");
    EXPECT_STREQ(LINEFILEREAD("scores.txt", 1).GetText(), "200");
    LINEFILEWRITE("scores.txt", 1, "250");
    const double changed = CHANGEDIR("data");
    INIWRITE("video", "width", "640");
    EndCapture();
    if (atTheEnd) {
      EXPECT_ENDS(EndProgram());
    } else {
      StartCapture();
      INISELECT("other.ini");
      LINEFILEREAD("other.txt", 0);
      EndCapture();
    }
    ASSERT_EQ(changed, 1);
    EXPECT_EQ(ReadCardFile("/mnt/sd/game/Config.INI"), "[video]\r\nwidth=640\r\n") << atTheEnd;
    EXPECT_EQ(ReadCardFile("/mnt/sd/game/scores.txt"), "100\r\n250\r\n") << atTheEnd;
    EXPECT_TRUE(std::filesystem::is_empty(Card("/mnt/sd/game/data"))) << atTheEnd;
    EngineUnitInit::SetUp();
  }
}

// A line file is the file of its folder and name: the name read from
// another folder reads that folder's file (found without regard to case),
// and each is written back to its own folder.
TEST_F(CardFilesTest, OneLineFileNameInTwoFoldersIsTwoFiles) {
  WriteCardFile("/mnt/sd/game/Lines.TXT", "one\r\ntwo\r\n");
  WriteCardFile("/mnt/sd/game/data/lines.txt", "data one\r\ndata two\r\n");
  StartCapture();
  LINEFILEWRITE("Lines.TXT", 0, "game changed");
  const double changed = CHANGEDIR("data");
  const std::string dataLine = LINEFILEREAD("Lines.TXT", 0).GetText();
  LINEFILEWRITE("Lines.TXT", 1, "data changed");
  const std::string gameWritten = ReadCardFile("/mnt/sd/game/Lines.TXT");
  CHANGEDIR("..");
  const std::string gameLine = LINEFILEREAD("Lines.TXT", 0).GetText();
  EndCapture();
  ASSERT_EQ(changed, 1);
  EXPECT_EQ(dataLine, "data one");
  EXPECT_EQ(gameWritten, "game changed\r\ntwo\r\n");
  EXPECT_EQ(gameLine, "game changed");
  EXPECT_EQ(ReadCardFile("/mnt/sd/game/data/lines.txt"), "data one\r\ndata changed\r\n");
  EXPECT_EQ(ReadCardFile("/mnt/sd/game/Lines.TXT"), "game changed\r\ntwo\r\n");
}

// A document that began with no file makes it at its first save; from then
// on the file is the document's own, and every later save keeps the
// changes made since.
TEST_F(CardFilesTest, ANewDocumentSavedTwiceKeepsTheSecondChange) {
  StartCapture();
  INISELECT("new.ini");
  INIWRITE("a", "k", "first");
  currentIni.Save();
  const std::string first = ReadCardFile("/mnt/sd/game/new.ini");
  INIWRITE("a", "k", "second");
  currentIni.Save();
  EndCapture();
  EXPECT_EQ(first, "[a]\r\nk=first\r\n");
  EXPECT_EQ(ReadCardFile("/mnt/sd/game/new.ini"), "[a]\r\nk=second\r\n");
}

TEST_F(CardFilesTest, AnIniOnlyInTheArchiveIsSavedToItsTemporaryFile) {
  UseArchive(PaketteBuilder().AddFile("conf.ini", "[a]\r\nb=c\r\n").Build());
  StartCapture();
  INISELECT("conf.ini");
  const std::string temporary = currentIni.name.GetText();
  INIWRITE("a", "d", "e");
  currentIni.Save();
  EndCapture();
  EXPECT_EQ(temporary.substr(0, 11), "/mnt/sd/pkt");
  EXPECT_EQ(ReadCardFile(temporary), "[a]\r\nb=c\r\nd=e\r\n");
}

// A name longer than the cache's name field holds is refused, and never
// written back: its file stays.
TEST_F(CardFilesTest, LineFilesRefuseANameBeyondTheirField) {
  std::string name = "lines";
  while (name.size() < 1030) name += "/nested";
  name += "/file.txt";
  WriteCardFile("/mnt/sd/game/" + name, "one\r\n");
  StartCapture();
  EXPECT_STREQ(LINEFILEREAD(name.c_str(), 0).GetText(), "NO_FILE");
  LINEFILEWRITE(name.c_str(), 0, "changed");
  WriteCardFile("/mnt/sd/game/short.txt", "one\r\ntwo\r\n");
  EXPECT_STREQ(LINEFILEREAD("short.txt", 1).GetText(), "two");
  EndCapture();
  EXPECT_EQ(ReadCardFile("/mnt/sd/game/" + name), "one\r\n");
}

TEST_F(CardFilesTest, ListsFoldersFirstThenMatchingFiles) {
  MakeFolder("/mnt/sd/list/a");
  MakeFolder("/mnt/sd/list/b");
  for (const char* file : {"x.png", "y.txt", "Z.PNG"}) WriteCardFile(std::string("/mnt/sd/list/") + file, "");
  StartCapture();
  EXPECT_EQ(CHANGEDIR("/mnt/sd/list"), 1);
  EXPECT_EQ(CHANGEDIR("/mnt/sd/LIST"), 0);
  EXPECT_EQ(EndCapture(), "chdir(\"/mnt/sd/list\") = 1\nchdir(\"/mnt/sd/LIST\") = 0\n");
  EXPECT_STREQ(WORKINGDIR().GetText(), "/mnt/sd/list/");
  StringArray list;
  EXPECT_EQ(DIRLIST("*.png", list), 2 + 65536.0 * 4);
  std::set<std::string> folders, files;
  for (int32_t i = 0; i < 4; ++i) folders.insert(list.At(i).GetText());
  for (int32_t i = 4; i < 6; ++i) files.insert(list.At(i).GetText());
  EXPECT_EQ(folders, (std::set<std::string>{".", "..", "a", "b"}));
  EXPECT_EQ(files, (std::set<std::string>{"x.png", "Z.PNG"}));
  EXPECT_EQ(DIRLIST("", list), 65536.0 * 4);

  EXPECT_EQ(WildcardMatch("?txt", "atxt"), 1);
  EXPECT_EQ(WildcardMatch("?txt", ".txt"), 0);
  EXPECT_EQ(WildcardMatch("a*b*c", "axxbyyc"), 1);
  EXPECT_EQ(WildcardMatch("a*b*c", "abc"), 1);
  EXPECT_EQ(WildcardMatch("a*b*c", "acb"), 0);
}

TEST_F(CardFilesTest, AWorkingFolderTooLongToTellIsTheRoot) {
  std::string deep = "/mnt/sd";
  while (deep.size() < 300) deep += "/deeper-folder";
  MakeFolder(deep);
  StartCapture();
  ASSERT_EQ(CHANGEDIR(deep.c_str()), 1);
  EndCapture();
  EXPECT_STREQ(WORKINGDIR().GetText(), "/");
}

TEST_F(CardFilesTest, CopiesAndSizesGoThroughTheLookUp) {
  WriteCardFile("/mnt/sd/game/BIG.BIN", std::string(10000, 'b'));
  StartCapture();
  EXPECT_EQ(FILESIZE("big.bin"), 10000);
  EXPECT_EQ(FILEEXISTS("big.bin"), 1);
  FILECOPY("big.bin", "copy.bin");
  FILEDELETE("BIG.bin");  // the exact name only
  EndCapture();
  EXPECT_EQ(ReadCardFile("/mnt/sd/game/copy.bin"), std::string(10000, 'b'));
  EXPECT_TRUE(CardHas("/mnt/sd/game/BIG.BIN"));
}

// A copy whose target is its source by another name (its case twin, the
// name itself, a hard link, a link to its folder) leaves the file as it
// was and copies nothing, as the desktop, where the source held while it
// is read refuses its own deletion and opening; the target is said to be
// unwritable. A link named last is deleted itself and gets the copy.
TEST_F(CardFilesTest, ACopyOntoItsOwnSourceLeavesItAsItWas) {
  namespace fs = std::filesystem;
  WriteCardFile("/mnt/sd/game/SAVE.DAT", "0123456789");
  fs::create_hard_link(Card("/mnt/sd/game/SAVE.DAT"), Card("/mnt/sd/game/hard.dat"));
  fs::create_directory_symlink(".", Card("/mnt/sd/game/here"));
  for (const char* target : {"save.dat", "SAVE.DAT", "hard.dat", "HARD.DAT", "here/SAVE.DAT",
                             "here/save.dat"}) {
    StartCapture();
    FILECOPY("SAVE.DAT", target);
    const std::string lines = EndCapture();
    EXPECT_EQ(ReadCardFile("/mnt/sd/game/SAVE.DAT"), "0123456789") << target;
    EXPECT_EQ(fs::hard_link_count(Card("/mnt/sd/game/SAVE.DAT")), 2u) << target;
    EXPECT_EQ(lines, std::string("ok, write mode - simply fopen now (0)\ncan't write to file: ") +
                         target + "\n")
        << target;
  }
  fs::create_symlink("SAVE.DAT", Card("/mnt/sd/game/soft.dat"));
  StartCapture();
  FILECOPY("SAVE.DAT", "soft.dat");
  EXPECT_EQ(EndCapture(), "ok, write mode - simply fopen now (0)\ncan't write to file: soft.dat\n");
  EXPECT_EQ(ReadCardFile("/mnt/sd/game/SAVE.DAT"), "0123456789");
  EXPECT_TRUE(fs::is_symlink(Card("/mnt/sd/game/soft.dat")));
}

// A copy onto anything but a regular file or a new name (a named pipe, a
// socket, a device node, an empty folder, which the device's remove()
// would take) is refused as every other write refuses it: the entry stays
// what it was, nothing waits on it, and the target is said to be
// unwritable.
TEST_F(CardFilesTest, ACopyOntoWhatIsNoFileIsRefused) {
  WriteCardFile("/mnt/sd/game/source.bin", "copied");
  for (const SpecialEntry& entry : SpecialEntries()) {
    const std::string target = Card("/mnt/sd/game/target");
    if (!entry.make(target)) continue;  // a device node needs the right to make one
    StartCapture();
    EXPECT_FALSE(CallWaitedOnPipe(target, [] { FILECOPY("source.bin", "target"); }))
        << entry.what;
    const std::string lines = EndCapture();
    EXPECT_EQ(EntryType(target), entry.type) << entry.what;
    EXPECT_NE(lines.find("ok, write mode - simply fopen now (0)\ncan't write to file: target\n"),
              std::string::npos)
        << entry.what << "\n" << lines;
    std::filesystem::remove(target);
  }
}

// A name that asks for a folder ('/' or "/." at its end) deletes no link
// and no file, as on the device and the desktop; an empty folder so named
// goes, as FILEDELETE takes empty folders.
TEST_F(CardFilesTest, ANameThatAsksForAFolderDeletesNoLinkOrFile) {
  namespace fs = std::filesystem;
  MakeFolder("/mnt/sd/game/sub");
  MakeFolder("/mnt/sd/game/empty");
  WriteCardFile("/mnt/sd/game/f.dat", "f");
  fs::create_directory_symlink("sub", Card("/mnt/sd/game/mid"));
  fs::create_directory_symlink(".", Card("/mnt/sd/game/selfl"));
  fs::create_symlink("f.dat", Card("/mnt/sd/game/lf"));
  for (const char* name : {"mid/", "mid/.", "mid//", "selfl/.", "selfl/", "lf/", "f.dat/", "f.dat/."}) {
    FILEDELETE(name);
    EXPECT_TRUE(fs::is_symlink(Card("/mnt/sd/game/mid"))) << name;
    EXPECT_TRUE(fs::is_symlink(Card("/mnt/sd/game/selfl"))) << name;
    EXPECT_TRUE(fs::is_symlink(Card("/mnt/sd/game/lf"))) << name;
    EXPECT_TRUE(CardHas("/mnt/sd/game/sub")) << name;
    EXPECT_EQ(ReadCardFile("/mnt/sd/game/f.dat"), "f") << name;
  }
  FILEDELETE("empty/");
  EXPECT_FALSE(CardHas("/mnt/sd/game/empty"));
}

// An empty folder named by "." last is kept, as the device's
// remove(".") and the desktop keep it: the current folder stays.
TEST_F(CardFilesTest, AnEmptyFolderNamedByADotIsKept) {
  MakeFolder("/mnt/sd/game/empty/inner");
  StartCapture();
  ASSERT_EQ(CHANGEDIR("empty/inner"), 1);
  EndCapture();
  for (const char* name : {".", "./", "../inner/."}) {
    FILEDELETE(name);
    EXPECT_STREQ(WORKINGDIR().GetText(), "/mnt/sd/game/empty/inner/") << name;
    EXPECT_TRUE(CardHas("/mnt/sd/game/empty/inner")) << name;
  }
  FILEDELETE("../inner");
  EXPECT_FALSE(CardHas("/mnt/sd/game/empty/inner"));
}

}  // namespace
