// Files the program did not read are never replaced by what it wrote: a
// line file or INI document whose file exists but could not be read keeps
// that file as it was, and a named pipe is refused at once wherever a file
// is opened.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "core/file_channel.h"
#include "core/file_system_commands.h"
#include "core/ini_document.h"
#include "core/line_file_cache.h"
#include "core/pakette_archive.h"
#include "core/runtime_error.h"
#include "tests/support/file_open_routes.h"
#include "tests/support/pakette_builder.h"
#include "tests/support/pipe_partner.h"
#include "tests/support/scratch_folder.h"

namespace {

using UnreadFilesTest = ScratchFolder;

const std::string kLines = "zero\r\none\r\ntwo\r\n";
const std::string kIni = "[a]\r\nx=1\r\ny=2\r\n[b]\r\nz=3\r\n";

// A file a read channel holds reads as one that cannot be opened; what is
// written meanwhile is never put in its place, also once the channel has
// let it go, whether the program names the file or its case twin.
TEST_F(UnreadFilesTest, AFileAChannelHeldWhenItWasReadIsNeverReplaced) {
  WriteFile("Lines.TXT", kLines);
  WriteFile("Config.INI", kIni);
  const struct {
    const char* lines;
    const char* ini;
  } spellings[] = {{"Lines.TXT", "Config.INI"}, {"lines.txt", "CONFIG.ini"}};
  for (const auto& name : spellings) {
    engineSettings.errorCode = 0;
    ASSERT_EQ(FILEOPEN(0, "Lines.TXT", 1), 1);
    EXPECT_STREQ(LINEFILEREAD(name.lines, 0).GetText(), "NO_FILE") << name.lines;
    EXPECT_EQ(engineSettings.errorCode, kErrorFile) << name.lines;
    LINEFILEWRITE(name.lines, 1, "NEW");
    FILECLOSE(0);
    lineFileCache.Select(nullptr);
    EXPECT_EQ(ReadFile("Lines.TXT"), kLines) << name.lines;

    ASSERT_EQ(FILEOPEN(0, "Config.INI", 1), 1);
    INISELECT(name.ini);
    EXPECT_STREQ(INIVALUE("a", "x").GetText(), "NO_DATA") << name.ini;
    INIWRITE("a", "y", "NEW");
    FILECLOSE(0);
    INISELECT("");
    EXPECT_EQ(ReadFile("Config.INI"), kIni) << name.ini;
  }

  // Read whole once the channel let it go, the file takes what is written.
  LINEFILEWRITE("Lines.TXT", 1, "NEW");
  INISELECT("Config.INI");
  INIWRITE("a", "y", "NEW");
  INISELECT("");
  lineFileCache.Select(nullptr);
  EXPECT_EQ(ReadFile("Lines.TXT"), "zero\r\nNEW\r\ntwo\r\n");
  EXPECT_EQ(ReadFile("Config.INI"), "[a]\r\nx=1\r\ny=NEW\r\n[b]\r\nz=3\r\n");
}

// An archive member read in place of a user's file that a channel held is
// not that file read whole: the member's lines are served, but what is
// written is never put in the user's file's place.
TEST_F(UnreadFilesTest, AMemberReadInPlaceOfAHeldFileNeverReplacesIt) {
  WriteFile("media.pkx", PaketteBuilder().AddFile("scores.txt", "100\r\n200\r\n").Build());
  PaketteArchive media;
  std::snprintf(media.archivePath, sizeof media.archivePath, "media.pkx");
  engineSettings.mediaArchive = &media;
  WriteFile("scores.txt", "mine\r\n");
  ASSERT_EQ(FILEOPEN(0, "scores.txt", 1), 1);
  EXPECT_STREQ(LINEFILEREAD("scores.txt", 1).GetText(), "200");
  LINEFILEWRITE("scores.txt", 2, "300");
  FILECLOSE(0);
  lineFileCache.Select(nullptr);
  EXPECT_EQ(ReadFile("scores.txt"), "mine\r\n");
}

// A name that had no file when it was read is written back only where it
// still has none: a file that came since (copied there, written by
// another program, or its case twin) is not the write-back's to replace.
TEST_F(UnreadFilesTest, AFileThatCameAfterTheReadIsNeverReplaced) {
  WriteFile("source.txt", "COPIED\r\n");
  const struct {
    const char* what;
    const char* made;  // the name the file came under
    void (*make)(const std::string& name);
  } ways[] = {
      {"copied", "c.txt", [](const std::string& name) { FILECOPY("source.txt", name.c_str()); }},
      {"written by another program", "c.txt",
       [](const std::string& name) { WriteFile(name, "COPIED\r\n"); }},
      {"its case twin written", "C.TXT",
       [](const std::string&) { WriteFile("C.TXT", "COPIED\r\n"); }},
  };
  for (const auto& way : ways) {
    for (const bool lineFile : {true, false}) {
      for (const char* left : {"c.txt", "C.TXT"}) std::filesystem::remove(left);
      const std::string name = "c.txt";
      if (lineFile) {
        EXPECT_STREQ(LINEFILEREAD(name.c_str(), 0).GetText(), "NO_FILE") << way.what;
        way.make(name);
        LINEFILEWRITE(name.c_str(), 2, "NEW");
        lineFileCache.Select(nullptr);
      } else {
        INISELECT(name.c_str());
        way.make(name);
        INIWRITE("a", "k", "NEW");
        INISELECT("");
      }
      EXPECT_EQ(ReadFile(way.made), "COPIED\r\n") << way.what << (lineFile ? ", line file" : ", INI");
      // Nothing beside it: no second file of the name, no sibling left.
      std::set<std::string> entries;
      for (const auto& entry : std::filesystem::directory_iterator(".")) {
        entries.insert(entry.path().filename().string());
      }
      EXPECT_EQ(entries, (std::set<std::string>{"source.txt", way.made})) << way.what;
    }
  }
  // Where none came, the write-back makes the file.
  for (const char* left : {"c.txt", "C.TXT"}) std::filesystem::remove(left);
  EXPECT_STREQ(LINEFILEREAD("c.txt", 0).GetText(), "NO_FILE");
  LINEFILEWRITE("c.txt", 1, "NEW");
  lineFileCache.Select(nullptr);
  EXPECT_EQ(ReadFile("c.txt"), "\r\nNEW\r\n");
}

// A file whose read fails after it opened (the system's memory file fails
// its first read) was not read: it answers as one that cannot be opened.
TEST_F(UnreadFilesTest, AFileWhoseReadFailsReadsAsOneThatCannotBeOpened) {
  EXPECT_STREQ(LINEFILEREAD("/proc/self/mem", 0).GetText(), "NO_FILE");
  EXPECT_EQ(engineSettings.errorCode, kErrorFile);
}

// A named pipe is no file: every open refuses it at once, none waits for
// its other end, and the pipe stays.
TEST_F(UnreadFilesTest, ANamedPipeIsRefusedAtOnceWhereverAFileIsOpened) {
  ASSERT_TRUE(MakePipe("pipe.txt"));
  for (const FileOpenRoute& route : FileOpenRoutes()) {
    std::string answer;
    EXPECT_FALSE(CallWaitedOnPipe("pipe.txt", [&] { answer = route.run("pipe.txt"); })) << route.what;
    EXPECT_EQ(answer, route.refused) << route.what;
    EXPECT_TRUE(IsPipe("pipe.txt")) << route.what;
  }
}

}  // namespace
