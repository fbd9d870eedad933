/*
 * Checks that ending the program writes back what the file services still hold: the selected INI
 * document, the cached line file and channels open for writing. Each ending runs in a child
 * process through EXPECT_EXIT, so the parent reads the files afterwards. The second test sets all
 * three on the same two files to show that the INI is written first, then channels, then the line
 * file. The last test calls the teardown directly and checks that every service is released.
 */
#include "core/engine_unit.h"

#include <gtest/gtest.h>

#include <string>

#include "core/engine_lifetime.h"
#include "core/file_channel.h"
#include "core/ini_document.h"
#include "core/line_file_cache.h"
#include "tests/support/scratch_folder.h"

namespace {

using EngineUnitTest = ScratchFolder;

TEST_F(EngineUnitTest, ProgramEndWritesBackWhatTheFileServicesHold) {
  WriteFile("settings.ini", "[Game]\r\nlevel=1\r\n");
  WriteFile("scores.txt", "10\r\n20\r\n");
  // AllowProgramEnd lets ENDPROGRAM end the child with code 0 instead of being stopped by the test
  // harness.
  EXPECT_EXIT(
      {
        AllowProgramEnd();
        INISELECT("settings.ini");
        INIWRITE("Game", "level", "2");
        LINEFILEWRITE("scores.txt", 1, "25");
        FILEOPEN(4, "log.txt", 0);
        FILEWRITELINE(4, "written");
        ENDPROGRAM();
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadFile("settings.ini"), "[Game]\r\nlevel=2\r\n");
  EXPECT_EQ(ReadFile("scores.txt"), "10\r\n25\r\n");
  EXPECT_EQ(ReadFile("log.txt"), "written\r\n");
}

TEST_F(EngineUnitTest, TeardownOrderIsIniThenChannelsThenLineFile) {
  // Each later step writes over the file of the one before it.
  WriteFile("one.txt", "[S]\r\nk=old\r\n");
  WriteFile("two.txt", "old\r\n");
  // The child ends with a plain std::exit(0), and the writes still land.
  EXPECT_EXIT(
      {
        AllowProgramEnd();
        // Each file read whole before a channel writes it: a write-back
        // replaces only such a file (or makes one where none is).
        INISELECT("one.txt");
        INIWRITE("S", "k", "ini");
        LINEFILEWRITE("two.txt", 0, "line file");
        FILEOPEN(7, "one.txt", 0);
        FILEWRITETEXT(7, "channel 7");
        FILEOPEN(0, "two.txt", 0);
        FILEWRITETEXT(0, "channel 0");
        FILEOPEN(5, "two.txt.later", 0);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // one.txt ends with channel 7's text, not the INI's, since channels are written after the INI;
  // two.txt ends with the line file's text, since the line file comes after the channels.
  EXPECT_EQ(ReadFile("one.txt"), "channel 7");
  EXPECT_EQ(ReadFile("two.txt"), "line file\r\n");
}

TEST_F(EngineUnitTest, TeardownReleasesEverything) {
  engineSettings.commandLine = "args";
  INISELECT("x.ini");
  INIWRITE("A", "b", "c");
  FILEOPEN(2, "chan.bin", 0);
  // Torn down in this process: the command line goes back to the shared empty buffer, the INI is
  // saved and emptied, and channel 2 is closed.
  EngineUnitInit::TearDown();
  EXPECT_EQ(engineSettings.commandLine.Length(), 0u);
  EXPECT_TRUE(engineSettings.commandLine.UsesSharedEmpty());
  EXPECT_EQ(currentIni.sections.count, 0);
  EXPECT_EQ(fileChannels[2].handle, nullptr);
  EXPECT_EQ(lineFileCache.name[0], '\0');
  EXPECT_EQ(ReadFile("x.ini"), "[A]\r\nb=c\r\n");
  // Channel 2 wrote nothing, yet closing it leaves an empty chan.bin.
  EXPECT_TRUE(Exists("chan.bin"));
}

}  // namespace
