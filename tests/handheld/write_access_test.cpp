// What the handheld program's writes may replace, and what a replaced file
// keeps, on every path that writes a file on the card: a read-only file
// (no write permission for its owner) is written by no user, root
// included, and the refusal is said as every write that cannot be made
// says it; a file the running user may not write is left alone; a replaced
// file keeps its permission bits (and, written by root, its owner), a new
// one gets the usual mode.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "core/replacing_file.h"
#include "handheld/display/end_signals.h"
#include "tests/handheld/handheld_fixture.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/shared_machine_writes.h"
#include "tests/support/write_paths.h"
#include "tests/support/writes_beside_readers.h"

namespace {

const std::string kCantWrite = "ok, write mode - simply fopen now (0)\ncan't write to file: ";

class WriteAccessTest : public HandheldTest {
 protected:
  // The name a path writes, as the program names it: archive members go
  // to the card's root.
  static std::string DeviceName(const WritePath& path) {
    return path.inTemporaryFolder ? "/mnt/sd/" + path.file : path.file;
  }
  std::string HostFile(const WritePath& path) const {
    return Card(path.inTemporaryFolder ? "/mnt/sd/" + path.file : "/mnt/sd/game/" + path.file);
  }
  static bool Exists(const std::string& hostFile) {
    struct stat info;
    return lstat(hostFile.c_str(), &info) == 0;
  }
  std::string ReadHostFile(const std::string& hostFile) const {
    return ReadCardFile(hostFile.substr(Card("").size()));
  }

  // The card's folders an ordinary user works in, which anyone may write
  // (no sticky bit: a name of another user's there can be replaced).
  void OpenCardToTheOrdinaryUser() {
    for (const char* folder : {"", "/mnt"}) ASSERT_EQ(chmod(Card(folder).c_str(), 0755), 0);
    for (const char* folder : {"/mnt/sd", "/mnt/sd/game"}) {
      ASSERT_EQ(chmod(Card(folder).c_str(), 0777), 0);
    }
  }

  WriteSite Site() const {
    return {[this](const WritePath& path) { return HostFile(path); },
            [](const WritePath& path) { return DeviceName(path); },
            [](const WritePath&) { return true; }, ChildOutputPath()};
  }
};

// Root included: its own file of mode 0444 stays as it was on every path,
// which answers as a write that cannot be made answers and says so; so
// does such a file whose name differs from the one written only in case,
// which the look-up finds, and no second file comes beside it.
TEST_F(WriteAccessTest, AReadOnlyFileIsWrittenByNoPath) {
  for (const WritePath& path : WritePaths()) {
    for (const bool twin : {false, true}) {
      const std::string named = HostFile(path);
      const std::string file = twin ? CaseTwin(named) : named;
      const Access readOnly{0444, geteuid(), getegid()};
      PlaceUsersFile(file, readOnly);
      const std::string what = std::string(path.what) + (twin ? ", case twin" : "");
      StartCapture();
      const std::string answer = path.run(DeviceName(path).c_str());
      const std::string printed = EndCapture();
      EXPECT_EQ(answer, path.refused) << what;
      EXPECT_NE(printed.find(kCantWrite), std::string::npos) << what << "\n" << printed;
      EXPECT_EQ(ReadHostFile(file), kUsersFile) << what;
      EXPECT_EQ(AccessOf(file), readOnly) << what;
      EXPECT_FALSE(twin && Exists(named)) << what;
      EXPECT_EQ(NewFilesBeside(named), std::vector<std::string>{}) << what;
      std::remove(file.c_str());
    }
  }
}

// An ordinary user (uid 65534), on a card anyone may write: the user's own
// read-only file, and another user's file it may read but not write, stay
// as they were, owner and mode too, on every path.
TEST_F(WriteAccessTest, AnOrdinaryUserWritesNeitherItsReadOnlyFileNorAnothersFile) {
  REQUIRE_THE_ORDINARY_USER();
  OpenCardToTheOrdinaryUser();
  for (const WritePath& path : WritePaths()) {
    for (const UnwritableFile& f : kUnwritableForTheOrdinaryUser) {
      const std::string file = HostFile(path);
      PlaceUsersFile(file, f.access);
      const std::string name = DeviceName(path);
      const OrdinaryUserRun run =
          RunAsOrdinaryUser([&] { return path.run(name.c_str()); }, ChildOutputPath());
      EXPECT_EQ(run.answer, path.refused) << path.what << ", " << f.whose;
      EXPECT_NE(ChildOutput().find(kCantWrite), std::string::npos)
          << path.what << ", " << f.whose << "\n" << ChildOutput();
      EXPECT_EQ(ReadHostFile(file), kUsersFile) << path.what << ", " << f.whose;
      EXPECT_EQ(AccessOf(file), f.access) << path.what << ", " << f.whose;
      EXPECT_EQ(NewFilesBeside(file), std::vector<std::string>{}) << path.what << ", " << f.whose;
    }
  }
}

// A replaced file keeps its permission bits: a private file stays private.
// A new file gets the usual mode, 0666 less the umask.
TEST_F(WriteAccessTest, AReplacedFileKeepsItsModeAndANewOneGetsTheUsualMode) {
  const mode_t umaskBefore = umask(002);
  for (const WritePath& path : WritePaths()) {
    const std::string file = HostFile(path);
    const std::string name = DeviceName(path);
    for (const mode_t mode : {0600, 0640, 0604}) {
      PlaceUsersFile(file, {mode, geteuid(), getegid()});
      StartCapture();
      path.run(name.c_str());
      EndCapture();
      const std::string written = ReadHostFile(file);
      EXPECT_TRUE(written != kUsersFile && !written.empty()) << path.what << " " << mode;
      EXPECT_EQ(AccessOf(file), (Access{mode, geteuid(), getegid()})) << path.what;
    }
    std::remove(file.c_str());
    StartCapture();
    path.run(name.c_str());
    EndCapture();
    EXPECT_EQ(AccessOf(file), (Access{0664, geteuid(), getegid()})) << path.what;
  }
  umask(umaskBefore);
}

// Root writing another user's file keeps that user its owner, so the user
// can still write it; its group and mode stay too.
TEST_F(WriteAccessTest, RootKeepsTheOwnerOfTheFileItReplaces) {
  REQUIRE_THE_ORDINARY_USER();  // root, and a user to own the file
  for (const WritePath& path : WritePaths()) {
    const std::string file = HostFile(path);
    const Access users{0640, kOrdinaryUser, kOrdinaryGroup};
    PlaceUsersFile(file, users);
    StartCapture();
    path.run(DeviceName(path).c_str());
    EndCapture();
    EXPECT_NE(ReadHostFile(file), kUsersFile) << path.what;
    EXPECT_EQ(AccessOf(file), users) << path.what;
  }
}

// Owner, group, access control list and second names are kept, and a
// folder that refuses a rename over another user's file refuses none of
// these writes: the file is written in place (see shared_machine_writes.h).
TEST_F(WriteAccessTest, AWriteKeepsWhatTheFileWasWhereARenameWouldNot) {
  REQUIRE_THE_ORDINARY_USER();
  OpenCardToTheOrdinaryUser();
  ExpectWritesKeepTheFile(Site());
}

// No write goes through a link another user puts under the file's name or
// the new file's, at any step of the write.
TEST_F(WriteAccessTest, NoWriteFollowsALinkPlantedWhileItWrites) {
  REQUIRE_THE_ORDINARY_USER();
  OpenCardToTheOrdinaryUser();
  ExpectNoLinkLeadsAWrite(Site(), Card("/victim"));
}

// A private file's new contents are open to no one else while written.
TEST_F(WriteAccessTest, NoOneElseOpensAPrivateFileBeingWritten) {
  REQUIRE_THE_ORDINARY_USER();
  OpenCardToTheOrdinaryUser();
  ExpectNoOneElseReadsAFileBeingWritten(Site());
}

// The write onto a name whose case twin exists writes the twin: a copy
// shorter than the twin's old contents leaves none of them behind.
TEST_F(WriteAccessTest, ACopyOntoACaseTwinLeavesOnlyTheCopy) {
  WriteCardFile("/mnt/sd/game/SAVE.DAT", "the old and longer contents");
  WriteCardFile("/mnt/sd/game/src.dat", "copy");
  StartCapture();
  FILECOPY(BasicString("src.dat"), BasicString("save.dat"));
  EndCapture();
  EXPECT_EQ(ReadCardFile("/mnt/sd/game/SAVE.DAT"), "copy");
  EXPECT_FALSE(Exists(Card("/mnt/sd/game/save.dat")));
}

// Nothing another user puts beside a file keeps its owner from writing it.
TEST_F(WriteAccessTest, NothingPlantedBesideAFileBlocksItsWrite) {
  REQUIRE_THE_ORDINARY_USER();
  OpenCardToTheOrdinaryUser();
  ExpectNothingPlantedBesideAFileBlocksItsWrite(Site());
}

// A new file another user swaps at the last step is never put in place.
TEST_F(WriteAccessTest, ASwappedNewFileIsNeverPutInPlace) {
  REQUIRE_THE_ORDINARY_USER();
  OpenCardToTheOrdinaryUser();
  ExpectASwappedNewFileIsNeverPutInPlace(Site(), Card("/victim"));
}

// A second end signal at any step of a write cuts no file in half and
// leaves nothing of the write's own; the card's root is every user's
// temporary folder.
TEST_F(WriteAccessTest, AWriteEndedAtOnceLeavesOneWholeFile) {
  REQUIRE_THE_ORDINARY_USER();
  OpenCardToTheOrdinaryUser();
  ExpectAWriteEndedAtOnceLeavesOneWholeFile(
      Site(), [this](uid_t) { return Card("/mnt/sd"); }, {SIGINT, SIGTERM, SIGHUP}, [](int kind) {
        // As where the program was not started to ignore it.
        signal(kind, SIG_DFL);
        EndSignals::Install();
        raise(kind);
      });
}

TEST_F(WriteAccessTest, WhatAKilledWriteLeftIsRemovedByTheNext) {
  REQUIRE_THE_ORDINARY_USER();
  OpenCardToTheOrdinaryUser();
  ExpectWhatAKilledWriteLeftIsRemovedByTheNext(Site(), [this](uid_t) { return Card("/mnt/sd"); });
}

// While another program reads the file (a channel, a medium), the user's
// own or another user's who may only read it, a write replaces it only by
// a rename, which leaves the reader the old bytes; where only a write in
// place keeps the file, the write is refused (see writes_beside_readers.h).
TEST_F(WriteAccessTest, AWriteBesideAReaderLeavesItTheOldBytes) {
  REQUIRE_THE_ORDINARY_USER();
  OpenCardToTheOrdinaryUser();
  ExpectReadersKeepTheirBytes(Site());
}

// A deletion beside a reader of the file is refused, and says so.
TEST_F(WriteAccessTest, ADeletionBesideAReaderIsRefusedAndSaysSo) {
  REQUIRE_THE_ORDINARY_USER();
  OpenCardToTheOrdinaryUser();
  ExpectADeletionBesideAReaderIsRefused(Card("/mnt/sd/game/doomed.txt"), "doomed.txt",
                                        ChildOutputPath());
}

TEST_F(WriteAccessTest, AFileMadeReadOnlyWhileAChannelWritesItStays) {
  ExpectAFileMadeReadOnlyWhileWrittenStays(Card("/mnt/sd/game"), ChildOutputPath());
}

TEST_F(WriteAccessTest, AFailedCopyLeavesTheTargetAsItWas) {
  StartCapture();
  ExpectAFailedCopyLeavesTheTarget(Card("/mnt/sd/game"));
  EndCapture();
}

}  // namespace
