// What the desktop program's writes may replace, and what a replaced file
// keeps, on every path that writes a file: a read-only file (no write
// permission for its owner) is written by no user, root included; a file
// the running user may not write is left alone; a replaced file keeps its
// permission bits (and, written by root, its owner), a new one gets the
// usual mode.

#include <SDL.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/file_channel.h"
#include "core/file_system_commands.h"
#include "core/replacing_file.h"
#include "core/temp_folder.h"
#include "desktop/platform/sdl_end_signals.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/shared_machine_writes.h"
#include "tests/support/write_paths.h"
#include "tests/support/writes_beside_readers.h"

namespace {

class WriteAccessTest : public ScratchFolder {
 protected:
  // Where a path writes for the user uid.
  std::string HostFile(const WritePath& path, uid_t user) const {
    if (!path.inTemporaryFolder) return WorkFolder() + path.file;
    return TempFolder() + "quorral-" + std::to_string(user) + "/" + path.file;
  }

  // The folders an ordinary user works in: the work folder anyone may write
  // (no sticky bit: a name of another user's there can be replaced), and
  // that user's own private temporary folder.
  void OpenFoldersToTheOrdinaryUser() {
    const std::string root = WorkFolder() + "..";
    ASSERT_EQ(chmod(root.c_str(), 0755), 0);
    ASSERT_EQ(chmod(WorkFolder().c_str(), 0777), 0);
    const std::string own = TempFolder() + "quorral-" + std::to_string(kOrdinaryUser);
    std::filesystem::create_directory(own);
    ASSERT_EQ(chown(own.c_str(), kOrdinaryUser, kOrdinaryGroup), 0);
    ASSERT_EQ(chmod(own.c_str(), 0700), 0);
    // And the running user's, where its archive members go.
    ASSERT_FALSE(PrivateTemporaryFolder().empty());
  }

  // The work folder for the tables of a machine others share; the
  // private temporary folder of each user is no folder to share.
  WriteSite Site() const {
    return {[this](const WritePath& path) { return HostFile(path, geteuid()); },
            [this](const WritePath& path) {
              return path.inTemporaryFolder ? HostFile(path, geteuid()) : path.file;
            },
            [](const WritePath& path) { return !path.inTemporaryFolder; }, ""};
  }

  // The private temporary folder of a user, where its writes make a new
  // file for a file written in place whose folder takes none.
  std::string PrivateFolderOf(uid_t user) const {
    return TempFolder() + "quorral-" + std::to_string(user);
  }
};

// The program's handlers of end signals over SDL's, as the program runs
// them where it was not started to ignore them (a test run in the
// background may be), and the first end signal of a kind, which SDL turns
// into a quit.
void TakeEndSignals(int kind) {
  signal(kind, SIG_DFL);
  SDL_Init(SDL_INIT_EVENTS);
  HoldSdlEndSignals();
  raise(kind);
}

// Root included: its own file of mode 0444 stays as it was on every path,
// which answers as a write that cannot be made answers; so does such a file
// whose name differs from the one written only in case, which the look-up
// finds, and no second file comes beside it.
TEST_F(WriteAccessTest, AReadOnlyFileIsWrittenByNoPath) {
  ASSERT_FALSE(PrivateTemporaryFolder().empty());
  for (const WritePath& path : WritePaths()) {
    for (const bool twin : {false, true}) {
      const std::string named = HostFile(path, geteuid());
      const std::string file = twin ? CaseTwin(named) : named;
      const Access readOnly{0444, geteuid(), getegid()};
      PlaceUsersFile(file, readOnly);
      const std::string name = path.inTemporaryFolder ? named : path.file;
      const std::string what = std::string(path.what) + (twin ? ", case twin" : "");
      EXPECT_EQ(path.run(name.c_str()), path.refused) << what;
      EXPECT_EQ(ReadFile(file), kUsersFile) << what;
      EXPECT_EQ(AccessOf(file), readOnly) << what;
      EXPECT_FALSE(twin && Exists(named)) << what;
      EXPECT_EQ(NewFilesBeside(named), std::vector<std::string>{}) << what;
      std::filesystem::remove(file);
    }
  }
}

// An ordinary user (uid 65534), in a folder anyone may write: the user's
// own read-only file, and another user's file it may read but not write,
// stay as they were, owner and mode too, on every path.
TEST_F(WriteAccessTest, AnOrdinaryUserWritesNeitherItsReadOnlyFileNorAnothersFile) {
  REQUIRE_THE_ORDINARY_USER();
  OpenFoldersToTheOrdinaryUser();
  for (const WritePath& path : WritePaths()) {
    for (const UnwritableFile& f : kUnwritableForTheOrdinaryUser) {
      const std::string file = HostFile(path, kOrdinaryUser);
      PlaceUsersFile(file, f.access);
      const std::string name = path.inTemporaryFolder ? file : path.file;
      const OrdinaryUserRun run = RunAsOrdinaryUser([&] { return path.run(name.c_str()); });
      EXPECT_EQ(run.answer, path.refused) << path.what << ", " << f.whose;
      EXPECT_EQ(ReadFile(file), kUsersFile) << path.what << ", " << f.whose;
      EXPECT_EQ(AccessOf(file), f.access) << path.what << ", " << f.whose;
      EXPECT_EQ(NewFilesBeside(file), std::vector<std::string>{}) << path.what << ", " << f.whose;
    }
  }
}

// A replaced file keeps its permission bits: a private file stays private.
// A new file gets the usual mode, 0666 less the umask.
TEST_F(WriteAccessTest, AReplacedFileKeepsItsModeAndANewOneGetsTheUsualMode) {
  ASSERT_FALSE(PrivateTemporaryFolder().empty());
  const mode_t umaskBefore = umask(002);
  for (const WritePath& path : WritePaths()) {
    const std::string file = HostFile(path, geteuid());
    const std::string name = path.inTemporaryFolder ? file : path.file;
    for (const mode_t mode : {0600, 0640, 0604}) {
      PlaceUsersFile(file, {mode, geteuid(), getegid()});
      path.run(name.c_str());
      const std::string written = ReadFile(file);
      EXPECT_TRUE(written != kUsersFile && !written.empty()) << path.what << " " << mode;
      EXPECT_EQ(AccessOf(file), (Access{mode, geteuid(), getegid()})) << path.what;
    }
    std::filesystem::remove(file);
    path.run(name.c_str());
    EXPECT_EQ(AccessOf(file), (Access{0664, geteuid(), getegid()})) << path.what;
  }
  umask(umaskBefore);
}

// Root writing another user's file keeps that user its owner, so the user
// can still write it; its group and mode stay too.
TEST_F(WriteAccessTest, RootKeepsTheOwnerOfTheFileItReplaces) {
  REQUIRE_THE_ORDINARY_USER();  // root, and a user to own the file
  ASSERT_FALSE(PrivateTemporaryFolder().empty());
  for (const WritePath& path : WritePaths()) {
    const std::string file = HostFile(path, geteuid());
    const std::string name = path.inTemporaryFolder ? file : path.file;
    const Access users{0640, kOrdinaryUser, kOrdinaryGroup};
    PlaceUsersFile(file, users);
    path.run(name.c_str());
    EXPECT_NE(ReadFile(file), kUsersFile) << path.what;
    EXPECT_EQ(AccessOf(file), users) << path.what;
  }
}

// Owner, group, access control list and second names are kept, and a
// folder that refuses a rename over another user's file refuses none of
// these writes: the file is written in place (see shared_machine_writes.h).
TEST_F(WriteAccessTest, AWriteKeepsWhatTheFileWasWhereARenameWouldNot) {
  REQUIRE_THE_ORDINARY_USER();
  OpenFoldersToTheOrdinaryUser();
  ASSERT_FALSE(PrivateTemporaryFolder().empty());
  ExpectWritesKeepTheFile(Site());
}

// No write goes through a link another user puts under the file's name or
// the new file's, at any step of the write.
TEST_F(WriteAccessTest, NoWriteFollowsALinkPlantedWhileItWrites) {
  REQUIRE_THE_ORDINARY_USER();
  OpenFoldersToTheOrdinaryUser();
  ExpectNoLinkLeadsAWrite(Site(), WorkFolder() + "../victim");
}

// A private file's new contents are open to no one else while written.
TEST_F(WriteAccessTest, NoOneElseOpensAPrivateFileBeingWritten) {
  REQUIRE_THE_ORDINARY_USER();
  OpenFoldersToTheOrdinaryUser();
  ExpectNoOneElseReadsAFileBeingWritten(Site());
}

// Nothing another user puts beside a file keeps its owner from writing it.
TEST_F(WriteAccessTest, NothingPlantedBesideAFileBlocksItsWrite) {
  REQUIRE_THE_ORDINARY_USER();
  OpenFoldersToTheOrdinaryUser();
  ExpectNothingPlantedBesideAFileBlocksItsWrite(Site());
}

// A new file another user swaps at the last step is never put in place.
TEST_F(WriteAccessTest, ASwappedNewFileIsNeverPutInPlace) {
  REQUIRE_THE_ORDINARY_USER();
  OpenFoldersToTheOrdinaryUser();
  ExpectASwappedNewFileIsNeverPutInPlace(Site(), WorkFolder() + "../victim");
}

// A second end signal at any step of a write cuts no file in half and
// leaves nothing of the write's own.
TEST_F(WriteAccessTest, AWriteEndedAtOnceLeavesOneWholeFile) {
  REQUIRE_THE_ORDINARY_USER();
  OpenFoldersToTheOrdinaryUser();
  ExpectAWriteEndedAtOnceLeavesOneWholeFile(
      Site(), [this](uid_t user) { return PrivateFolderOf(user); }, {SIGINT, SIGTERM},
      TakeEndSignals);
}

TEST_F(WriteAccessTest, WhatAKilledWriteLeftIsRemovedByTheNext) {
  REQUIRE_THE_ORDINARY_USER();
  OpenFoldersToTheOrdinaryUser();
  ExpectWhatAKilledWriteLeftIsRemovedByTheNext(
      Site(), [this](uid_t user) { return PrivateFolderOf(user); });
}

// A file the user may write but not read (0200) is held while a channel
// writes it, as every file being written is: another of the user's
// programs cannot open it for writing meanwhile.
TEST_F(WriteAccessTest, AWriteOnlyFileBeingWrittenIsHeld) {
  REQUIRE_THE_ORDINARY_USER();
  OpenFoldersToTheOrdinaryUser();
  PlaceUsersFile(WorkFolder() + "secret.dat", {0200, kOrdinaryUser, kOrdinaryGroup});
  HeldByUser writing(kOrdinaryUser, kOrdinaryGroup, [] {
    return FILEOPEN(0, BasicString("secret.dat"), 0) != 0 ? std::string("1") : std::string("0");
  });
  ASSERT_TRUE(writing.ran) << writing.why;
  ASSERT_EQ(writing.answer, "1");
  const OrdinaryUserRun other = RunAsOrdinaryUser([] {
    const double opened = FILEOPEN(1, BasicString("secret.dat"), 0);
    FILECLOSE(1);
    return opened != 0 ? std::string("1") : std::string("0");
  });
  EXPECT_EQ(other.answer, "0");
  writing.End();
  EXPECT_EQ(ReadFile(WorkFolder() + "secret.dat"), kUsersFile);
}

// On a disk without room for the file written in place to grow, the write
// fails before the file's first byte is covered: the old file stays whole.
// (In a private mount of a small memory file system, in a child of its own.)
TEST_F(WriteAccessTest, AFullDiskKeepsAFileWrittenInPlaceWhole) {
  REQUIRE_THE_ORDINARY_USER();  // root, to mount
  const std::string old(300 << 10, 'o');
  WriteFile("newer.bin", std::string(600 << 10, 'n'));
  std::filesystem::create_directory("disk");
  const OrdinaryUserRun run = RunAsUser(geteuid(), getegid(), [&] {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", "disk", "tmpfs", 0, "size=1m") != 0) {
      return std::string("no disk of its own: ") + std::strerror(errno);
    }
    WriteFile("disk/save.dat", old);
    // A second name: the file is written in place.
    if (link("disk/save.dat", "disk/save.second") != 0) return std::string("no second name");
    SetRuntimeError(kErrorNone);
    FILECOPY(BasicString("newer.bin"), BasicString("disk/save.dat"));
    const bool whole = ReadFile("disk/save.dat") == old;
    return std::string(whole ? "old file whole" : "old file changed") + ", error " +
           std::to_string(static_cast<int>(engineSettings.errorCode)) + ", " +
           std::to_string(NewFilesIn("disk").size()) + " new files left";
  });
  ASSERT_TRUE(run.ran) << run.why;
  EXPECT_EQ(run.answer, "old file whole, error 3, 0 new files left");
}

// While another program reads the file (a channel, a medium), the user's
// own or another user's who may only read it, a write replaces it only by
// a rename, which leaves the reader the old bytes; where only a write in
// place keeps the file, the write is refused (see writes_beside_readers.h).
TEST_F(WriteAccessTest, AWriteBesideAReaderLeavesItTheOldBytes) {
  REQUIRE_THE_ORDINARY_USER();
  OpenFoldersToTheOrdinaryUser();
  ASSERT_FALSE(PrivateTemporaryFolder().empty());
  ExpectReadersKeepTheirBytes(Site());
}

// A deletion beside a reader of the file is refused, and says so.
TEST_F(WriteAccessTest, ADeletionBesideAReaderIsRefusedAndSaysSo) {
  REQUIRE_THE_ORDINARY_USER();
  OpenFoldersToTheOrdinaryUser();
  ExpectADeletionBesideAReaderIsRefused(WorkFolder() + "doomed.txt", "doomed.txt", "");
}

TEST_F(WriteAccessTest, AFileMadeReadOnlyWhileAChannelWritesItStays) {
  ExpectAFileMadeReadOnlyWhileWrittenStays(WorkFolder(), "");
}

TEST_F(WriteAccessTest, AFailedCopyLeavesTheTargetAsItWas) {
  ExpectAFailedCopyLeavesTheTarget(WorkFolder());
}

}  // namespace
