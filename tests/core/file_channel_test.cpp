#include "core/file_channel.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/engine_lifetime.h"
#include "core/file_system_commands.h"
#include "core/replacing_file.h"
#include "tests/support/new_files.h"
#include "tests/support/scratch_folder.h"
#include "tests/core/deep_folder.h"

namespace {

using FileChannelTest = ScratchFolder;

TEST_F(FileChannelTest, WritesTheRawByteLayouts) {
  ASSERT_EQ(FILEOPEN(0, "out.bin", 0), 1);
  FILEWRITEBYTE(0, 300);     // 300 mod 256
  FILEWRITEBYTE(0, -1);
  FILEWRITEBYTE(0, 40000);   // outside 16 bits: 0
  FILEWRITEBYTE(0, 7.9);
  FILEWRITEWORD(0, 70000);   // low 16 bits of 0x11170
  FILEWRITELONG(0, -2);
  FILEWRITEDOUBLE(0, 1.5);
  FILEWRITETEXT(0, "ab");
  FILEWRITETEXT(0, "");
  FILEWRITELINE(0, "line");
  FILEWRITELINE(0, 0.5);
  FILECLOSE(0);
  const std::string expected = std::string("\x2C\xFF\x00\x07", 4) + "\x70\x11" +
                               "\xFE\xFF\xFF\xFF" + std::string("\0\0\0\0\0\0\xF8\x3F", 8) +
                               "ab" + "line\r\n" + "0.5\r\n";
  EXPECT_EQ(ReadFile("out.bin"), expected);
}

TEST_F(FileChannelTest, ReadsValuesBackAndTracksTheEnd) {
  WriteFile("in.bin", std::string("\xFE\xFF\xFF\xFF\x34\x12\xAB", 7) +
                          std::string("\0\0\0\0\0\0\xF8\xBF", 8) + std::string("text\0rest", 9));
  ASSERT_EQ(FILEOPEN(7.5, "IN.BIN", 1), 1);  // channel 7; name case as on the desktop
  double value = 0;
  FILEREADLONG(7, &value);
  EXPECT_EQ(value, 4294967294.0);
  EXPECT_EQ(FILEATEND(7), 0);
  FILEREADWORD(7, &value);
  EXPECT_EQ(value, 0x1234);
  FILEREADBYTE(7, &value);
  EXPECT_EQ(value, 0xAB);
  FILEREADDOUBLE(7, &value);
  EXPECT_EQ(value, -1.5);
  BasicString text;
  FILEREADTEXT(7, text, 9);
  EXPECT_STREQ(text.GetText(), "text");  // ends at the NUL
  EXPECT_EQ(FILEATEND(7), 1);
  FILECLOSE(7);
  EXPECT_EQ(FILEATEND(7), 1);
}

TEST_F(FileChannelTest, ReadsLinesByTheChannelRules) {
  const std::string longLine(1500, 'x');
  const std::string split = std::string(63, 'c') + "\r\n";  // CR ends chunk one, LF starts two
  const std::string exact(64, 'e');                          // last line of one whole chunk
  WriteFile("lines.txt", "ab\r\n" + longLine + "\n" + split + "12.5 apples\n" + "\r\n" + exact);
  ASSERT_EQ(FILEOPEN(1, "lines.txt", 1), 1);
  BasicString line;
  FILEREADLINE(1, line);
  EXPECT_STREQ(line.GetText(), "ab");
  FILEREADLINE(1, line);
  EXPECT_EQ(std::string(line.GetText()), longLine.substr(0, 1024));
  FILEREADLINE(1, line);
  EXPECT_EQ(std::string(line.GetText()), longLine.substr(1024));
  FILEREADLINE(1, line);
  EXPECT_EQ(std::string(line.GetText()), std::string(63, 'c'));
  double number = 0;
  FILEREADLINE(1, &number);
  EXPECT_EQ(number, 12.5);
  FILEREADLINE(1, line);
  EXPECT_STREQ(line.GetText(), "");
  EXPECT_EQ(FILEATEND(1), 0);
  FILEREADLINE(1, line);
  EXPECT_EQ(std::string(line.GetText()), exact);
  EXPECT_EQ(FILEATEND(1), 1);
}

TEST_F(FileChannelTest, LastLineWithoutLineFeedCountsOnePastTheEnd) {
  WriteFile("abc.txt", "ab\r\nc");
  ASSERT_EQ(FILEOPEN(2, "abc.txt", 1), 1);
  BasicString line;
  FILEREADLINE(2, line);
  EXPECT_STREQ(line.GetText(), "ab");
  EXPECT_EQ(fileChannels[2].position, 4u);
  FILEREADLINE(2, line);
  EXPECT_STREQ(line.GetText(), "c");
  EXPECT_EQ(fileChannels[2].position, 6u);
  EXPECT_EQ(fileChannels[2].size, 5u);
  EXPECT_EQ(FILEATEND(2), 1);
  EXPECT_PROGRAM_ENDS_WITH(FILEREADLINE(2, line), "3");
}

TEST_F(FileChannelTest, OpeningAndReplacingFiles) {
  EXPECT_EQ(FILEOPEN(0, "missing.bin", 1), 0);
  EXPECT_EQ(fileChannels[0].handle, nullptr);

  WriteFile("data.bin", "old");
  ASSERT_EQ(FILEOPEN(0, "data.bin", 0), 1);
  EXPECT_EQ(ReadFile("data.bin"), "old");  // replaced only once complete
  FILECLOSE(0);
  EXPECT_EQ(ReadFile("data.bin"), "");

  // A new file that cannot be made leaves the old one.
  WriteFile("data.bin", "keep me");
  {
    const NoNewFiles none;
    EXPECT_EQ(FILEOPEN(0, "data.bin", 0), 0);
  }
  EXPECT_EQ(ReadFile("data.bin"), "keep me");

  // Reopening a channel closes (and so completes) what it had open.
  ASSERT_EQ(FILEOPEN(3, "first.txt", 0), 1);
  FILEWRITELINE(3, "one");
  ASSERT_EQ(FILEOPEN(3, "first.txt", 1), 1);
  BasicString line;
  FILEREADLINE(3, line);
  EXPECT_STREQ(line.GetText(), "one");
}

TEST_F(FileChannelTest, WriteThatFailsKeepsTheOldFile) {
  WriteFile("data.bin", "old contents");
  EXPECT_EXIT(
      {
        AllowProgramEnd();
        // Files may grow to 16 bytes: the second write comes up short, and
        // the program ends (and closes its channels) with error 3.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = 16;
        setrlimit(RLIMIT_FSIZE, &limit);
        FILEOPEN(0, "data.bin", 0);
        FILEWRITETEXT(0, "0123456789");
        FILEWRITETEXT(0, "0123456789");
        std::exit(77);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadFile("data.bin"), "old contents");
  EXPECT_EQ(NewFilesBeside("data.bin"), std::vector<std::string>{});
}

// The names in a folder, sorted.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A new file whose write fails after the current folder changed leaves
// nothing where it was opened: neither its sibling nor the empty file held.
TEST_F(FileChannelTest, AFailedWriteLeavesNothingWhereItWasOpened) {
  std::filesystem::create_directory("data");
  EXPECT_EXIT(
      {
        AllowProgramEnd();
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = 16;
        setrlimit(RLIMIT_FSIZE, &limit);
        FILEOPEN(0, "fresh.bin", 0);
        CHANGEDIR("data");
        FILEWRITETEXT(0, "01234567890123456789");
        std::exit(77);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Entries(WorkFolder()), std::vector<std::string>{"data"});
  EXPECT_EQ(Entries(WorkFolder() + "data"), std::vector<std::string>{});
}

// A write that cannot be had cleans up only what it made: a link it went
// through stays a link.
TEST_F(FileChannelTest, AFailedWriteRemovesNothingItDidNotMake) {
  std::filesystem::create_symlink("made.bin", "save.lnk");
  const NoNewFiles none;
  EXPECT_EQ(FILEOPEN(2, "save.lnk", 0), 0);
  EXPECT_TRUE(std::filesystem::is_symlink("save.lnk"));
}

TEST_F(FileChannelTest, AFileBeingWrittenIsHeldAndItsSiblingIsTheEnginesOwn) {
  WriteFile("data.bin", "old");
  WriteFile("data.bin.qnew", "a user's file");      // a name users take
  const std::string left = ReplacingFile::NewFileName("data.bin", "Crash1");
  WriteFile(left, "left by a crash");
  ASSERT_EQ(FILEOPEN(0, "data.bin", 0), 1);
  // Held while written: another channel finds it absent.
  EXPECT_EQ(FILEOPEN(1, "data.bin", 1), 0);
  FILEWRITETEXT(0, "new");
  FILECLOSE(0);
  EXPECT_EQ(ReadFile("data.bin"), "new");
  EXPECT_EQ(ReadFile("data.bin.qnew"), "a user's file");
  EXPECT_EQ(NewFilesBeside("data.bin"), std::vector<std::string>{});
  EXPECT_EQ(FILEOPEN(1, "data.bin", 1), 1);

  // A new file that cannot be written leaves no empty file behind.
  const NoNewFiles none;
  EXPECT_EQ(FILEOPEN(2, "fresh.bin", 0), 0);
  EXPECT_FALSE(Exists("fresh.bin"));
}

// Each write's new file is named anew, its characters drawn from the
// system's random bytes: no name can be told before the write.
std::vector<std::string> newFilesMade;
TEST_F(FileChannelTest, EachWritesNewFileIsNamedAnew) {
  newFilesMade.clear();
  ReplacingFile::WatchSteps([](ReplacingFile::Step step, const char*, const char* newFile) {
    if (step == ReplacingFile::Step::kMade) newFilesMade.push_back(newFile);
  });
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(FILEOPEN(0, "data.bin", 0), 1);
    FILECLOSE(0);
  }
  ReplacingFile::WatchSteps(nullptr);
  ASSERT_EQ(newFilesMade.size(), 20u);
  for (const std::string& name : newFilesMade) {
    EXPECT_TRUE(ReplacingFile::IsNewFileOf(name.c_str(), "data.bin")) << name;
  }
  std::sort(newFilesMade.begin(), newFilesMade.end());
  EXPECT_EQ(std::unique(newFilesMade.begin(), newFilesMade.end()), newFilesMade.end());
}

// The data lands where the channel was opened, whatever folder is current
// when it is closed or the program ends.
TEST_F(FileChannelTest, WritesLandInTheFolderTheChannelWasOpenedIn) {
  std::filesystem::create_directory("data");
  WriteFile("SAVE.DAT", "old contents");
  ASSERT_EQ(FILEOPEN(2, "moved.dat", 0), 1);
  ASSERT_EQ(FILEOPEN(3, "save.dat", 0), 1);  // its case twin
  FILEWRITELINE(2, "a");
  FILEWRITELINE(3, "b");
  ASSERT_EQ(CHANGEDIR("data"), 1);
  FILECLOSE(2);
  FILECLOSE(3);
  EXPECT_EQ(ReadFile(WorkFolder() + "moved.dat"), "a\r\n");
  EXPECT_EQ(ReadFile(WorkFolder() + "SAVE.DAT"), "b\r\n");
  EXPECT_EQ(Entries(WorkFolder()), (std::vector<std::string>{"SAVE.DAT", "data", "moved.dat"}));
  EXPECT_EQ(Entries(WorkFolder() + "data"), std::vector<std::string>{});

  std::filesystem::current_path(WorkFolder());
  EXPECT_PROGRAM_ENDS_WITH(
      {
        FILEOPEN(2, "ended.dat", 0);
        FILEWRITELINE(2, "c");
        CHANGEDIR("data");
        ENDPROGRAM();
      },
      "0");
  EXPECT_EQ(ReadFile(WorkFolder() + "ended.dat"), "c\r\n");
  EXPECT_EQ(Entries(WorkFolder() + "data"), std::vector<std::string>{});
}

// A name given whole lands where it names, whatever folder is current
// when its channel closes.
TEST_F(FileChannelTest, AWholeNameLandsWhereItNamesAfterAChangeOfFolder) {
  std::filesystem::create_directory("data");
  const std::string name = WorkFolder() + "whole.dat";
  ASSERT_EQ(FILEOPEN(2, name.c_str(), 0), 1);
  FILEWRITELINE(2, "w");
  ASSERT_EQ(CHANGEDIR("data"), 1);
  FILECLOSE(2);
  EXPECT_EQ(ReadFile(name), "w\r\n");
  EXPECT_EQ(Entries(WorkFolder()), (std::vector<std::string>{"data", "whole.dat"}));
}

// A current folder deeper than the system tells (a path past 4,096
// bytes): a name in it could not be found again after a change of folder,
// so its write is refused and nothing is made, the file of that name in
// the folder above untouched. A whole name is written.
TEST_F(FileChannelTest, AWriteInAFolderTooDeepToTellIsRefused) {
  const std::string part(250, 'D');
  int depth = 0;
  char folder[4096];
  while (getcwd(folder, sizeof folder)) {
    ASSERT_EQ(mkdir(part.c_str(), 0700), 0);
    ASSERT_EQ(chdir(part.c_str()), 0);
    ++depth;
  }
  WriteFile("../a.dat", "USER A");
  EXPECT_EQ(FILEOPEN(1, "a.dat", 0), 0);
  EXPECT_FALSE(Exists("a.dat"));
  EXPECT_EQ(NewFilesBeside("a.dat"), std::vector<std::string>{});
  const std::string whole = WorkFolder() + "whole.dat";
  ASSERT_EQ(FILEOPEN(1, whole.c_str(), 0), 1);
  FILEWRITELINE(1, "w");
  FILECLOSE(1);
  EXPECT_EQ(ReadFile(whole), "w\r\n");
  EXPECT_EQ(ReadFile("../a.dat"), "USER A");
  // Taken apart from the inside: the whole path is too long for the system.
  std::remove("a.dat");
  std::remove("../a.dat");
  for (; depth > 0; --depth) {
    ASSERT_EQ(chdir(".."), 0);
    ASSERT_EQ(rmdir(part.c_str()), 0);
  }
}

// A name whose whole path from the current folder, or its sibling's, is
// longer than the system takes could not be put in place after a change
// of folder: it is refused at FILEOPEN and nothing is touched. A name
// short enough is written where it was opened.
TEST_F(FileChannelTest, ANameWhoseWholePathIsTooLongIsRefusedWhereOpened) {
  DeepFolder deep(4060);
  ASSERT_EQ(DeepFolder::Here().size(), 4060u);
  const std::string name = std::string(96, 'N') + ".dat";
  WriteFile(name, "USER");
  EXPECT_EQ(FILEOPEN(1, name.c_str(), 0), 0);
  EXPECT_EQ(FILEOPEN(1, "missing-with-a-long-name.dat", 0), 0);  // its sibling's too long
  EXPECT_EQ(ReadFile(name), "USER");
  EXPECT_EQ(NewFilesBeside(name), std::vector<std::string>{});
  EXPECT_FALSE(Exists("missing-with-a-long-name.dat"));

  ASSERT_EQ(FILEOPEN(1, "short.dat", 0), 1);
  FILEWRITELINE(1, "line");
  ASSERT_EQ(CHANGEDIR(".."), 1);
  FILECLOSE(1);
  EXPECT_FALSE(Exists("short.dat"));
  ASSERT_EQ(chdir(deep.Last().c_str()), 0);
  EXPECT_EQ(ReadFile("short.dat"), "line\r\n");
}

// At the edge of the system's path limit, from a 4,000-byte folder: a name
// whose new file's whole path is exactly 4,095 bytes is written and lands,
// after a change of folder, on the file found for it (a case twin); one a
// byte longer is refused where it is opened and touches nothing.
TEST_F(FileChannelTest, ANameAtThePathLimitLandsAndOneByteMoreIsRefused) {
  DeepFolder deep(4000);
  ASSERT_EQ(DeepFolder::Here().size(), 4000u);
  for (const size_t length : {74u, 75u}) {
    const bool fits = length == 74;
    const std::string user = std::string(length - 4, 'N') + ".DAT";
    const std::string name = std::string(length - 4, 'n') + ".dat";
    ASSERT_EQ(4000 + 1 + SomeNewFileName(name).size(), fits ? 4095u : 4096u);
    WriteFile(user, "USER");
    const double opened = FILEOPEN(1, name.c_str(), 0);
    EXPECT_EQ(opened, fits ? 1 : 0) << length;
    if (fits && opened == 1) {
      FILEWRITELINE(1, "new");
      ASSERT_EQ(CHANGEDIR(".."), 1);
      FILECLOSE(1);
      ASSERT_EQ(chdir(deep.Last().c_str()), 0);
    }
    EXPECT_EQ(ReadFile(user), fits ? "new\r\n" : "USER") << length;
    EXPECT_EQ(Entries("."), std::vector<std::string>{user}) << length;
    std::remove(user.c_str());
  }
}

// A name the file system takes can be written, its new file's name being
// kept within the file system's 255 bytes; a longer one is refused and
// leaves nothing behind.
TEST_F(FileChannelTest, EveryNameTheFileSystemTakesCanBeWritten) {
  for (size_t length : {235u, 236u, 255u}) {
    const std::string name = std::string(length - 4, 'n') + ".dat";
    ASSERT_EQ(FILEOPEN(1, name.c_str(), 0), 1) << length;
    FILEWRITELINE(1, "x");
    FILECLOSE(1);
    EXPECT_EQ(ReadFile(name), "x\r\n") << length;
    EXPECT_EQ(Entries(WorkFolder()), std::vector<std::string>{name}) << length;
    std::filesystem::remove(name);
  }
  // Two long names alike up to their last bytes, written at once.
  const std::string one = std::string(251, 'n') + ".one";
  const std::string two = std::string(251, 'n') + ".two";
  ASSERT_EQ(FILEOPEN(1, one.c_str(), 0), 1);
  ASSERT_EQ(FILEOPEN(2, two.c_str(), 0), 1);
  FILEWRITELINE(1, "1");
  FILEWRITELINE(2, "2");
  FILECLOSE(2);
  FILECLOSE(1);
  EXPECT_EQ(ReadFile(one), "1\r\n");
  EXPECT_EQ(ReadFile(two), "2\r\n");
  EXPECT_EQ(Entries(WorkFolder()), (std::vector<std::string>{one, two}));
  std::filesystem::remove(one);
  std::filesystem::remove(two);

  EXPECT_EQ(FILEOPEN(1, std::string(256, 'n').c_str(), 0), 0);
  EXPECT_EQ(Entries(WorkFolder()), std::vector<std::string>{});
}

// Whether text is whole UTF-8 characters (lead bytes each followed by their
// continuation bytes).
bool WholeUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<uint8_t>(text[i]);
    const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<uint8_t>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// A long name's new file's name is cut between characters, never inside
// one: a card's file system refuses a name that is not whole UTF-8.
TEST_F(FileChannelTest, ALongNamesSiblingKeepsWholeCharacters) {
  for (const std::string character : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x8E\xAE"}) {
    for (size_t before = 213; before <= 219; ++before) {
      const std::string name = std::string(before, 'n') + character + std::string(20, 'n');
      const std::string sibling = SomeNewFileName(name);
      EXPECT_LE(sibling.size(), 255u) << before;
      EXPECT_TRUE(WholeUtf8(sibling)) << before << " " << character;
    }
  }
}

TEST_F(FileChannelTest, ReadTextWithCountZeroNeedsNoChannel) {
  BasicString text("was here");
  FILEREADTEXT(12, text, 0);
  EXPECT_STREQ(text.GetText(), "");
  FILEREADTEXT(-3, text, -5);
  EXPECT_STREQ(text.GetText(), "");
}

TEST_F(FileChannelTest, ChannelNumbersOutsideTheTableEndTheProgram) {
  EXPECT_PROGRAM_ENDS_WITH(FILEOPEN(8, "x", 1), "7");
  EXPECT_PROGRAM_ENDS_WITH(FILEOPEN(-0.5, "x", 1), "7");
  EXPECT_PROGRAM_ENDS_WITH(FILECLOSE(NAN), "7");
  EXPECT_PROGRAM_ENDS_WITH(FILEATEND(9), "7");
  EXPECT_PROGRAM_ENDS_WITH(FILEATEND(-1), "7");
  double value;
  EXPECT_PROGRAM_ENDS_WITH(FILEREADBYTE(100, &value), "7");
  EXPECT_PROGRAM_ENDS_WITH(FILEWRITELINE(8, "x"), "7");
}

TEST_F(FileChannelTest, ShortTransfersEndTheProgram) {
  double value;
  BasicString text;
  EXPECT_PROGRAM_ENDS_WITH(FILEREADBYTE(0, &value), "3");  // closed
  EXPECT_PROGRAM_ENDS_WITH(FILEWRITEBYTE(0, 1), "3");
  EXPECT_PROGRAM_ENDS_WITH(FILEWRITETEXT(0, ""), "3");
  EXPECT_PROGRAM_ENDS_WITH(FILEREADTEXT(0, text, 2000000000.0), "3");
  WriteFile("eight.bin", "12345678");
  EXPECT_PROGRAM_ENDS_WITH(
      {
        FILEOPEN(0, "eight.bin", 1);
        FILEREADLONG(0, &value);
        FILEREADLONG(0, &value);
        FILEREADLONG(0, &value);
      },
      "3");
  // A count far beyond the file ends the program without first trying to
  // allocate room for all of it.
  EXPECT_PROGRAM_ENDS_WITH(
      {
        FILEOPEN(0, "eight.bin", 1);
        FILEREADTEXT(0, text, 2000000000.0);
      },
      "3");
  EXPECT_PROGRAM_ENDS_WITH(
      {
        FILEOPEN(0, "eight.bin", 0);
        FILEREADBYTE(0, &value);
      },
      "3");
}

}  // namespace
