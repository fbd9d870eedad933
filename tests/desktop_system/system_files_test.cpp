#include "core/system_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/temp_folder.h"
#include "tests/support/scratch_folder.h"

namespace {

using SystemFilesTest = ScratchFolder;

std::string ReadAll(SystemFile* file) {
  std::string text;
  char chunk[256];
  uint32_t n;
  while ((n = ReadFromFile(file, chunk, sizeof chunk)) > 0) text.append(chunk, n);
  return text;
}

TEST_F(SystemFilesTest, FindsTheLastComponentWithoutRegardToCase) {
  std::filesystem::create_directory("Gfx");
  WriteFile("Gfx/Hero.PNG", "hero");
  for (const char* name : {"Gfx/Hero.PNG", "Gfx/hero.png", "Gfx\\HERO.png", "./Gfx/hERO.pNG"}) {
    SystemFile* file = OpenFileForReading(name);
    ASSERT_NE(file, nullptr) << name;
    EXPECT_EQ(ReadAll(file), "hero");
    CloseFile(file);
  }
  // Only the last component is looked up that way.
  EXPECT_EQ(OpenFileForReading("gfx/hero.png"), nullptr);
  EXPECT_EQ(OpenFileForReading("Gfx/hero.pn"), nullptr);
  EXPECT_EQ(OpenFileForReading(""), nullptr);
  EXPECT_EQ(OpenFileForReading(nullptr), nullptr);
}

TEST_F(SystemFilesTest, FoldersPipesAndDevicesNeverOpenAsFiles) {
  std::filesystem::create_directory("folder");
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  for (const char* name : {"folder", "pipe", "/dev/null", "."}) {
    EXPECT_EQ(OpenFileForReading(name), nullptr) << name;
  }
  EXPECT_EQ(CreateFileAnew("folder"), nullptr);
  EXPECT_FALSE(DeleteFileByName("folder"));
  EXPECT_TRUE(std::filesystem::is_directory("folder"));
}

TEST_F(SystemFilesTest, AnOpenFileIsNotShared) {
  WriteFile("held.txt", "precious");
  SystemFile* held = OpenFileForReading("held.txt");
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(OpenFileForReading("HELD.txt"), nullptr);
  // Neither emptied, nor deleted, nor opened for writing while held.
  EXPECT_EQ(CreateFileAnew("held.txt"), nullptr);
  EXPECT_EQ(OpenOrCreateFile("held.txt"), nullptr);
  EXPECT_FALSE(DeleteFileByName("held.txt"));
  EXPECT_EQ(ReadFile("held.txt"), "precious");
  CloseFile(held);

  // The same across processes.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    SystemFile* mine = OpenFileForReading("held.txt");
    char c = mine ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1) _exit(1);
    usleep(300 * 1000);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  EXPECT_EQ(OpenFileForReading("held.txt"), nullptr);
  int status;
  waitpid(child, &status, 0);
  SystemFile* again = OpenFileForReading("held.txt");
  EXPECT_NE(again, nullptr);
  CloseFile(again);
  close(ready[0]);
  close(ready[1]);
}

// Media readers share a file with each other and with any reader, but
// not with a holder that shares nothing, and keep writers out while they
// read: what a reader holds, as anyone who may read the file can, never
// shuts out another reader.
TEST_F(SystemFilesTest, SharedReadersShareOnlyWithEachOther) {
  WriteFile("media.bmp", "pixels");
  SystemFile* first = OpenFileForSharedReading("MEDIA.BMP");
  ASSERT_NE(first, nullptr);
  SystemFile* second = OpenFileForSharedReading("media.bmp");
  EXPECT_NE(second, nullptr);
  SystemFile* reader = OpenFileForReading("media.bmp");
  EXPECT_NE(reader, nullptr);
  EXPECT_EQ(CreateFileAnew("media.bmp"), nullptr);
  EXPECT_EQ(OpenOrCreateFile("media.bmp"), nullptr);
  EXPECT_FALSE(DeleteFileByName("media.bmp"));
  CloseFile(first);
  CloseFile(second);
  EXPECT_EQ(CreateFileAnew("media.bmp"), nullptr);
  EXPECT_FALSE(DeleteFileByName("media.bmp"));
  CloseFile(reader);

  SystemFile* held = OpenFileForReading("media.bmp");
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(OpenFileForSharedReading("media.bmp"), nullptr);
  CloseFile(held);
  EXPECT_EQ(ReadFile("media.bmp"), "pixels");
}

TEST_F(SystemFilesTest, CreateReadWriteSeekAndReplace) {
  WriteFile("Old.txt", "old contents");
  SystemFile* file = CreateFileAnew("old.TXT");  // replaces the file that exists
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(FileLength(file), 0);
  EXPECT_EQ(WriteToFile(file, "0123456789", 10), 10u);
  EXPECT_TRUE(SeekFile(file, -4, SeekFrom::kEnd));
  char tail[8] = {};
  EXPECT_EQ(ReadFromFile(file, tail, 8), 4u);
  EXPECT_STREQ(tail, "6789");
  CloseFile(file);
  EXPECT_EQ(ReadFile("Old.txt"), "0123456789");
  EXPECT_FALSE(Exists("old.TXT"));

  // A new file put in place of the one its name finds; one whose name
  // another file took meanwhile is put nowhere, and the names keep what
  // they named.
  SystemFile* made = CreatePrivateNewFile("new.tmp");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(WriteToFile(made, "new", 3), 3u);
  std::filesystem::rename("new.tmp", "taken.tmp");
  WriteFile("new.tmp", "another's");
  EXPECT_EQ(PutMadeFileInPlace("OLD.txt", "new.tmp", made), Placing::kTaken);
  EXPECT_EQ(ReadFile("Old.txt"), "0123456789");
  EXPECT_EQ(ReadFile("new.tmp"), "another's");
  std::filesystem::rename("taken.tmp", "new.tmp");
  EXPECT_EQ(PutMadeFileInPlace("OLD.txt", "new.tmp", made), Placing::kPut);
  CloseFile(made);
  EXPECT_EQ(ReadFile("Old.txt"), "new");
  EXPECT_FALSE(Exists("new.tmp"));

  SystemFile* log = OpenOrCreateFile("log.txt");
  ASSERT_NE(log, nullptr);
  WriteToFile(log, "a", 1);
  CloseFile(log);
  log = OpenOrCreateFile("log.txt");
  SeekFile(log, 0, SeekFrom::kEnd);
  WriteToFile(log, "b", 1);
  CloseFile(log);
  EXPECT_EQ(ReadFile("log.txt"), "ab");
}

// Open files are one file by what they are on disk, whatever name, case or
// link reached them.
TEST_F(SystemFilesTest, SameFileTellsOneFileByAnyName) {
  WriteFile("media.bmp", "pixels");
  WriteFile("other.bmp", "pixels");
  std::filesystem::create_hard_link("media.bmp", "again.bmp");
  SystemFile* first = OpenFileForSharedReading("MEDIA.BMP");
  SystemFile* second = OpenFileForSharedReading("media.bmp");
  SystemFile* linked = OpenFileForSharedReading("again.bmp");
  SystemFile* other = OpenFileForSharedReading("other.bmp");
  ASSERT_TRUE(first && second && linked && other);
  EXPECT_TRUE(SameFile(first, second));
  EXPECT_TRUE(SameFile(first, linked));
  EXPECT_FALSE(SameFile(first, other));
  EXPECT_FALSE(SameFile(first, nullptr));
  EXPECT_FALSE(SameFile(nullptr, nullptr));
  for (SystemFile* file : {first, second, linked, other}) CloseFile(file);
}

// The descriptor this process holds open on path, -1 when none.
int DescriptorOf(const std::string& path) {
  const std::filesystem::path wanted = std::filesystem::absolute(path);
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ignored;
    if (std::filesystem::read_symlink(entry.path(), ignored) == wanted) {
      return std::stoi(entry.path().filename().string());
    }
  }
  return -1;
}

// A close the system refuses (on a disk that stores late, a network's) is
// said, so a file written anew is not taken as complete; a plain one is not.
TEST_F(SystemFilesTest, ACloseTheSystemRefusesIsSaid) {
  SystemFile* plain = OpenOrCreateFile("plain.txt");
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(CloseFile(plain));
  EXPECT_TRUE(CloseFile(nullptr));

  SystemFile* refused = OpenOrCreateFile("refused.txt");
  ASSERT_NE(refused, nullptr);
  const int fd = DescriptorOf("refused.txt");
  ASSERT_GE(fd, 0);
  close(fd);  // its close now fails (EBADF)
  EXPECT_FALSE(CloseFile(refused));
}

TEST_F(SystemFilesTest, PrivateFilesAreNeverWrittenThroughALink) {
  WriteFile("target.txt", "keep");
  std::filesystem::create_symlink("target.txt", "link.txt");
  EXPECT_EQ(CreatePrivateFile("link.txt"), nullptr);
  EXPECT_EQ(ReadFile("target.txt"), "keep");
  SystemFile* plain = CreatePrivateFile("plain.txt");
  EXPECT_NE(plain, nullptr);
  CloseFile(plain);
}

TEST_F(SystemFilesTest, NewFilesAreMadeOnlyWhereNothingIs) {
  WriteFile("taken.txt", "keep");
  std::filesystem::create_symlink("nowhere.txt", "dangling.txt");
  std::filesystem::create_directory("folder");
  for (const char* name : {"taken.txt", "TAKEN.TXT", "dangling.txt", "folder", ""}) {
    EXPECT_EQ(CreateNewFile(name), nullptr) << name;
  }
  EXPECT_EQ(ReadFile("taken.txt"), "keep");
  EXPECT_FALSE(Exists("nowhere.txt"));
  SystemFile* fresh = CreateNewFile("fresh.txt");
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(OpenFileForReading("fresh.txt"), nullptr);  // held without sharing
  CloseFile(fresh);
  // The private file of a write is held the same way until it is whole.
  SystemFile* private_ = CreatePrivateNewFile("private.txt");
  ASSERT_NE(private_, nullptr);
  EXPECT_EQ(OpenFileForReading("private.txt"), nullptr);
  EXPECT_EQ(OpenFileForSharedReading("private.txt"), nullptr);
  CloseFile(private_);
}

TEST_F(SystemFilesTest, FoldersListWorkingFolderAndProgramPath) {
  std::filesystem::create_directory("sub");
  WriteFile("a.txt", "");
  std::vector<std::pair<std::string, bool>> seen;
  ASSERT_TRUE(ListFolder(".", [](const char* name, bool isFolder, void* context) {
    static_cast<std::vector<std::pair<std::string, bool>>*>(context)->push_back({name, isFolder});
  }, &seen));
  std::sort(seen.begin(), seen.end());
  const std::vector<std::pair<std::string, bool>> expected = {
      {".", true}, {"..", true}, {"a.txt", false}, {"sub", true}};
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(ListFolder("no-such-folder", [](const char*, bool, void*) {}, nullptr));

  ASSERT_TRUE(ChangeWorkingFolder("sub"));
  char folder[4096];
  ASSERT_TRUE(GetWorkingFolder(folder, sizeof folder));
  EXPECT_EQ(std::string(folder), WorkFolder() + "sub");
  EXPECT_FALSE(GetWorkingFolder(folder, 4));
  EXPECT_TRUE(ChangeWorkingFolder("..\\"));
  EXPECT_FALSE(ChangeWorkingFolder("missing"));

  const std::string program = ProgramFilePath();
  EXPECT_EQ(program.substr(program.rfind('/') + 1), "desktop_system_tests");
}

TEST_F(SystemFilesTest, TemporaryFoldersEndInASlashAndStayPrivate) {
  EXPECT_EQ(TemporaryFolder(), TempFolder());
  setenv("TMPDIR", (TempFolder() + "no-slash").c_str(), 1);
  EXPECT_EQ(TemporaryFolder(), TempFolder() + "no-slash/");
  setenv("TMPDIR", "", 1);
  EXPECT_EQ(TemporaryFolder(), "/tmp/");

  setenv("TMPDIR", TempFolder().c_str(), 1);
  const std::string mine = "quorral-" + std::to_string(getuid());
  // A link planted under the folder's name is never followed: the run
  // makes a private folder of its own beside it, and keeps it.
  std::filesystem::create_directory(TempFolder() + "elsewhere");
  std::filesystem::create_directory_symlink(TempFolder() + "elsewhere", TempFolder() + mine);
  const std::string fresh = PrivateTemporaryFolder();
  EXPECT_EQ(fresh.rfind(TempFolder() + mine + "-", 0), 0u) << fresh;
  struct stat info;
  ASSERT_EQ(lstat(fresh.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(PrivateTemporaryFolder(), fresh);
  std::filesystem::remove(TempFolder() + mine);
  // So is a folder others may write to.
  std::filesystem::create_directory(TempFolder() + mine);
  chmod((TempFolder() + mine).c_str(), 0777);
  EXPECT_EQ(PrivateTemporaryFolder(), fresh);
  chmod((TempFolder() + mine).c_str(), 0700);
  EXPECT_EQ(PrivateTemporaryFolder(), TempFolder() + mine + "/");
}

}  // namespace
