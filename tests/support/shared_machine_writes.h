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
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/replacing_file.h"
#include "tests/support/intruder.h"
#include "tests/support/new_files.h"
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
inline std::string LeafOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The new file another user took away from under its name (Intruder::Swap)
// in folder; "" when there is none.
inline std::string TakenNewFile(const std::string& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().string().ends_with(".quorral-new.taken")) return entry.path();
  }
  return "";
}

// The one name of a file's new file anyone could tell in advance, as writes
// named it before theirs were drawn anew each time.
inline std::string ForeseeableNewFile(const std::string& host) {
  return FolderOf(host) + "/." + LeafOf(host) + ".quorral-new";
}

// What each path answers and makes of the user's file where nothing stands
// in its way: root's own file, nothing else to it.
struct Outcome {
  std::string answer;
  std::string bytes;
};
inline std::map<std::string, Outcome> PlainWrites(const WriteSite& site) {
  std::map<std::string, Outcome> outcomes;
  for (const WritePath& path : WritePaths()) {
    const std::string host = site.hostFile(path);
    PlaceUsersFile(host, {0644, 0, 0});
    const std::string name = site.name(path);
    const OrdinaryUserRun run =
        RunInChild([&] { return path.run(name.c_str()); }, site.childOutput, false);
    outcomes[path.what] = {run.answer, ReadBytes(host)};
    EXPECT_NE(outcomes[path.what].bytes, kUsersFile) << path.what;
    std::filesystem::remove(host);
  }
  return outcomes;
}

// An extended attribute of the user's, as a shell's '>' keeps it.
inline const char* const kUserAttribute = "user.origin";
inline const std::string kUserAttributeValue = "the user's own note";

inline std::string UserAttributeOf(const std::string& path) {
  char value[256];
  const ssize_t n = lgetxattr(path.c_str(), kUserAttribute, value, sizeof value);
  return n < 0 ? std::string() : std::string(value, static_cast<size_t>(n));
}

// Paths that read the file before they write it back read nothing of a
// file the user may only write.
inline bool ReadsFirst(const WritePath& path) {
  const std::string what = path.what;
  return what == "line file write-back" || what == "INI write-back";
}

inline const char* const kStepNames[] = {"the old file held", "the new file made",
                                         "the new file whole", "the new file being put in place",
                                         "the new file in place"};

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

// The characters the next write draws first, foreseen so that another user
// can be there before it; every later draw is unforeseen as ever.
inline const std::string kForeseen = "Fore5n";
inline bool foreseenDrawn = false;
inline std::string DrawForeseenFirst() {
  if (foreseenDrawn) return ReplacingFile::UnforeseenCharacters();
  foreseenDrawn = true;
  return kForeseen;
}
// The name of the new file of the file at host that the next write tries
// first: the test's writes draw kForeseen first from here on.
inline std::string ForeseenNewFile(const std::string& host) {
  foreseenDrawn = false;
  ReplacingFile::DrawNamesWith(DrawForeseenFirst);
  return ReplacingFile::NewFileName(host.c_str(), kForeseen);
}

// The new files beside host the write made itself (not the foreseen one,
// which another user may have taken first).
inline std::vector<std::string> MadeBeside(const std::string& host) {
  std::vector<std::string> made;
  for (const std::string& file : NewFilesBeside(host)) {
    if (file != ReplacingFile::NewFileName(host.c_str(), kForeseen)) made.push_back(file);
  }
  return made;
}

}  // namespace shared_machine_detail

inline const std::vector<ReplacingFile::Step> kWriteSteps = {
    ReplacingFile::Step::kHeld, ReplacingFile::Step::kMade, ReplacingFile::Step::kWhole};
// The steps at which an end at once may come: every step of the write.
inline const std::vector<ReplacingFile::Step> kEndSteps = {
    ReplacingFile::Step::kHeld, ReplacingFile::Step::kMade, ReplacingFile::Step::kWhole,
    ReplacingFile::Step::kPutting, ReplacingFile::Step::kPut};
// Whether a write at step has begun to put its new contents in place.
inline bool StepPutsInPlace(ReplacingFile::Step step) {
  return step == ReplacingFile::Step::kPutting || step == ReplacingFile::Step::kPut;
}
// The last steps before the new file is put in place.
inline const std::vector<ReplacingFile::Step> kLastSteps = {ReplacingFile::Step::kWhole,
                                                            ReplacingFile::Step::kPutting};

// A file whose owner, group, access control list or other names a rename
// would not keep, or whose folder refuses a rename over it.
struct KeptFile {
  const char* what;
  bool byOrdinaryUser;  // written by uid 65534, else by root
  Access folder;        // the folder's (with its sticky bit)
  Access file;
  enum Extra { kNothing, kAcl, kSecondName, kUserAttribute } extra;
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
    {"root's file with an extended attribute of the user's, written by root", false, {0755, 0, 0},
     {0644, 0, 0}, KeptFile::kUserAttribute, false},
    {"a user's own file with an extended attribute of its own, written by the user", true,
     {0777, 0, 0}, {0644, kOrdinaryUser, kOrdinaryGroup}, KeptFile::kUserAttribute, false},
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
  for (const std::string& left : NewFilesBeside(host)) {
    std::filesystem::remove(left);
  }
  PlaceUsersFile(host, file);
  return true;
}

// Each row, on each path: the write is made (a channel answers 1 and its
// close does not end the program), the file holds the new contents, and
// its owner, group and mode, its access control list and its other name
// are what they were.
inline void ExpectWritesKeepTheFile(const WriteSite& site) {
  using namespace shared_machine_detail;
  // A file written in place holds just what a rename would have put there.
  const std::map<std::string, Outcome> expected = PlainWrites(site);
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
          GTEST_FAIL() << "the file system takes no access control list: " << std::strerror(errno);
        }
      }
      if (row.extra == KeptFile::kSecondName) std::filesystem::create_hard_link(host, second);
      if (row.extra == KeptFile::kUserAttribute) {
        ASSERT_EQ(lsetxattr(host.c_str(), kUserAttribute, kUserAttributeValue.data(),
                            kUserAttributeValue.size(), 0),
                  0)
            << "the file system takes no extended attribute of a user's: " << std::strerror(errno);
      }
      const Access before = AccessOf(host);
      const std::string name = site.name(path);
      const OrdinaryUserRun run =
          RunInChild([&] { return path.run(name.c_str()); }, site.childOutput, row.byOrdinaryUser);
      ASSERT_TRUE(run.ran) << run.why;
      EXPECT_EQ(run.answer.find("<the child ended"), std::string::npos) << what << ": " << run.answer;
      const std::string written = ReadBytes(host);
      EXPECT_EQ(written, expected.at(path.what).bytes) << what;
      EXPECT_EQ(AccessOf(host), before) << what;
      EXPECT_EQ(NewFilesBeside(host), std::vector<std::string>{}) << what;
      if (row.extra == KeptFile::kAcl) {
        EXPECT_TRUE(HasAcl(host)) << what;
      }
      if (row.extra == KeptFile::kUserAttribute) {
        EXPECT_EQ(UserAttributeOf(host), kUserAttributeValue) << what;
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

// Runs path's write in a child of its own, as the ordinary user or as the
// running one; a write that fails as a write does may end the program
// there (a channel's close).
inline OrdinaryUserRun RunWhereTheEndMayCome(const WriteSite& site, const WritePath& path,
                                             bool asOrdinaryUser) {
  const std::string name = site.name(path);
  return RunInChild(
      [&] {
        AllowProgramEnd();
        return path.run(name.c_str());
      },
      site.childOutput, asOrdinaryUser);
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

// The writer's file in a folder of its own elsewhere, which no other user
// may write: where a link another user plants would lead a write.
inline std::string VictimFileOf(const Writer& writer, const std::string& victimFolder) {
  std::filesystem::create_directories(victimFolder);
  EXPECT_EQ(chown(victimFolder.c_str(), writer.uid, writer.gid), 0);
  EXPECT_EQ(chmod(victimFolder.c_str(), 0755), 0);
  return victimFolder + "/victim.txt";
}

// In a folder anyone may write (sticky), another user (the intruder) owns
// the file written; at each step it puts links to the writer's own file
// elsewhere under the file's name and the new file's: the writer's file
// keeps its bytes, owner and mode, whoever writes.
inline void ExpectNoLinkLeadsAWrite(const WriteSite& site, const std::string& victimFolder) {
  using namespace shared_machine_detail;
  Intruder intruder;
  if (!intruder.Ready()) GTEST_FAIL() << intruder.Why();
  ReplacingFile::WatchSteps(OnStep);
  for (const Writer& writer : kWriters) {
    const std::string victim = VictimFileOf(writer, victimFolder);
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
        const std::string foreseen = ForeseenNewFile(host);
        // Relative, so that it leads there on the handheld's model too.
        const std::string lead = std::filesystem::relative(victim, FolderOf(host)).string();
        // Under the new file's name: before it is made, the one the write
        // tries first; then the one it made.
        watch = {&intruder, step, [&] {
                   intruder.PlantLink(host, lead);
                   intruder.PlantLink(foreseen, lead);
                   for (const std::string& made : MadeBeside(host)) intruder.PlantLink(made, lead);
                 }};
        // A write whose file was taken from under it fails as a write does:
        // a channel's close ends the program.
        const OrdinaryUserRun run = RunWhereTheEndMayCome(site, path, writer.ordinaryUser);
        watch = {};
        ASSERT_TRUE(run.ran) << run.why;
        EXPECT_EQ(ReadBytes(victim), kUsersFile) << what;
        EXPECT_EQ(AccessOf(victim), victims) << what;
        std::filesystem::remove(host);
        for (const std::string& left : NewFilesBeside(host)) std::filesystem::remove(left);
      }
    }
  }
  ReplacingFile::DrawNamesWith(nullptr);
  ReplacingFile::WatchSteps(nullptr);
}

// The writer's private file (0600) in a folder anyone may write (sticky):
// at each step another user opens the file's name and the new file's and
// keeps what it could open; it gets neither, and the write is made.
inline void ExpectNoOneElseReadsAFileBeingWritten(const WriteSite& site) {
  using namespace shared_machine_detail;
  Intruder intruder;
  if (!intruder.Ready()) GTEST_FAIL() << intruder.Why();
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
        // Run in the writer's process: what it opened, it keeps.
        watch = {&intruder, step, [&] {
                   intruder.Open(host);
                   for (const std::string& made : NewFilesBeside(host)) intruder.Open(made);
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

// Another user can keep no write from being made: in a folder both may
// write (sticky or not), it puts under the name a write's new file would
// have had if anyone could tell it, before the write, a file of its own, a
// link that leads nowhere, or a file it holds locked. Every path writes the
// user's file as it would have without them (a copy sets no error), and
// what the other user put there stays.
inline void ExpectNothingPlantedBesideAFileBlocksItsWrite(const WriteSite& site) {
  using namespace shared_machine_detail;
  Intruder intruder;
  if (!intruder.Ready()) GTEST_FAIL() << intruder.Why();
  const std::map<std::string, Outcome> expected = PlainWrites(site);
  struct Planting {
    const char* what;
    std::function<std::string(const std::string& at)> plant;
  };
  const Planting plantings[] = {
      {"a file of another user's", [&](const std::string& at) { return intruder.Plant(at, "planted"); }},
      {"another user's link that leads nowhere",
       [&](const std::string& at) { return intruder.PlantLink(at, "nowhere"); }},
      {"a file another user holds locked",
       [&](const std::string& at) {
         const std::string planted = intruder.Plant(at, "planted");
         return planted == "ok" ? intruder.Lock(at) : planted;
       }},
  };
  for (const Writer& writer : kWriters) {
    for (const mode_t folder : {01777, 0777}) {
      for (const Planting& planting : plantings) {
        for (const bool foreseenFirst : {false, true}) {
        for (const WritePath& path : WritePaths()) {
          if (!site.folderMayBeShared(path)) continue;
          const std::string what = std::string(path.what) + ", by " + writer.who + ", in a " +
                                   (folder == 01777 ? "sticky" : "plain") + " folder, " +
                                   planting.what + " under " +
                                   (foreseenFirst ? "the name the write tries first"
                                                  : "the name writes gave it before");
          const Access users{0644, writer.uid, writer.gid};
          std::string why;
          ASSERT_TRUE(LayOut(site, path, {folder, 0, 0}, users, &why)) << why;
          const std::string host = site.hostFile(path);
          const std::string at = foreseenFirst ? ForeseenNewFile(host) : ForeseeableNewFile(host);
          ASSERT_EQ(planting.plant(at), "ok") << what;
          const std::string name = site.name(path);
          const OrdinaryUserRun run = RunInChild([&] { return path.run(name.c_str()); },
                                                 site.childOutput, writer.ordinaryUser);
          ASSERT_TRUE(run.ran) << run.why;
          EXPECT_EQ(run.answer, expected.at(path.what).answer) << what;
          EXPECT_EQ(ReadBytes(host), expected.at(path.what).bytes) << what;
          EXPECT_EQ(AccessOf(host), users) << what;
          struct stat left {};
          EXPECT_EQ(lstat(at.c_str(), &left), 0) << what;
          if (S_ISREG(left.st_mode)) {
            EXPECT_EQ(ReadBytes(at), "planted") << what;
          }
          EXPECT_EQ(NewFilesBeside(host), std::vector<std::string>{at}) << what;
          intruder.Forget();
          std::filesystem::remove(at);
          std::filesystem::remove(host);
        }
        }
      }
    }
  }
  ReplacingFile::DrawNamesWith(nullptr);
}

// In a folder another user may write (no sticky bit), it takes the new
// file of a write away from under its name at the last step before the
// write puts it in place, and puts a file of its own or a link to the
// writer's own file elsewhere there: no write answers as made while the
// name holds what the other user put there. The user's file keeps its
// bytes, owner and mode, and so does the file the link leads to.
inline void ExpectASwappedNewFileIsNeverPutInPlace(const WriteSite& site,
                                                   const std::string& victimFolder) {
  using namespace shared_machine_detail;
  Intruder intruder;
  if (!intruder.Ready()) GTEST_FAIL() << intruder.Why();
  const std::map<std::string, Outcome> expected = PlainWrites(site);
  ReplacingFile::WatchSteps(OnStep);
  for (const Writer& writer : kWriters) {
    const std::string victim = VictimFileOf(writer, victimFolder);
    const Access victims{0644, writer.uid, writer.gid};
    for (const bool byLink : {false, true}) {
      for (const ReplacingFile::Step step : kLastSteps) {
        for (const WritePath& path : WritePaths()) {
          if (!site.folderMayBeShared(path)) continue;
          const std::string what = std::string(path.what) + ", by " + writer.who + ", " +
                                   (byLink ? "a link put" : "a file put") + " in its new file's place at " +
                                   kStepNames[static_cast<int>(step)];
          const Access users{0644, writer.uid, writer.gid};
          std::string why;
          ASSERT_TRUE(LayOut(site, path, {0777, 0, 0}, users, &why)) << why;
          PlaceUsersFile(victim, victims);
          const std::string host = site.hostFile(path);
          const std::string lead = std::filesystem::relative(victim, FolderOf(host)).string();
          watch = {&intruder, step, [&] {
                     const std::vector<std::string> made = NewFilesBeside(host);
                     if (made.size() == 1) intruder.Swap(made[0], byLink ? lead : "");
                   }};
          const OrdinaryUserRun run = RunWhereTheEndMayCome(site, path, writer.ordinaryUser);
          watch = {};
          ASSERT_TRUE(run.ran) << run.why;
          // The new file taken away shows that the swap was made.
          EXPECT_TRUE(std::filesystem::exists(TakenNewFile(FolderOf(host)))) << what;
          // A write-back answers nothing: it is seen in the file alone.
          if (!expected.at(path.what).answer.empty()) {
            EXPECT_NE(run.answer, expected.at(path.what).answer) << what;
          }
          EXPECT_EQ(ReadBytes(host), kUsersFile) << what;
          EXPECT_EQ(AccessOf(host), users) << what;
          EXPECT_EQ(ReadBytes(victim), kUsersFile) << what;
          EXPECT_EQ(AccessOf(victim), victims) << what;
          for (const auto& entry : std::filesystem::directory_iterator(FolderOf(host))) {
            const std::string left = entry.path().filename().string();
            if (left[0] == '.') std::filesystem::remove(entry.path());
          }
          std::filesystem::remove(host);
        }
      }
    }
  }
  ReplacingFile::WatchSteps(nullptr);
}

// A write ended at once (a second end signal, or one while the program
// ends) at each of its steps, by root and by an ordinary user, on a file
// replaced by a rename, one written in place (beside it, or made aside in
// the user's private temporary folder where its folder takes no new file)
// and a new one: a write ended before it is put in place leaves the old
// file whole (or no file where none was), one ended while it is put in
// place is finished first; either way nothing of the write's own is left
// beside the file or in the private folder. The rows take the program's
// end signals in turn: takeEndSignals sets the program's handlers up and
// sends the first of the kind it is given; the second comes at the step.
struct EndedWrite {
  const char* what;
  bool byOrdinaryUser;
  Access folder;
  std::optional<Access> file;  // none: a new file
  bool secondName;
};
inline const EndedWrite kEndedWrites[] = {
    {"root's file, replaced by a rename", false, {0755, 0, 0}, Access{0644, 0, 0}, false},
    {"root's file with a second name, written in place", false, {0755, 0, 0}, Access{0644, 0, 0},
     true},
    {"a new file of root's", false, {0755, 0, 0}, std::nullopt, false},
    {"a user's own file, replaced by a rename", true, {0777, 0, 0},
     Access{0644, kOrdinaryUser, kOrdinaryGroup}, false},
    {"root's 0666 file in a folder only root may write, written in place by a user", true,
     {0755, 0, 0}, Access{0666, 0, 0}, false},
    {"a new file of a user's", true, {0777, 0, 0}, std::nullopt, false},
};

inline void ExpectAWriteEndedAtOnceLeavesOneWholeFile(
    const WriteSite& site, const std::function<std::string(uid_t)>& privateFolderOf,
    const std::vector<int>& endSignals, const std::function<void(int kind)>& takeEndSignals) {
  using namespace shared_machine_detail;
  // A copy of many blocks, so that the copy into the file itself has steps.
  const std::string big = [] {
    std::string bytes(2 << 20, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 23);
    return bytes;
  }();
  WritePath copy;
  for (const WritePath& path : WritePaths()) {
    if (std::string(path.what) == "FILECOPY") copy = path;
  }
  ReplacingFile::WatchSteps(OnStep);
  size_t turn = 0;
  for (const EndedWrite& row : kEndedWrites) {
    for (const ReplacingFile::Step step : kEndSteps) {
      static int kind;
      kind = endSignals[turn++ % endSignals.size()];
      const bool putInPlace = StepPutsInPlace(step);
      const std::string what = std::string(row.what) + ", ended by a second " + strsignal(kind) +
                               " at " + kStepNames[static_cast<int>(step)];
      const std::string host = site.hostFile(copy);
      std::string why;
      ASSERT_TRUE(LayOut(site, copy, row.folder, row.file.value_or(Access{0644, 0, 0}), &why))
          << why;
      if (!row.file) std::filesystem::remove(host);
      const std::string second = host + ".second";
      if (row.secondName) std::filesystem::create_hard_link(host, second);
      const std::string source = host + ".source";
      write_paths_detail::WriteHostFile(source.c_str(), big);
      ASSERT_EQ(chmod(source.c_str(), 0644), 0);
      const std::string privateFolder =
          privateFolderOf(row.byOrdinaryUser ? kOrdinaryUser : geteuid());
      watch = {nullptr, step, [] { raise(kind); }};
      const std::string name = site.name(copy);
      const OrdinaryUserRun run = RunInChild(
          [&] {
            takeEndSignals(kind);
            FILECOPY(BasicString((name + ".source").c_str()), BasicString(name.c_str()));
            return std::string("not ended");
          },
          site.childOutput, row.byOrdinaryUser);
      watch = {};
      ASSERT_TRUE(run.ran) << run.why;
      EXPECT_EQ(run.answer, "<the child ended with status " + std::to_string(kind) + ">") << what;
      const std::string held = ReadBytes(host);
      const std::string holds = held == big          ? "the new file whole"
                                : held == kUsersFile ? "the old file whole"
                                : std::filesystem::exists(std::filesystem::symlink_status(host))
                                    ? std::to_string(held.size()) + " bytes of neither"
                                    : "nothing";
      EXPECT_EQ(holds, putInPlace ? "the new file whole" : row.file ? "the old file whole" : "nothing")
          << what;
      if (row.file) {
        EXPECT_EQ(AccessOf(host), *row.file) << what;
      }
      if (row.secondName) {
        EXPECT_EQ(InodeOf(second), InodeOf(host)) << what;
      }
      EXPECT_EQ(NewFilesIn(FolderOf(host)), std::vector<std::string>{}) << what;
      EXPECT_EQ(NewFilesIn(privateFolder), std::vector<std::string>{}) << what;
      for (const std::string& left : NewFilesIn(FolderOf(host))) std::filesystem::remove(left);
      for (const std::string& left : NewFilesIn(privateFolder)) std::filesystem::remove(left);
      std::filesystem::remove(second);
      std::filesystem::remove(source);
      std::filesystem::remove(host);
    }
  }
  ReplacingFile::WatchSteps(nullptr);
}

// A write whose program was killed outright (no signal it can take, as a
// power cut ends it) leaves its new file behind; the next write of that
// file removes it and is made, on a file replaced by a rename, one written
// in place beside it and one whose new file was made in the user's private
// temporary folder.
inline void ExpectWhatAKilledWriteLeftIsRemovedByTheNext(
    const WriteSite& site, const std::function<std::string(uid_t)>& privateFolderOf) {
  using namespace shared_machine_detail;
  WritePath copy;
  for (const WritePath& path : WritePaths()) {
    if (std::string(path.what) == "FILECOPY") copy = path;
  }
  ReplacingFile::WatchSteps(OnStep);
  for (const EndedWrite& row : kEndedWrites) {
    if (!row.file) continue;
    const std::string host = site.hostFile(copy);
    std::string why;
    ASSERT_TRUE(LayOut(site, copy, row.folder, *row.file, &why)) << why;
    const std::string second = host + ".second";
    if (row.secondName) std::filesystem::create_hard_link(host, second);
    // The copy's source, for a user who may not write the folder too.
    const std::string source = FolderOf(host) + "/copy-source.txt";
    write_paths_detail::WriteHostFile(source.c_str(), "new copy");
    ASSERT_EQ(chmod(source.c_str(), 0644), 0);
    const std::string privateFolder =
        privateFolderOf(row.byOrdinaryUser ? kOrdinaryUser : geteuid());
    const std::string name = site.name(copy);
    watch = {nullptr, ReplacingFile::Step::kWhole, [] { raise(SIGKILL); }};
    const OrdinaryUserRun killed =
        RunInChild([&] { return copy.run(name.c_str()); }, site.childOutput, row.byOrdinaryUser);
    watch = {};
    ASSERT_TRUE(killed.ran) << killed.why;
    EXPECT_EQ(killed.answer, "<the child ended with status " + std::to_string(SIGKILL) + ">")
        << row.what;
    EXPECT_EQ(NewFilesIn(FolderOf(host)).size() + NewFilesIn(privateFolder).size(), 1u)
        << row.what << ": the killed write's new file";
    const OrdinaryUserRun next =
        RunInChild([&] { return copy.run(name.c_str()); }, site.childOutput, row.byOrdinaryUser);
    EXPECT_EQ(next.answer, "") << row.what;
    EXPECT_EQ(ReadBytes(host), "new copy") << row.what;
    EXPECT_EQ(AccessOf(host), *row.file) << row.what;
    EXPECT_EQ(NewFilesIn(FolderOf(host)), std::vector<std::string>{}) << row.what;
    EXPECT_EQ(NewFilesIn(privateFolder), std::vector<std::string>{}) << row.what;
    std::filesystem::remove(second);
    std::filesystem::remove(source);
    std::filesystem::remove(host);
  }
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
  EXPECT_EQ(NewFilesBeside(target), std::vector<std::string>{});
}
