#include "core/line_file_cache.h"

#include <gtest/gtest.h>

#include <string>

#include "core/engine_lifetime.h"
#include "core/file_system_commands.h"
#include "core/pakette_archive.h"
#include "core/runtime_error.h"
#include "tests/support/byte_order_mark_cases.h"
#include "tests/support/pakette_builder.h"
#include "core/replacing_file.h"
#include "tests/support/new_files.h"
#include "tests/support/scratch_folder.h"
#include "tests/core/deep_folder.h"

namespace {

class LineFileTest : public ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    engineSettings.errorCode = 0;
  }
};

std::string Lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

TEST_F(LineFileTest, ReadsLinesAsText) {
  WriteFile("cfg.txt", "first\r\n   \r\n\t\r\nvalue 42\r\n3.5\ntrailing\x01\x7F\xC3");
  const struct {
    double line;
    const char* text;
  } cases[] = {
      {0, "first"}, {1, "   "},     {2, "NO_DATA"}, {3, "value 42"},
      {4, "3.5"},   {5.9, "trailing\x01\x7F\xC3"},  // a high byte is text
      {6, "NO_DATA"}, {255, "NO_DATA"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(LINEFILEREAD("cfg.txt", c.line).GetText(), c.text) << c.line;
  }
  EXPECT_EQ(LINEFILEREADNUMBER("cfg.txt", 4), 3.5);
  EXPECT_EQ(LINEFILEREADNUMBER("cfg.txt", 2), 0);
  EXPECT_EQ(engineSettings.errorCode, 0);
}

TEST_F(LineFileTest, Utf8TextKeepsItsLastCharacter) {
  WriteFile("names.txt", "caf\xC3\xA9\r\nna\xC3\xAFve\t\r\n\xE2\x82\xAC\n");
  EXPECT_STREQ(LINEFILEREAD("names.txt", 0).GetText(), "caf\xC3\xA9");
  EXPECT_STREQ(LINEFILEREAD("names.txt", 1).GetText(), "na\xC3\xAFve");
  EXPECT_STREQ(LINEFILEREAD("names.txt", 2).GetText(), "\xE2\x82\xAC");
}

// A byte order mark at the start of the file is passed over when read and
// kept when the file is written back.
TEST_F(LineFileTest, AByteOrderMarkIsPassedOverAndKeptThroughAWriteBack) {
  for (const MarkedLineFile& c : kMarkedLineFiles) {
    WriteFile("marked.txt", c.file);
    EXPECT_STREQ(LINEFILEREAD("marked.txt", 0).GetText(), c.line0) << c.what;
    LINEFILEWRITE("marked.txt", 1, "NEW");
    lineFileCache.Select(nullptr);
    EXPECT_EQ(ReadFile("marked.txt"), c.writtenBack) << c.what;
  }
  LINEFILEWRITE("new.txt", 0, "first");
  lineFileCache.Select(nullptr);
  EXPECT_EQ(ReadFile("new.txt"), "first\r\n");  // no mark on a file made anew
}

TEST_F(LineFileTest, LineNumbersOutsideTheTableRecordErrorSeven) {
  WriteFile("cfg.txt", "a\r\n");
  for (double n : {256.0, -1.0, 1e12}) {
    engineSettings.errorCode = 0;
    EXPECT_STREQ(LINEFILEREAD("cfg.txt", n).GetText(), "NO_DATA");
    EXPECT_EQ(engineSettings.errorCode, 7);
  }
  engineSettings.errorCode = 0;
  LINEFILEWRITE("cfg.txt", 300, "x");
  EXPECT_EQ(engineSettings.errorCode, 7);
  EXPECT_EQ(lineFileCache.dirty, 0);
}

TEST_F(LineFileTest, MissingFileAnswersNoFileOnceThenNoData) {
  EXPECT_STREQ(LINEFILEREAD("missing.txt", 0).GetText(), "NO_FILE");
  EXPECT_EQ(engineSettings.errorCode, 3);
  EXPECT_STREQ(LINEFILEREAD("missing.txt", 0).GetText(), "NO_DATA");
}

TEST_F(LineFileTest, WriteToAMissingFileCreatesItAtTheSwitch) {
  LINEFILEWRITE("new.txt", 5, "five");
  EXPECT_EQ(engineSettings.errorCode, 3);
  EXPECT_FALSE(Exists("new.txt"));
  WriteFile("other.txt", "o\r\n");
  EXPECT_STREQ(LINEFILEREAD("other.txt", 0).GetText(), "o");
  EXPECT_EQ(ReadFile("new.txt"), "\r\n\r\n\r\n\r\n\r\nfive\r\n");
  LINEFILEWRITE("num.txt", 0, 1.0 / 3);
  lineFileCache.Select(nullptr);
  EXPECT_EQ(ReadFile("num.txt"), "0.3333333333\r\n");
}

TEST_F(LineFileTest, OtherLetterCaseIsAnotherNameAndWritesBackFirst) {
  WriteFile("Case.txt", "a\r\nb\r\n");
  LINEFILEWRITE("Case.txt", 1, "changed");
  EXPECT_STREQ(LINEFILEREAD("CASE.TXT", 1).GetText(), "changed");
  EXPECT_EQ(ReadFile("Case.txt"), "a\r\nchanged\r\n");
}

TEST_F(LineFileTest, OnlyTheFirst256LinesAreKept) {
  WriteFile("long.txt", Lines(300));
  EXPECT_STREQ(LINEFILEREAD("long.txt", 255).GetText(), "line 255");
  LINEFILEWRITE("long.txt", 0, "zero");
  lineFileCache.Select(nullptr);
  const std::string written = ReadFile("long.txt");
  EXPECT_EQ(written, "zero\r\n" + Lines(256).substr(Lines(1).size()));
}

TEST_F(LineFileTest, LongLinesAreCutToWhatASlotHolds) {
  const std::string longLine(1500, 'L');
  WriteFile("wide.txt", longLine + "\r\nnext\r\n");
  EXPECT_EQ(std::string(LINEFILEREAD("wide.txt", 0).GetText()), longLine.substr(0, 1023));
  EXPECT_EQ(std::string(LINEFILEREAD("wide.txt", 1).GetText()), longLine.substr(1023));
  EXPECT_STREQ(LINEFILEREAD("wide.txt", 2).GetText(), "next");

  LINEFILEWRITE("wide.txt", 3, BasicString(std::string(5000, 'W').c_str()));
  EXPECT_EQ(std::string(LINEFILEREAD("wide.txt", 3).GetText()), std::string(1023, 'W'));
  EXPECT_STREQ(LINEFILEREAD("wide.txt", 2).GetText(), "next");  // neighbours intact
}

// A line of exactly what a slot holds keeps its line end: written back and
// read again, it must not come back as itself and an empty line.
TEST_F(LineFileTest, AFullLineKeepsItsLineEndThroughAWriteBack) {
  const std::string full(1023, 'F');
  for (const char* end : {"\r\n", "\n"}) {
    SCOPED_TRACE(end == std::string("\n") ? "LF" : "CR LF");
    WriteFile("full.txt", full + end + "after" + end + std::string(1022, 'G') + "\r\n" + "last");
    for (int pass = 0; pass < 2; ++pass) {
      EXPECT_EQ(std::string(LINEFILEREAD("full.txt", 0).GetText()), full) << pass;
      EXPECT_STREQ(LINEFILEREAD("full.txt", 1).GetText(), "after") << pass;
      EXPECT_EQ(std::string(LINEFILEREAD("full.txt", 2).GetText()), std::string(1022, 'G')) << pass;
      EXPECT_STREQ(LINEFILEREAD("full.txt", 3).GetText(), "last") << pass;
      LINEFILEWRITE("full.txt", 4, "added");
      lineFileCache.Select(nullptr);  // written back; the second pass reads that
    }
  }
}

TEST_F(LineFileTest, FailedWriteBackKeepsTheOldFile) {
  WriteFile("keep.txt", "old\r\n");
  LINEFILEWRITE("keep.txt", 0, "new");
  {
    const NoNewFiles none;
    lineFileCache.Select(nullptr);
  }
  EXPECT_EQ(ReadFile("keep.txt"), "old\r\n");
}

// A line file is written back to the file it was read from, whatever
// folder is current at the switch to another file or at the end.
TEST_F(LineFileTest, WritesBackToTheFileItWasReadFromAfterAChangeOfFolder) {
  std::filesystem::create_directories("game/data");
  for (const bool atTheEnd : {false, true}) {
    WriteFile(WorkFolder() + "game/scores.txt", "100\r\n200\r\n");
    std::filesystem::current_path(WorkFolder() + "game");
    EXPECT_STREQ(LINEFILEREAD("scores.txt", 1).GetText(), "200");
    LINEFILEWRITE("scores.txt", 1, "250");
    ASSERT_EQ(CHANGEDIR("data"), 1);
    if (atTheEnd) {
      EXPECT_PROGRAM_ENDS_WITH(ENDPROGRAM(), "0");
    } else {
      LINEFILEREAD("other.txt", 0);
    }
    EXPECT_EQ(ReadFile(WorkFolder() + "game/scores.txt"), "100\r\n250\r\n") << atTheEnd;
    EXPECT_FALSE(Exists(WorkFolder() + "game/data/scores.txt")) << atTheEnd;
    EngineUnitInit::SetUp();
  }
}

// A line file is the file of its folder and name: the name read from
// another folder reads that folder's file, and each is written back to its
// own folder. A whole name is one file from any folder.
TEST_F(LineFileTest, OneNameInTwoFoldersIsTwoFiles) {
  std::filesystem::create_directories("game/data");
  WriteFile("game/Lines.TXT", "one\r\ntwo\r\n");
  WriteFile("game/data/Lines.TXT", "data one\r\ndata two\r\n");
  std::filesystem::current_path(WorkFolder() + "game");
  LINEFILEWRITE("Lines.TXT", 0, "game changed");
  ASSERT_EQ(CHANGEDIR("data"), 1);
  EXPECT_STREQ(LINEFILEREAD("Lines.TXT", 0).GetText(), "data one");
  LINEFILEWRITE("Lines.TXT", 1, "data changed");
  EXPECT_EQ(ReadFile(WorkFolder() + "game/Lines.TXT"), "game changed\r\ntwo\r\n");
  ASSERT_EQ(CHANGEDIR(".."), 1);
  EXPECT_STREQ(LINEFILEREAD("Lines.TXT", 0).GetText(), "game changed");
  EXPECT_STREQ(LINEFILEREAD("Lines.TXT", 1).GetText(), "two");
  EXPECT_EQ(ReadFile(WorkFolder() + "game/data/Lines.TXT"), "data one\r\ndata changed\r\n");

  const std::string whole = WorkFolder() + "game/data/Lines.TXT";
  LINEFILEWRITE(whole.c_str(), 2, "whole");
  ASSERT_EQ(CHANGEDIR("data"), 1);
  EXPECT_STREQ(LINEFILEREAD(whole.c_str(), 2).GetText(), "whole");  // the cached file
  lineFileCache.Select(nullptr);
  EXPECT_EQ(ReadFile(whole), "data one\r\ndata changed\r\nwhole\r\n");
  EXPECT_EQ(ReadFile(WorkFolder() + "game/Lines.TXT"), "game changed\r\ntwo\r\n");
  EXPECT_EQ(engineSettings.errorCode, 0);
}

// A line file read in a folder too deep to tell cannot be put back there
// after a change of folder: its write-back is refused, and the file of
// that name in the folder now current stays.
TEST_F(LineFileTest, AWriteBackWhoseFolderCannotBeToldIsRefused) {
  for (const bool atTheEnd : {false, true}) {
    DeepFolder deep(DeepFolder::kUntold);
    ASSERT_EQ(DeepFolder::Here(), "");
    WriteFile("../Lines.TXT", "parent folder\r\n");
    WriteFile("Lines.TXT", "deep folder\r\n");
    EXPECT_STREQ(LINEFILEREAD("Lines.TXT", 0).GetText(), "deep folder");
    LINEFILEWRITE("Lines.TXT", 0, "changed");
    ASSERT_EQ(CHANGEDIR(".."), 1);
    if (atTheEnd) {
      EXPECT_PROGRAM_ENDS_WITH(ENDPROGRAM(), "0");
    } else {
      LINEFILEREAD("other.txt", 0);
    }
    EXPECT_EQ(ReadFile("Lines.TXT"), "parent folder\r\n") << atTheEnd;
    EXPECT_EQ(NewFilesBeside("Lines.TXT"), std::vector<std::string>{}) << atTheEnd;
    ASSERT_EQ(chdir(deep.Last().c_str()), 0);
    EXPECT_EQ(ReadFile("Lines.TXT"), "deep folder\r\n") << atTheEnd;
    EngineUnitInit::SetUp();
  }
}

// A name whose whole path, from the current folder, is longer than the
// system takes is refused where it is opened, as a file that cannot be
// opened (error 3, "NO_FILE"), and its write-back is refused.
TEST_F(LineFileTest, ANameWhoseWholePathIsTooLongIsRefused) {
  DeepFolder deep(4060);
  ASSERT_EQ(DeepFolder::Here().size(), 4060u);
  const std::string name = std::string(96, 'N') + ".txt";
  WriteFile(name, "user\r\n");
  EXPECT_STREQ(LINEFILEREAD(name.c_str(), 0).GetText(), "NO_FILE");
  EXPECT_EQ(engineSettings.errorCode, 3);
  LINEFILEWRITE(name.c_str(), 0, "changed");
  ASSERT_EQ(CHANGEDIR(".."), 1);
  lineFileCache.Select(nullptr);
  EXPECT_FALSE(Exists(name));
  ASSERT_EQ(chdir(deep.Last().c_str()), 0);
  EXPECT_EQ(ReadFile(name), "user\r\n");
  EXPECT_EQ(NewFilesBeside(name), std::vector<std::string>{});
}

TEST_F(LineFileTest, ArchiveLineFilesAreWrittenBackUnderTheRequestedName) {
  WriteFile("media.pkx", PaketteBuilder().AddFile("scores.txt", "100\r\n200\r\n").Build());
  PaketteArchive media;
  std::snprintf(media.archivePath, sizeof media.archivePath, "media.pkx");
  engineSettings.mediaArchive = &media;
  EXPECT_STREQ(LINEFILEREAD("data/scores.txt", 1).GetText(), "200");
  std::filesystem::create_directory("data");
  LINEFILEWRITE("data/scores.txt", 1, "250");
  lineFileCache.Select(nullptr);
  EXPECT_EQ(ReadFile("data/scores.txt"), "100\r\n250\r\n");
}

}  // namespace
