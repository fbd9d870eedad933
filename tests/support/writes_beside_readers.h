#pragma once
// Every write path (write_paths.h) while another process holds the file
// as the engine's readers do (a channel reading it, a medium being read:
// a picture, a sound, music, a movie): the user's other program, or
// another user who may only read the file. A write a rename keeps goes by
// the rename, and the reader keeps the old bytes whole; a file only a write
// in place keeps (a second name, a folder that takes no new file) is not
// written (the path's refusal, error 3 recorded). Both programs' tests run
// this table over their own folders; the reader is a process of the same
// program (two handheld programs, two desktop programs).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/basic_number.h"
#include "core/engine_settings.h"
#include "core/file_channel.h"
#include "core/system_files.h"
#include "tests/support/new_files.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/shared_machine_writes.h"
#include "tests/support/write_paths.h"

// How another process holds a file the engine reads.
struct EngineReader {
  const char* what;
  // Holds the bytes alone where its user may write the file ("no sharing").
  bool alone;
  std::function<bool(const char* name)> hold;
};

inline const std::vector<EngineReader>& EngineReaders() {
  static const std::vector<EngineReader> readers = {
      {"a channel reading it", true,
       [](const char* name) { return FILEOPEN(7, BasicString(name), 1) != 0; }},
      {"a medium being read", false,
       [](const char* name) { return OpenFileForSharedReading(name) != nullptr; }},
  };
  return readers;
}

namespace writes_beside_readers_detail {

// A file a write replaces while a reader holds it, and who writes it.
struct Row {
  const char* what;
  bool byOrdinaryUser;
  Access folder;
  Access file;
  bool secondName;
  bool inPlace;  // only a write in place keeps what the file is
};

inline const Row kRows[] = {
    {"root's own file, written by root", false, {0755, 0, 0}, {0644, 0, 0}, false, false},
    {"a user's own file, written by the user",
     true,
     {0777, 0, 0},
     {0644, kOrdinaryUser, kOrdinaryGroup},
     false,
     false},
    {"root's file with a second name, written by root",
     false,
     {0755, 0, 0},
     {0644, 0, 0},
     true,
     true},
    {"a user's file with a second name, written by the user",
     true,
     {0777, 0, 0},
     {0644, kOrdinaryUser, kOrdinaryGroup},
     true,
     true},
    {"root's 0666 file in a folder only root may write, written by a user",
     true,
     {0755, 0, 0},
     {0666, 0, 0},
     false,
     true},
};

struct ReaderUser {
  const char* who;
  bool second;  // another user, else the writer's own other program
};
inline const ReaderUser kReaderUsers[] = {{"the writer's other program", false},
                                          {"another user's program", true}};

// Whether user may write a file of access (no group of theirs is the file's).
inline bool MayWrite(uid_t user, const Access& access) {
  if (user == 0) return true;
  return (access.mode & (user == access.owner ? 0200 : 0002)) != 0;
}

// The path's answer and the error recorded, "<answer>|<error>".
inline std::string RunRecordingError(const WritePath& path, const char* name) {
  engineSettings.errorCode = 0;
  const std::string answer = path.run(name);
  return answer + "|" + std::to_string(ToInt32(engineSettings.errorCode));
}

inline std::string BytesOf(int fd) {
  std::string bytes;
  char chunk[4096];
  for (ssize_t n; (n = pread(fd, chunk, sizeof chunk, static_cast<off_t>(bytes.size()))) > 0;) {
    bytes.append(chunk, static_cast<size_t>(n));
  }
  return bytes;
}

}  // namespace writes_beside_readers_detail

inline void ExpectReadersKeepTheirBytes(const WriteSite& site) {
  using namespace shared_machine_detail;
  using namespace writes_beside_readers_detail;
  // What each path answers and leaves where nobody reads the file.
  std::map<std::string, std::string> answered;
  std::map<std::string, std::string> expected;
  for (const WritePath& path : WritePaths()) {
    const std::string host = site.hostFile(path);
    PlaceUsersFile(host, {0644, 0, 0});
    const std::string name = site.name(path);
    answered[path.what] =
        RunInChild([&] { return RunRecordingError(path, name.c_str()); }, site.childOutput, false)
            .answer;
    expected[path.what] = ReadBytes(host);
    ASSERT_NE(expected[path.what], kUsersFile) << path.what;
    std::filesystem::remove(host);
  }
  for (const Row& row : kRows) {
    for (const WritePath& path : WritePaths()) {
      if (row.byOrdinaryUser && row.folder.mode == 0755 && path.inTemporaryFolder) continue;
      if ((row.byOrdinaryUser || row.folder.mode != 0755) && !site.folderMayBeShared(path)) {
        continue;
      }
      for (const ReaderUser& readerUser : kReaderUsers) {
        // The writer's own temporary folder lets nobody else in.
        if (readerUser.second && path.inTemporaryFolder) continue;
        const uid_t readerUid = readerUser.second    ? kSecondUser
                                : row.byOrdinaryUser ? kOrdinaryUser
                                                     : 0;
        const gid_t readerGid = readerUser.second    ? kSecondGroup
                                : row.byOrdinaryUser ? kOrdinaryGroup
                                                     : 0;
        for (const EngineReader& reader : EngineReaders()) {
          const std::string what = std::string(path.what) + ", " + row.what + ", " + reader.what +
                                   " in " + readerUser.who;
          std::string why;
          ASSERT_TRUE(LayOut(site, path, row.folder, row.file, &why)) << what << ": " << why;
          const std::string host = site.hostFile(path);
          const std::string second = host + ".second";
          std::filesystem::remove(second);
          if (row.secondName) std::filesystem::create_hard_link(host, second);
          const std::string name = site.name(path);
          // The bytes the reader holds, as they are after the write.
          const int held = open(host.c_str(), O_RDONLY | O_CLOEXEC);
          HeldByUser holding(readerUid, readerGid,
                             [&] { return reader.hold(name.c_str()) ? "1" : "0"; });
          ASSERT_TRUE(holding.ran) << holding.why;
          ASSERT_EQ(holding.answer, "1") << what;
          const Access before = AccessOf(host);
          const OrdinaryUserRun run =
              RunInChild([&] { return RunRecordingError(path, name.c_str()); }, site.childOutput,
                         row.byOrdinaryUser);
          ASSERT_TRUE(run.ran) << run.why;
          // A write-back reads the file first: a reader holding it alone
          // keeps that read out, and so the write-back.
          const bool readRefused =
              ReadsFirst(path) && reader.alone && MayWrite(readerUid, row.file);
          if (readRefused) {
            EXPECT_EQ(ReadBytes(host), kUsersFile) << what;
          } else if (row.inPlace) {
            EXPECT_EQ(run.answer, std::string(path.refused) + "|3") << what;
            EXPECT_EQ(ReadBytes(host), kUsersFile) << what;
          } else {
            EXPECT_EQ(run.answer, answered[path.what]) << what;
            EXPECT_EQ(ReadBytes(host), expected[path.what]) << what;
          }
          EXPECT_EQ(BytesOf(held), kUsersFile) << what;
          EXPECT_EQ(AccessOf(host), before) << what;
          EXPECT_TRUE(NewFilesBeside(host).empty()) << what;
          if (row.secondName) {
            EXPECT_EQ(InodeOf(second), InodeOf(host)) << what;
            std::filesystem::remove(second);
          }
          holding.End();
          close(held);
          std::filesystem::remove(host);
        }
      }
    }
  }
}

// FILEDELETE of a file another process reads (the deleter's other program,
// or another user's who may only read it) is refused and says so (error
// 3); a file nobody holds goes and a missing name records nothing, by root
// and by an ordinary user, each deleting its own file in host's folder.
inline void ExpectADeletionBesideAReaderIsRefused(const std::string& host, const std::string& name,
                                                  const std::string& childOutput) {
  using namespace writes_beside_readers_detail;
  struct Deleter {
    const char* who;
    bool ordinaryUser;
    uid_t uid;
    gid_t gid;
  };
  const Deleter deleters[] = {{"root", false, 0, 0},
                              {"the ordinary user", true, kOrdinaryUser, kOrdinaryGroup}};
  const auto remove = [&](bool ordinaryUser) {
    return RunInChild(
               [&] {
                 engineSettings.errorCode = 0;
                 FILEDELETE(BasicString(name.c_str()));
                 return std::to_string(ToInt32(engineSettings.errorCode));
               },
               childOutput, ordinaryUser)
        .answer;
  };
  for (const Deleter& deleter : deleters) {
    for (const ReaderUser& readerUser : kReaderUsers) {
      for (const EngineReader& reader : EngineReaders()) {
        const std::string what =
            std::string("by ") + deleter.who + ", " + reader.what + " in " + readerUser.who;
        PlaceUsersFile(host, {0644, deleter.uid, deleter.gid});
        HeldByUser holding(readerUser.second ? kSecondUser : deleter.uid,
                           readerUser.second ? kSecondGroup : deleter.gid,
                           [&] { return reader.hold(name.c_str()) ? "1" : "0"; });
        ASSERT_TRUE(holding.ran) << holding.why;
        ASSERT_EQ(holding.answer, "1") << what;
        EXPECT_EQ(remove(deleter.ordinaryUser), "3") << what;
        EXPECT_EQ(shared_machine_detail::ReadBytes(host), kUsersFile) << what;
      }
    }
    PlaceUsersFile(host, {0644, deleter.uid, deleter.gid});
    EXPECT_EQ(remove(deleter.ordinaryUser), "0") << deleter.who;
    EXPECT_FALSE(std::filesystem::exists(host)) << deleter.who;
    EXPECT_EQ(remove(deleter.ordinaryUser), "0") << deleter.who << ", nothing of the name";
  }
}
