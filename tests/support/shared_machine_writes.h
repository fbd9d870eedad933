#pragma once
// Every write path (write_paths.h) on a machine other users share: run by
// root and by an ordinary user, each in a child process (a write that ends
// the program ends only the child), against files a rename would not keep
// (another owner or group, an access control list, a second name, a folder
// that refuses the rename) and against another user's process (intruder.h)
// that plants links and opens files at every step a write passes
// (ReplacingFile::WatchSteps). Both programs' tests run these tables over
// their own folders.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/replacing_file.h"
#include "tests/support/intruder.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/program_end_guard.h"
#include "tests/support/write_paths.h"

// Where the fixture of a program lays a path's file out.
struct WriteSite {
  // The host path of the file a path writes, and the name the program gives.
  std::function<std::string(const WritePath&)> hostFile;
  std::function<std::string(const WritePath&)> name;
  // Whether the path's folder may be given another owner and mode (not the
  // desktop's private temporary folder of each user).
  std::function<bool(const WritePath&)> folderMayBeShared;
  // Where a child's printing goes; empty for the test's own output.
  std::string childOutput;
};

namespace shared_machine_detail {

inline const char* const kAclName = "system.posix_acl_access";

// An access control list that also lets uid 65534 read and write, over the
// file's mode 0660: owner, that user, the owning group, the mask, others.
inline std::string AclAdmittingTheOrdinaryUser() {
  std::string acl;
  auto add = [&acl](uint32_t value, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) acl += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  add(2, 4);  // the list's version
  const uint32_t kAnyone = 0xFFFFFFFFu;
  const struct { uint16_t tag, perm; uint32_t id; } entries[] = {
      {0x01, 6, kAnyone}, {0x02, 6, kOrdinaryUser}, {0x04, 6, kAnyone},
      {0x10, 6, kAnyone}, {0x20, 0, kAnyone}};
  for (const auto& e : entries) {
    add(e.tag, 2);
    add(e.perm, 2);
    add(e.id, 4);
  }
  return acl;
}

inline bool HasAcl(const std::string& path) {
  return lgetxattr(path.c_str(), kAclName, nullptr, 0) > 0;
}

inline ino_t InodeOf(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

inline std::string ReadBytes(const std::string& path) {
  std::string bytes;
  if (FILE* in = std::fopen(path.c_str(), "rb")) {
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) bytes.append(chunk, n);
    std::fclose(in);
  }
  return bytes;
}

inline std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

// Paths that read the file before they write it back read nothing of a
// file the user may only write.
inline bool ReadsFirst(const WritePath& path) {
  const std::string what = path.what;
  return what == "line file write-back" || what == "INI write-back";
}

inline const char* const kStepNames[] = {"the old file held", "the new file made",
                                         "the new file whole"};

// What the intruder does at each step of the write in progress.
struct Watch {
  Intruder* intruder = nullptr;
  ReplacingFile::Step step = ReplacingFile::Step::kHeld;
  std::function<void()> act;
};
inline Watch watch;

inline void OnStep(ReplacingFile::Step step, const char*, const char*) {
  if (watch.act && step == watch.step) watch.act();
}

}  // namespace shared_machine_detail

inline const std::vector<ReplacingFile::Step> kWriteSteps = {
    ReplacingFile::Step::kHeld, ReplacingFile::Step::kMade, ReplacingFile::Step::kWhole};

// A file whose owner, group, access control list or other names a rename
// would not keep, or whose folder refuses a rename over it.
struct KeptFile {
  const char* what;
  bool byOrdinaryUser;  // written by uid 65534, else by root
  Access folder;        // the folder's (with its sticky bit)
  Access file;
  enum Extra { kNothing, kAcl, kSecondName } extra;
  bool writeOnly;  // paths that read first are left out
};

inline const KeptFile kKeptFiles[] = {
    {"a shared group file, written by a member of the group", true, {0775, 0, kOrdinaryGroup},
     {0664, 0, kOrdinaryGroup}, KeptFile::kNothing, false},
    {"root's 0666 file in a folder anyone may write (sticky), written by a user", true,
     {01777, 0, 0}, {0666, 0, 0}, KeptFile::kNothing, false},
    {"root's 0666 file in a folder only root may write, written by a user", true,
     {0755, 0, 0}, {0666, 0, 0}, KeptFile::kNothing, false},
    {"a user's own file of a group not its own", true, {0777, 0, 0}, {0664, kOrdinaryUser, 0},
     KeptFile::kNothing, false},
    {"a user's own write-only file", true, {0777, 0, 0}, {0200, kOrdinaryUser, kOrdinaryGroup},
     KeptFile::kNothing, true},
    {"root's file a user may write but not read, in a folder anyone may write (sticky)", true,
     {01777, 0, 0}, {0622, 0, 0}, KeptFile::kNothing, true},
    {"root's file of the group games, written by root", false, {0755, 0, 0}, {0664, 0, 60},
     KeptFile::kNothing, false},
    {"a user's file of its own group, written by root", false, {0755, 0, 0},
     {0640, kOrdinaryUser, kOrdinaryGroup}, KeptFile::kNothing, false},
    {"root's file with an access control list, written by root", false, {0755, 0, 0},
     {0660, 0, 0}, KeptFile::kAcl, false},
    {"root's file with an access control list, written by the user it admits", true,
     {0777, 0, 0}, {0660, 0, 0}, KeptFile::kAcl, false},
    {"root's file with a second name, written by root", false, {0755, 0, 0}, {0644, 0, 0},
     KeptFile::kSecondName, false},
    {"a user's file with a second name, written by the user", true, {0777, 0, 0},
     {0644, kOrdinaryUser, kOrdinaryGroup}, KeptFile::kSecondName, false},
};

// Lays the folder and file of a row out for path; false (with the reason
// in why) when the machine cannot show the row.
inline bool LayOut(const WriteSite& site, const WritePath& path, const Access& folder,
                   const Access& file, std::string* why) {
  const std::string host = site.hostFile(path);
  const std::string dir = shared_machine_detail::FolderOf(host);
  if (site.folderMayBeShared(path)) {
    if (chown(dir.c_str(), folder.owner, folder.group) != 0 ||
        chmod(dir.c_str(), folder.mode) != 0) {
      *why = "cannot lay out the folder " + dir;
      return false;
    }
  }
  std::filesystem::remove(ReplacingFile::SiblingName(host.c_str()));
  PlaceUsersFile(host, file);
  return true;
}

// Each row, on each path: the write is made (a channel answers 1 and its
// close does not end the program), the file holds the new contents, and
// its owner, group and mode, its access control list and its other name
// are what they were.
inline void ExpectWritesKeepTheFile(const WriteSite& site) {
  using namespace shared_machine_detail;
  // What each path makes of the user's file where a rename keeps all: root's
  // own file, nothing else to it. A file written in place holds just that.
  std::map<std::string, std::string> expected;
  for (const WritePath& path : WritePaths()) {
    const std::string host = site.hostFile(path);
    PlaceUsersFile(host, {0644, 0, 0});
    const std::string name = site.name(path);
    RunInChild([&] { return path.run(name.c_str()); }, site.childOutput, false);
    expected[path.what] = ReadBytes(host);
    ASSERT_NE(expected[path.what], kUsersFile) << path.what;
    std::filesystem::remove(host);
  }
  for (const KeptFile& row : kKeptFiles) {
    for (const WritePath& path : WritePaths()) {
      if (row.writeOnly && ReadsFirst(path)) continue;
      // The handheld's temporary folder is the card's root, the folder of
      // an extracted member: where it takes no file, there is no other.
      if (row.byOrdinaryUser && row.folder.mode == 0755 && path.inTemporaryFolder) continue;
      if ((row.byOrdinaryUser || row.folder.mode != 0755) && !site.folderMayBeShared(path)) {
        continue;
      }
      const std::string what = std::string(path.what) + ", " + row.what;
      const std::string host = site.hostFile(path);
      std::string why;
      if (!LayOut(site, path, row.folder, row.file, &why)) {
        ADD_FAILURE() << what << ": " << why;
        continue;
      }
      const std::string second = host + ".second";
      std::filesystem::remove(second);
      if (row.extra == KeptFile::kAcl) {
        const std::string acl = AclAdmittingTheOrdinaryUser();
        if (lsetxattr(host.c_str(), kAclName, acl.data(), acl.size(), 0) != 0) {
          GTEST_SKIP() << "the file system takes no access control list: " << std::strerror(errno);
        }
      }
      if (row.extra == KeptFile::kSecondName) std::filesystem::create_hard_link(host, second);
      const Access before = AccessOf(host);
      const std::string name = site.name(path);
      const OrdinaryUserRun run =
          RunInChild([&] { return path.run(name.c_str()); }, site.childOutput, row.byOrdinaryUser);
      ASSERT_TRUE(run.ran) << run.why;
      EXPECT_EQ(run.answer.find("<the child ended"), std::string::npos) << what << ": " << run.answer;
      const std::string written = ReadBytes(host);
      EXPECT_EQ(written, expected[path.what]) << what;
      EXPECT_EQ(AccessOf(host), before) << what;
      EXPECT_FALSE(std::filesystem::exists(ReplacingFile::SiblingName(host.c_str()))) << what;
      if (row.extra == KeptFile::kAcl) {
        EXPECT_TRUE(HasAcl(host)) << what;
      }
      if (row.extra == KeptFile::kSecondName) {
        EXPECT_EQ(InodeOf(second), InodeOf(host)) << what;
        EXPECT_EQ(ReadBytes(second), written) << what;
        std::filesystem::remove(second);
      }
      std::filesystem::remove(host);
    }
  }
}

// Who writes in the tables of another user's process.
struct Writer {
  const char* who;
  bool ordinaryUser;
  uid_t uid;
  gid_t gid;
};
inline const Writer kWriters[] = {{"root", false, 0, 0},
                                  {"the ordinary user", true, kOrdinaryUser, kOrdinaryGroup}};

// In a folder anyone may write (sticky), another user (the intruder) owns
// the file written; at each step it puts links to the writer's own file
// elsewhere under the file's name and the new file's: the writer's file
// keeps its bytes, owner and mode, whoever writes.
inline void ExpectNoLinkLeadsAWrite(const WriteSite& site, const std::string& victimFolder) {
  using namespace shared_machine_detail;
  Intruder intruder;
  if (!intruder.Ready()) GTEST_SKIP() << intruder.Why();
  ReplacingFile::WatchSteps(OnStep);
  for (const Writer& writer : kWriters) {
    std::filesystem::create_directories(victimFolder);
    ASSERT_EQ(chown(victimFolder.c_str(), writer.uid, writer.gid), 0);
    ASSERT_EQ(chmod(victimFolder.c_str(), 0755), 0);
    const std::string victim = victimFolder + "/victim.txt";
    const Access victims{0644, writer.uid, writer.gid};
    for (const WritePath& path : WritePaths()) {
      if (!site.folderMayBeShared(path)) continue;
      for (const ReplacingFile::Step step : kWriteSteps) {
        const std::string what = std::string(path.what) + ", by " + writer.who + ", at " +
                                 kStepNames[static_cast<int>(step)];
        std::string why;
        ASSERT_TRUE(LayOut(site, path, {01777, 0, 0}, {0666, kIntruderUser, kIntruderGroup}, &why))
            << why;
        PlaceUsersFile(victim, victims);
        const std::string host = site.hostFile(path);
        const std::string sibling = ReplacingFile::SiblingName(host.c_str());
        // Relative, so that it leads there on the handheld's model too.
        const std::string lead = std::filesystem::relative(victim, FolderOf(host)).string();
        watch = {&intruder, step, [&] {
                   intruder.PlantLink(host, lead);
                   intruder.PlantLink(sibling, lead);
                 }};
        const std::string name = site.name(path);
        // A write whose file was taken from under it fails as a write does:
        // a channel's close ends the program.
        const OrdinaryUserRun run = RunInChild(
            [&] {
              AllowProgramEnd();
              return path.run(name.c_str());
            },
            site.childOutput, writer.ordinaryUser);
        watch = {};
        ASSERT_TRUE(run.ran) << run.why;
        EXPECT_EQ(ReadBytes(victim), kUsersFile) << what;
        EXPECT_EQ(AccessOf(victim), victims) << what;
        std::filesystem::remove(host);
        std::filesystem::remove(sibling);
      }
    }
  }
  ReplacingFile::WatchSteps(nullptr);
}

// The writer's private file (0600) in a folder anyone may write (sticky):
// at each step another user opens the file's name and the new file's and
// keeps what it could open; it gets neither, and the write is made.
inline void ExpectNoOneElseReadsAFileBeingWritten(const WriteSite& site) {
  using namespace shared_machine_detail;
  Intruder intruder;
  if (!intruder.Ready()) GTEST_SKIP() << intruder.Why();
  ReplacingFile::WatchSteps(OnStep);
  const mode_t umaskBefore = umask(022);
  for (const Writer& writer : kWriters) {
    for (const WritePath& path : WritePaths()) {
      if (!site.folderMayBeShared(path)) continue;
      for (const ReplacingFile::Step step : kWriteSteps) {
        const std::string what = std::string(path.what) + ", by " + writer.who + ", at " +
                                 kStepNames[static_cast<int>(step)];
        std::string why;
        const Access secret{0600, writer.uid, writer.gid};
        ASSERT_TRUE(LayOut(site, path, {01777, 0, 0}, secret, &why)) << why;
        const std::string host = site.hostFile(path);
        const std::string sibling = ReplacingFile::SiblingName(host.c_str());
        // Run in the writer's process: what it opened, it keeps.
        watch = {&intruder, step, [&] {
                   intruder.Open(host);
                   intruder.Open(sibling);
                 }};
        const std::string name = site.name(path);
        const OrdinaryUserRun run = RunInChild([&] { return path.run(name.c_str()); },
                                               site.childOutput, writer.ordinaryUser);
        watch = {};
        ASSERT_TRUE(run.ran) << run.why;
        // One '|' for each file it holds, after what that file gives.
        EXPECT_EQ(intruder.ReadHeld(), "") << what;
        intruder.Forget();
        const std::string written = ReadBytes(host);
        EXPECT_TRUE(written != kUsersFile && !written.empty()) << what;
        EXPECT_EQ(AccessOf(host), secret) << what;
        std::filesystem::remove(host);
      }
    }
  }
  umask(umaskBefore);
  ReplacingFile::WatchSteps(nullptr);
}

// A file made read-only while a channel writes it is not replaced at the
// close, which fails as a write fails (the program ends): the file keeps
// its bytes and its mode. hostFolder is the current folder's host path.
inline void ExpectAFileMadeReadOnlyWhileWrittenStays(const std::string& hostFolder,
                                                     const std::string& childOutput) {
  const std::string host = hostFolder + "/data.bin";
  PlaceUsersFile(host, {0644, geteuid(), getegid()});
  const OrdinaryUserRun run = RunInChild(
      [&] {
        AllowProgramEnd();
        if (FILEOPEN(0, "data.bin", 0) != 1) return std::string("not opened");
        FILEWRITELINE(0, BasicString("new data"));
        chmod(host.c_str(), 0444);
        FILECLOSE(0);
        return std::string("closed");
      },
      childOutput, false);
  ASSERT_TRUE(run.ran) << run.why;
  EXPECT_NE(run.answer, "closed");
  EXPECT_EQ(shared_machine_detail::ReadBytes(host), kUsersFile);
  EXPECT_EQ(AccessOf(host), (Access{0444, geteuid(), getegid()}));
}

// A copy that fails (its source cut short while it is copied) leaves the
// target as it was, its bytes and its mode, and nothing beside it.
inline void ExpectAFailedCopyLeavesTheTarget(const std::string& hostFolder) {
  static std::string source;
  source = hostFolder + "/source.bin";
  const std::string target = hostFolder + "/target.txt";
  write_paths_detail::WriteHostFile(source.c_str(), std::string(10000, 's'));
  PlaceUsersFile(target, {0640, geteuid(), getegid()});
  ReplacingFile::WatchSteps([](ReplacingFile::Step step, const char*, const char*) {
    if (step == ReplacingFile::Step::kMade) {
      EXPECT_EQ(truncate(source.c_str(), 100), 0);
    }
  });
  FILECOPY(BasicString("source.bin"), BasicString("target.txt"));
  ReplacingFile::WatchSteps(nullptr);
  EXPECT_EQ(shared_machine_detail::ReadBytes(target), kUsersFile);
  EXPECT_EQ(AccessOf(target), (Access{0640, geteuid(), getegid()}));
  EXPECT_FALSE(std::filesystem::exists(ReplacingFile::SiblingName(target.c_str())));
}
