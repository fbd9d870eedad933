// The desktop program on a machine other users share: a second ordinary
// user (uid 65533) acts against the first (uid 65534) at the step that
// matters. It can neither keep the first user's program from reading a
// file it may only read, nor plant the program's private temporary folder.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/file_channel.h"
#include "core/ini_document.h"
#include "core/line_file_cache.h"
#include "core/pakette_archive.h"
#include "core/runtime_error.h"
#include "core/system_files.h"
#include "core/temp_folder.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/pakette_builder.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/standard_error.h"

namespace {

class SharedMachineTest : public ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    // Both users reach the test's folders; the temporary folder is as
    // /tmp is, writable by all, each name its maker's.
    const std::string root = WorkFolder() + "..";
    ASSERT_EQ(chmod(root.c_str(), 0755), 0);
    ASSERT_EQ(chmod(WorkFolder().c_str(), 0755), 0);
    ASSERT_EQ(chmod(TempFolder().c_str(), 01777), 0);
  }

  // A file of the first user's, which others may read.
  std::string FirstUsersFile(const std::string& name, const std::string& bytes) {
    const std::string path = WorkFolder() + name;
    WriteFile(path, bytes);
    EXPECT_EQ(chown(path.c_str(), kOrdinaryUser, kOrdinaryGroup), 0);
    EXPECT_EQ(chmod(path.c_str(), 0644), 0);
    return path;
  }
};

std::string Flag(bool value) { return value ? "1" : "0"; }

// The mode bits of a folder, as octal text.
std::string ModeOf(const std::string& path) {
  struct stat info = {};
  if (lstat(path.c_str(), &info) != 0) return "none";
  char text[8];
  std::snprintf(text, sizeof text, "%o", static_cast<unsigned>(info.st_mode & 07777));
  return text;
}

// What the first user's program reads of an INI file, through each way
// the engine reads a file.
std::string ReadsOf(const std::string& file) {
  SystemFile* opened = OpenFileForReading(file.c_str());
  std::string answer = Flag(opened != nullptr);
  CloseFile(opened);
  answer += " " + Flag(FILEOPEN(1, BasicString(file.c_str()), 1) != 0);
  FILECLOSE(1);
  answer += " " + std::string(LINEFILEREAD(BasicString(file.c_str()), 1).GetText());
  INISELECT(BasicString(file.c_str()));
  answer += " " + std::string(INIVALUE(BasicString("fight"), BasicString("round")).GetText());
  return answer;
}

bool LockWhole(int fd, int command, short type) {
  struct flock lock = {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return fcntl(fd, command, &lock) == 0;
}

// Each lock the system lets a descriptor opened only for reading take.
struct ReaderLock {
  const char* what;
  std::function<bool(int fd)> take;
};
const ReaderLock kReaderLocks[] = {
    {"whole-file exclusive lock", [](int fd) { return flock(fd, LOCK_EX | LOCK_NB) == 0; }},
    {"whole-file shared lock", [](int fd) { return flock(fd, LOCK_SH | LOCK_NB) == 0; }},
    {"read lock of the open file", [](int fd) { return LockWhole(fd, F_OFD_SETLK, F_RDLCK); }},
    {"read lock of the process", [](int fd) { return LockWhole(fd, F_SETLK, F_RDLCK); }},
};

// The second user, who may only read the first user's file, holds it
// with every lock it can take, and the first user's program reads it as
// though nobody did; a write lock, which would keep readers out, it cannot
// take. The first user's own program holding the file still keeps the
// first user's other programs out, as the platform's "no sharing" does.
TEST_F(SharedMachineTest, AUserWhoMayOnlyReadAFileNeverKeepsItsOwnerFromReadingIt) {
  REQUIRE_THE_ORDINARY_USER();
  const std::string file = FirstUsersFile("settings.ini", "[fight]\r\nround=3\r\n");
  const std::string missing = WorkFolder() + "missing.ini";
  const std::string free = RunAsOrdinaryUser([&] { return ReadsOf(file); }).answer;
  const std::string absent = RunAsOrdinaryUser([&] { return ReadsOf(missing); }).answer;
  ASSERT_EQ(free, "1 1 round=3 3");
  ASSERT_NE(absent, free);

  for (const ReaderLock& lock : kReaderLocks) {
    HeldByUser second(kSecondUser, kSecondGroup, [&] {
      const int fd = open(file.c_str(), O_RDONLY);
      std::string answer = Flag(fd >= 0 && lock.take(fd));
      // What would shut the owner out needs a descriptor that may write.
      answer += " " + Flag(fd >= 0 && LockWhole(fd, F_OFD_SETLK, F_WRLCK));
      answer += " " + Flag(open(file.c_str(), O_RDWR) >= 0);
      return answer;
    });
    if (!second.ran) GTEST_FAIL() << second.why;
    ASSERT_EQ(second.answer, "1 0 0") << lock.what;
    EXPECT_EQ(RunAsOrdinaryUser([&] { return ReadsOf(file); }).answer, free) << lock.what;
  }

  HeldByUser own(kOrdinaryUser, kOrdinaryGroup,
                 [&] { return Flag(OpenFileForReading(file.c_str()) != nullptr); });
  ASSERT_EQ(own.answer, "1");
  EXPECT_EQ(RunAsOrdinaryUser([&] { return ReadsOf(file); }).answer, absent);
  own.End();
  EXPECT_EQ(RunAsOrdinaryUser([&] { return ReadsOf(file); }).answer, free);
}

// Whatever lock the second user, who may only read the first user's file,
// holds on it (the writer's mark included), the first user's program saves
// it by a rename; only a save that a rename would not keep (a second name)
// waits for a reader that holds the file's bytes as the engine's readers
// do (a lock other programs than the engine take holds nothing of it).
TEST_F(SharedMachineTest, AUserWhoMayOnlyReadAFileNeverKeepsItsOwnerFromSavingItByARename) {
  REQUIRE_THE_ORDINARY_USER();
  const std::string folder = WorkFolder() + "first";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  ASSERT_EQ(chown(folder.c_str(), kOrdinaryUser, kOrdinaryGroup), 0);
  const std::string file = folder + "/save.txt";
  std::vector<ReaderLock> locks(std::begin(kReaderLocks), std::end(kReaderLocks));
  locks.push_back({"read lock of the writer's mark", [](int fd) {
                     struct flock lock = {};
                     lock.l_type = F_RDLCK;
                     lock.l_whence = SEEK_SET;
                     lock.l_start = off_t{1} << 62;
                     return fcntl(fd, F_OFD_SETLK, &lock) == 0;
                   }});
  // The locks that hold the bytes: the system's record locks of them.
  const auto holdsBytes = [](const ReaderLock& lock) {
    return std::string(lock.what).rfind("read lock of the ", 0) == 0 &&
           std::string(lock.what) != "read lock of the writer's mark";
  };
  for (const ReaderLock& lock : locks) {
    for (const bool secondName : {false, true}) {
      const std::string what = std::string(lock.what) + (secondName ? ", a second name" : "");
      FirstUsersFile("first/save.txt", "old save");
      std::filesystem::remove(file + ".second");
      if (secondName) std::filesystem::create_hard_link(file, file + ".second");
      HeldByUser second(kSecondUser, kSecondGroup, [&] {
        const int fd = open(file.c_str(), O_RDONLY);
        return Flag(fd >= 0 && lock.take(fd));
      });
      if (!second.ran) GTEST_FAIL() << second.why;
      ASSERT_EQ(second.answer, "1") << what;
      const OrdinaryUserRun save = RunAsOrdinaryUser([&] {
        const double opened = FILEOPEN(0, BasicString(file.c_str()), 0);
        if (opened != 0) FILEWRITELINE(0, BasicString("new save"));
        FILECLOSE(0);
        return Flag(opened != 0);
      });
      const bool kept = secondName && holdsBytes(lock);
      EXPECT_EQ(save.answer, kept ? "0" : "1") << what;
      EXPECT_EQ(ReadFile(file), kept ? "old save" : "new save\r\n") << what;
    }
  }
}

// The second user makes the first user's usual temporary folder first, in
// each way it can; the first user's program then serves archive members
// and keeps its error log in a folder of its own, which only it may enter,
// and says once where the log is. A link to a private folder of the first
// user's is no folder of the program's either: nothing lands there.
TEST_F(SharedMachineTest, AnotherUsersFolderUnderTheUsualNameIsNeverUsed) {
  REQUIRE_THE_ORDINARY_USER();
  const std::string usual = TempFolder() + "quorral-" + std::to_string(kOrdinaryUser);
  const std::string archive =
      FirstUsersFile("media.pkx", PaketteBuilder().AddFile("pause.png", "pause bytes").Build());
  const std::string users = WorkFolder() + "private";
  const struct {
    const char* what;
    std::function<std::string()> plant;
  } plants[] = {
      {"a private folder of its own", [&] { return Flag(mkdir(usual.c_str(), 0700) == 0); }},
      {"a folder open to all",
       [&] { return Flag(mkdir(usual.c_str(), 0777) == 0 && chmod(usual.c_str(), 0777) == 0); }},
      {"a link to a folder of its own",
       [&] {
         const std::string target = TempFolder() + "second";
         return Flag(mkdir(target.c_str(), 0777) == 0 && chmod(target.c_str(), 0777) == 0 &&
                     symlink(target.c_str(), usual.c_str()) == 0);
       }},
      {"a link to the first user's private folder",
       [&] { return Flag(symlink(users.c_str(), usual.c_str()) == 0); }},
  };
  for (const auto& plant : plants) {
    std::filesystem::remove_all(usual);
    std::filesystem::remove_all(TempFolder() + "second");
    std::filesystem::remove_all(users);
    ASSERT_EQ(mkdir(users.c_str(), 0700), 0);
    ASSERT_EQ(chown(users.c_str(), kOrdinaryUser, kOrdinaryGroup), 0);
    const OrdinaryUserRun planted = RunAsUser(kSecondUser, kSecondGroup, plant.plant);
    if (!planted.ran) GTEST_FAIL() << planted.why;
    ASSERT_EQ(planted.answer, "1") << plant.what;

    const OrdinaryUserRun first = RunAsOrdinaryUser([&] {
      PaketteArchive media;
      std::snprintf(media.archivePath, sizeof media.archivePath, "%s", archive.c_str());
      char out[1024] = {};
      const int32_t found = ResolvePaketteFile(&media, "pause.png", out, sizeof out);
      const std::string folder = PrivateTemporaryFolder();
      struct stat info = {};
      const bool own = !folder.empty() && lstat(folder.c_str(), &info) == 0 &&
                       S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
                       (info.st_mode & 0777) == 0700;
      const std::string served = found == 1 ? ReadFile(out) : std::string("<not served>");
      const bool inside = std::string(out).rfind(folder, 0) == 0;
      // The error log: the temporary folder is not the user's alone. It
      // starts empty, as at the program's start.
      const std::string said = StandardErrorOf([] {
        std::remove(ErrorLogPath().c_str());
        AppendErrorLog("fault");
        AppendErrorLog("more");
      });
      const bool logged = ErrorLogPath() == folder + "ErrorLog.txt" &&
                          ReadFile(folder + "ErrorLog.txt") == "fault\r\nmore\r\n";
      media.DeleteLastTempFile();
      return served + " " + Flag(own) + Flag(inside) + Flag(logged) + " " +
             Flag(folder == usual + "/") + " " +
             Flag(said == "The error log is " + folder + "ErrorLog.txt\n");
    });
    EXPECT_EQ(first.answer, "pause bytes 111 0 1") << plant.what;
    EXPECT_TRUE(std::filesystem::is_empty(users)) << plant.what;
  }
}

// The first user's own usual folder is used where others may at most look
// in, narrowed to the user alone, and nothing is said; one others may write
// is not used, whatever was put in it.
TEST_F(SharedMachineTest, TheUsersOwnUsualFolderIsNarrowedWhereOthersCouldOnlyLookIn) {
  REQUIRE_THE_ORDINARY_USER();
  const std::string usual = TempFolder() + "quorral-" + std::to_string(kOrdinaryUser);
  const std::string notes = FirstUsersFile("notes.txt", "the first user's notes");
  const struct {
    mode_t mode;
    const char* expected;  // used, the usual folder's mode after, said
  } rows[] = {{0700, "1 700 "},     {0755, "1 700 "},     {0711, "1 700 "},    {0750, "1 700 "},
              {0777, "0 777 said"}, {0775, "0 775 said"}, {0733, "0 733 said"}};
  for (const auto& row : rows) {
    std::filesystem::remove_all(usual);
    const OrdinaryUserRun made = RunAsOrdinaryUser([&] {
      return Flag(mkdir(usual.c_str(), row.mode) == 0 && chmod(usual.c_str(), row.mode) == 0);
    });
    ASSERT_EQ(made.answer, "1");
    // What another user could put where it may write.
    const std::string planted = usual + "/ErrorLog.txt";
    if ((row.mode & 002) != 0) {
      ASSERT_EQ(RunAsUser(kSecondUser, kSecondGroup,
                          [&] { return Flag(symlink(notes.c_str(), planted.c_str()) == 0); })
                    .answer,
                "1");
    }
    const OrdinaryUserRun first = RunAsOrdinaryUser([&] {
      std::string folder;
      const std::string said = StandardErrorOf([&] {
        folder = PrivateTemporaryFolder();
        AppendErrorLog("fault");
      });
      return Flag(folder == usual + "/") + " " + ModeOf(usual) + " " + (said.empty() ? "" : "said");
    });
    EXPECT_EQ(first.answer, row.expected) << std::oct << row.mode;
    EXPECT_EQ(ReadFile(notes), "the first user's notes") << std::oct << row.mode;
  }
}

// Where the usual name is another user's, the user's later runs find the
// folder the first made again (1,000 runs make one folder, not 1,000),
// passing over what only looks like it: another user's, a link to a
// private folder of the user's, one of the user's that others may read or
// write.
TEST_F(SharedMachineTest, LaterRunsFindTheUsersOwnFolderAgain) {
  REQUIRE_THE_ORDINARY_USER();
  const std::string usual = TempFolder() + "quorral-" + std::to_string(kOrdinaryUser);
  const std::string users = WorkFolder() + "private";
  ASSERT_EQ(mkdir(users.c_str(), 0700), 0);
  ASSERT_EQ(chown(users.c_str(), kOrdinaryUser, kOrdinaryGroup), 0);
  const OrdinaryUserRun second = RunAsUser(kSecondUser, kSecondGroup, [&] {
    return Flag(mkdir(usual.c_str(), 0700) == 0 && mkdir((usual + "-000000").c_str(), 0700) == 0 &&
                symlink(users.c_str(), (usual + "-000001").c_str()) == 0);
  });
  if (!second.ran) GTEST_FAIL() << second.why;
  ASSERT_EQ(second.answer, "1");
  ASSERT_EQ(RunAsOrdinaryUser([&] {
              return Flag(mkdir((usual + "-000002").c_str(), 0755) == 0 &&
                          chmod((usual + "-000002").c_str(), 0755) == 0 &&
                          mkdir((usual + "-000003").c_str(), 0777) == 0 &&
                          chmod((usual + "-000003").c_str(), 0777) == 0);
            }).answer,
            "1");
  const auto run = [&] {
    return RunAsOrdinaryUser([] {
             const std::string folder = PrivateTemporaryFolder();
             AppendErrorLog("fault");
             return folder + " " + ModeOf(folder);
           })
        .answer;
  };
  const std::string firstRun = run();
  ASSERT_EQ(firstRun.rfind(usual + "-", 0), 0u) << firstRun;
  EXPECT_EQ(firstRun.substr(firstRun.size() - 4), " 700") << firstRun;
  for (const char* decoy : {"-000000/", "-000001/", "-000002/", "-000003/"}) {
    EXPECT_NE(firstRun.rfind(usual + decoy, 0), 0u) << firstRun;
  }
  for (int i = 0; i < 5; ++i) EXPECT_EQ(run(), firstRun);
  int folders = 0;
  for (const auto& entry : std::filesystem::directory_iterator(TempFolder())) {
    folders += entry.path().filename().string().rfind(
                   "quorral-" + std::to_string(kOrdinaryUser) + "-", 0) == 0;
  }
  EXPECT_EQ(folders, 5);
  EXPECT_TRUE(std::filesystem::is_empty(users));
  EXPECT_EQ(ModeOf(usual + "-000002"), "755");
}

}  // namespace
