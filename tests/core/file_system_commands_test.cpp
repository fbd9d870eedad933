#include "core/file_system_commands.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/engine_settings.h"
#include "core/file_channel.h"
#include "core/runtime_error.h"
#include "core/system_files.h"
#include "core/wildcard_match.h"
#include "core/string_array.h"
#include "tests/support/pipe_partner.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/special_entries.h"

namespace {

using FileSystemCommandsTest = ScratchFolder;

TEST(WildcardMatch, MatchesLikeTheDesktopListing) {
  const struct {
    const char* pattern;
    const char* text;
    int match;
  } cases[] = {
      {"*.PNG", "hero.png", 1}, {"h?ro.*", "hero", 0},      {"*", "", 1},
      {"", "a", 0},             {"", "", 1},                {"a*b*c", "axxbyyc", 1},
      {"a*b*c", "axxbyy", 0},   {"*.*", "readme", 0},       {"*.*", "a.b.c", 1},
      {"?.txt", ".txt", 0},     {"?.txt", "a.txt", 1},      {"h??o", "h.lo", 0},
      {"**a**", "bab", 1},      {"*a", "banana", 1},        {"*an", "banana", 0},
      {"A?C", "abc", 1},        {"abc", "abcd", 0},         {"abc*", "ABC", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.text), c.match) << c.pattern << " ~ " << c.text;
  }
}

TEST_F(FileSystemCommandsTest, SizeAndPresence) {
  WriteFile("five.bin", "12345");
  std::filesystem::create_directory("folder");
  EXPECT_EQ(FILESIZE("five.bin"), 5);
  EXPECT_EQ(FILESIZE("FIVE.BIN"), 5);
  EXPECT_EQ(FILESIZE("missing.bin"), 0);
  EXPECT_EQ(FILEEXISTS("five.bin"), 1);
  EXPECT_EQ(FILEEXISTS(".\\five.bin"), 1);
  EXPECT_EQ(FILEEXISTS("folder"), 0);
  EXPECT_EQ(FILEEXISTS("missing.bin"), 0);
  EXPECT_EQ(FILEEXISTS(""), 0);
  // A file held without sharing is not there for anyone else.
  SystemFile* held = OpenFileForReading("five.bin");
  EXPECT_EQ(FILEEXISTS("five.bin"), 0);
  EXPECT_EQ(FILESIZE("five.bin"), 0);
  CloseFile(held);
  FILEDELETE("Five.bin");
  EXPECT_FALSE(Exists("five.bin"));
}

// A read-only file (no write permission for its owner) is deleted by no
// user, root included, as the desktop's platform refuses it; a file its
// owner may write goes, whoever else may not.
TEST_F(FileSystemCommandsTest, DeleteLeavesAReadOnlyFile) {
  for (const auto& [mode, stays] : {std::pair{0444, true}, {0400, true}, {0200, false}, {0644, false}}) {
    WriteFile("kept.txt", "users");
    ASSERT_EQ(chmod("kept.txt", static_cast<mode_t>(mode)), 0);
    FILEDELETE("Kept.txt");
    EXPECT_EQ(Exists("kept.txt"), stays) << std::oct << mode;
    std::filesystem::remove("kept.txt");
  }
}

// FILEDELETE takes a file or an empty folder, named with a '/' at its end
// or not, as the handheld's remove() does; a folder that holds anything
// stays, and so does a link named as a folder ('/' after it) and what it
// leads to.
TEST_F(FileSystemCommandsTest, DeleteTakesAnEmptyFolderAsTheHandheldDoes) {
  namespace fs = std::filesystem;
  for (const char* folder : {"empty", "bare", "back"}) fs::create_directory(folder);
  fs::create_directory("full");
  WriteFile("full/kept.txt", "kept");
  fs::create_directory("target");
  fs::create_directory_symlink("target", "lnk");
  FILEDELETE("empty/");
  FILEDELETE("bare");
  FILEDELETE("back\\");
  FILEDELETE("full/");
  FILEDELETE("lnk/");
  FILEDELETE("lnk/.");
  EXPECT_FALSE(fs::exists("empty"));
  EXPECT_FALSE(fs::exists("bare"));
  EXPECT_FALSE(fs::exists("back"));
  EXPECT_EQ(ReadFile("full/kept.txt"), "kept");
  EXPECT_TRUE(fs::is_symlink("lnk"));
  EXPECT_TRUE(fs::is_directory("target"));
}

// A copy sets no error where it copies, nor where its source is missing; a
// copy that cannot write its target sets error 3 (the program goes on).
TEST_F(FileSystemCommandsTest, CopyReplacesTheTargetOrLeavesItAlone) {
  SetRuntimeError(kErrorNone);
  WriteFile("target.txt", "old target");
  FILECOPY("missing.txt", "target.txt");
  EXPECT_EQ(ReadFile("target.txt"), "old target");
  EXPECT_EQ(engineSettings.errorCode, kErrorNone);

  std::string big;
  for (int i = 0; i < 3000; ++i) big += static_cast<char>(i * 7);
  WriteFile("source.bin", big);  // two whole blocks and a short one
  FILECOPY("source.bin", "target.txt");
  EXPECT_EQ(ReadFile("target.txt"), big);
  FILECOPY("source.bin", "copy.bin");
  EXPECT_EQ(ReadFile("copy.bin"), big);
  EXPECT_EQ(engineSettings.errorCode, kErrorNone);
  FILECOPY("source.bin", "source.bin");  // held while copying: nothing lost
  EXPECT_EQ(ReadFile("source.bin"), big);
  EXPECT_EQ(engineSettings.errorCode, kErrorFile);
}

// A copy whose target is its source by another name (its case twin, a
// hard link, a link to its folder, a link to it) leaves the file as it was
// and copies nothing.
TEST_F(FileSystemCommandsTest, ACopyOntoItsOwnSourceLeavesItAsItWas) {
  namespace fs = std::filesystem;
  WriteFile("SAVE.DAT", "0123456789");
  fs::create_hard_link("SAVE.DAT", "hard.dat");
  fs::create_directory_symlink(".", "here");
  for (const char* target : {"save.dat", "SAVE.DAT", "hard.dat", "HARD.DAT", "here/SAVE.DAT",
                             "here\\save.dat"}) {
    FILECOPY("SAVE.DAT", target);
    EXPECT_EQ(ReadFile("SAVE.DAT"), "0123456789") << target;
    EXPECT_EQ(fs::hard_link_count("SAVE.DAT"), 2u) << target;
  }
  fs::create_symlink("SAVE.DAT", "soft.dat");
  FILECOPY("SAVE.DAT", "soft.dat");
  EXPECT_EQ(ReadFile("SAVE.DAT"), "0123456789");
  EXPECT_TRUE(fs::is_symlink("soft.dat"));
}

// A copy onto anything but a regular file or a new name is refused as
// every other write refuses it: the named pipe, socket, device node or
// folder stays what it was, nothing waits on it, and no file takes its
// place.
TEST_F(FileSystemCommandsTest, ACopyOntoWhatIsNoFileIsRefused) {
  WriteFile("source.bin", "copied");
  for (const SpecialEntry& entry : SpecialEntries()) {
    const std::string target = WorkFolder() + "target";
    if (!entry.make(target)) continue;  // a device node needs the right to make one
    SetRuntimeError(kErrorNone);
    EXPECT_FALSE(CallWaitedOnPipe(target, [&] { FILECOPY("source.bin", "target"); }))
        << entry.what;
    EXPECT_EQ(EntryType(target), entry.type) << entry.what;
    EXPECT_EQ(engineSettings.errorCode, kErrorFile) << entry.what;
    std::filesystem::remove(target);
  }
}

TEST_F(FileSystemCommandsTest, WorkingFolderEndsInOneSlash) {
  std::filesystem::create_directory("sub");
  const std::string here = WORKINGDIR().GetText();
  EXPECT_EQ(here, WorkFolder());
  EXPECT_EQ(CHANGEDIR("sub"), 1);
  EXPECT_EQ(std::string(WORKINGDIR().GetText()), WorkFolder() + "sub/");
  EXPECT_EQ(CHANGEDIR("missing"), 0);
  EXPECT_EQ(CHANGEDIR("/"), 1);
  EXPECT_STREQ(WORKINGDIR().GetText(), "/");
}

TEST(ToForwardSlashes, TurnsEveryBackslash) {
  BasicString text("C:\\games\\\\quorral/x");
  ToForwardSlashes(text);
  EXPECT_STREQ(text.GetText(), "C:/games//quorral/x");
  BasicString empty;
  ToForwardSlashes(empty);
  EXPECT_STREQ(empty.GetText(), "");
}

}  // namespace

namespace {

std::vector<std::string> Texts(const GrowArray<BasicString>& list) {
  std::vector<std::string> texts;
  for (const BasicString& s : list) texts.push_back(s.GetText());
  std::sort(texts.begin(), texts.end());
  return texts;
}

TEST_F(FileSystemCommandsTest, ListingPutsEveryFolderAndTheMatchingFiles) {
  WriteFile("a.png", "");
  WriteFile("B.PNG", "");
  WriteFile("b.txt", "");
  std::filesystem::create_directory("gfx");
  std::filesystem::create_directory("x.png");
  FolderListing listing;
  ListWorkingFolder("*.png", listing);
  EXPECT_EQ(Texts(listing.folders), (std::vector<std::string>{".", "..", "gfx", "x.png"}));
  EXPECT_EQ(Texts(listing.files), (std::vector<std::string>{"B.PNG", "a.png"}));
}

TEST_F(FileSystemCommandsTest, DirListFillsFoldersFirst) {
  WriteFile("a.png", "");
  WriteFile("b.txt", "");
  std::filesystem::create_directory("gfx");
  StringArray list;
  EXPECT_EQ(DIRLIST("*.png", list), 196609);  // 3 folders, 1 file
  ASSERT_EQ(list.size[0], 4);
  std::vector<std::string> folders = {list.At(0).GetText(), list.At(1).GetText(),
                                      list.At(2).GetText()};
  std::sort(folders.begin(), folders.end());
  EXPECT_EQ(folders, (std::vector<std::string>{".", "..", "gfx"}));
  EXPECT_STREQ(list.At(3).GetText(), "a.png");
}

// The engine's own sibling of a file being written is not the user's file.
TEST_F(FileSystemCommandsTest, AFileBeingWrittenListsWithoutItsSibling) {
  WriteFile("v.dat", "");
  ASSERT_EQ(FILEOPEN(0, "w.dat", 0), 1);
  StringArray list;
  EXPECT_EQ(DIRLIST("*", list), 2 + 65536 * 2);
  ASSERT_EQ(list.size[0], 4);
  std::vector<std::string> files = {list.At(2).GetText(), list.At(3).GetText()};
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"v.dat", "w.dat"}));
  FILECLOSE(0);
}

// Only a name of the sibling's own form is left out: a user's files that
// merely look alike still list, the suffix alone or after a bare '.' too
// (no name has an empty sibling).
TEST_F(FileSystemCommandsTest, UserFilesLikeASiblingStillList) {
  const std::vector<std::string> alike = {".hidden", ".quorral-new", "..quorral-new",
                                          ".w.dat.quorral-new.bak", "w.dat.quorral-new"};
  for (const std::string& name : alike) WriteFile(name, "");
  ASSERT_EQ(FILEOPEN(0, "w.dat", 0), 1);
  FolderListing listing;
  ListWorkingFolder("*", listing);
  std::vector<std::string> files = Texts(listing.files);
  std::sort(files.begin(), files.end());
  std::vector<std::string> expected = alike;
  expected.push_back("w.dat");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files, expected);
  FILECLOSE(0);
}

}  // namespace
