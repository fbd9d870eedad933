// A desktop program and a handheld program (handheld_share_partner, the
// handheld's own files on a model over this test's folder) on one file see
// each other's holds, as two programs of either do: beside the other's
// reader a write goes only by a rename, which leaves the reader the old
// bytes, or is refused where only a write in place keeps the file; the
// other's writing channel keeps a write out; a deletion beside the other's
// reader is refused. Run by root and by an ordinary user, each on its own
// files.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/basic_number.h"
#include "core/engine_settings.h"
#include "core/file_channel.h"
#include "core/file_system_commands.h"
#include "core/temp_folder.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/shared_machine_writes.h"
#include "tests/support/write_paths.h"
#include "tests/support/writes_beside_readers.h"

namespace {

// The handheld program beside the test, started as the running user: its
// first answer, and the next once its input ends.
class HandheldPartner {
 public:
  explicit HandheldPartner(const std::vector<std::string>& words) {
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    std::fflush(nullptr);
    child_ = fork();
    if (child_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      std::vector<char*> argv;
      static std::string program = QUORRAL_HANDHELD_SHARE_PARTNER;
      argv.push_back(program.data());
      std::vector<std::string> copies = words;
      for (std::string& word : copies) argv.push_back(word.data());
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = fdopen(out[0], "r");
    answer = NextAnswer();
  }
  ~HandheldPartner() { End(); }
  HandheldPartner(const HandheldPartner&) = delete;
  HandheldPartner& operator=(const HandheldPartner&) = delete;

  // Ends its input; its next answer, "" when it gave none.
  std::string End() {
    if (child_ <= 0) return "";
    close(input_);
    const std::string last = NextAnswer();
    std::fclose(output_);
    int status = 0;
    while (waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
    child_ = -1;
    return last;
  }

  std::string answer;

 private:
  std::string NextAnswer() {
    char line[4096];
    while (output_ && std::fgets(line, sizeof line, output_)) {
      std::string text = line;
      if (text.rfind("= ", 0) != 0) continue;
      if (!text.empty() && text.back() == '\n') text.pop_back();
      return text.substr(2);
    }
    return "";
  }

  pid_t child_ = -1;
  int input_ = -1;
  FILE* output_ = nullptr;
};

struct User {
  const char* who;
  bool ordinary;
  uid_t uid;
  gid_t gid;
};
const User kUsers[] = {{"root", false, 0, 0},
                       {"an ordinary user", true, kOrdinaryUser, kOrdinaryGroup}};

class ProgramsOnOneFileTest : public ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    // The ordinary user works in the work folder and in its own private
    // temporary folder.
    ASSERT_EQ(chmod((WorkFolder() + "..").c_str(), 0755), 0);
    ASSERT_EQ(chmod(WorkFolder().c_str(), 0777), 0);
    ASSERT_EQ(chmod(TempFolder().c_str(), 01777), 0);
    ASSERT_FALSE(PrivateTemporaryFolder().empty());
    const OrdinaryUserRun own = RunAsOrdinaryUser([] { return PrivateTemporaryFolder(); });
    ASSERT_TRUE(own.ran) << own.why;
  }
  // The root of the handheld's model: the test's folder, which holds the
  // work and the temporary folders.
  std::string Root() const { return WorkFolder() + ".."; }
  // A host path under the root, as the handheld names it.
  std::string DeviceName(const std::string& host) const {
    return host.substr(std::filesystem::canonical(Root()).string().size());
  }
  std::string HostFile(const WritePath& path, uid_t user) const {
    if (!path.inTemporaryFolder) {
      return std::filesystem::canonical(WorkFolder()).string() + "/" + path.file;
    }
    return std::filesystem::canonical(TempFolder()).string() + "/quorral-" + std::to_string(user) +
           "/" + path.file;
  }
};

// The handheld program reads (a channel, a medium) what the desktop
// program writes, on every path.
TEST_F(ProgramsOnOneFileTest, ADesktopWriteBesideAHandheldReader) {
  using namespace writes_beside_readers_detail;
  REQUIRE_THE_ORDINARY_USER();
  for (const User& user : kUsers) {
    std::map<std::string, std::string> answered;
    std::map<std::string, std::string> expected;
    for (const WritePath& path : WritePaths()) {
      const std::string host = HostFile(path, user.uid);
      PlaceUsersFile(host, {0644, user.uid, user.gid});
      const std::string name = path.inTemporaryFolder ? host : path.file;
      answered[path.what] =
          RunInChild([&] { return RunRecordingError(path, name.c_str()); }, "", user.ordinary)
              .answer;
      expected[path.what] = shared_machine_detail::ReadBytes(host);
    }
    for (const WritePath& path : WritePaths()) {
      for (const bool secondName : {false, true}) {
        for (const char* mode : {"read", "medium"}) {
          const std::string what = std::string(path.what) + ", by " + user.who + ", a handheld " +
                                   mode + (secondName ? ", a second name" : "");
          const std::string host = HostFile(path, user.uid);
          const std::string second = host + ".second";
          PlaceUsersFile(host, {0644, user.uid, user.gid});
          std::filesystem::remove(second);
          if (secondName) std::filesystem::create_hard_link(host, second);
          const int held = open(host.c_str(), O_RDONLY | O_CLOEXEC);
          const std::string name = path.inTemporaryFolder ? host : path.file;
          const OrdinaryUserRun run = RunInChild(
              [&] {
                HandheldPartner reader({Root(), mode, DeviceName(host)});
                if (reader.answer != "1 0") return "the handheld did not hold it: " + reader.answer;
                return RunRecordingError(path, name.c_str());
              },
              "", user.ordinary);
          ASSERT_TRUE(run.ran) << run.why;
          const bool readRefused =
              shared_machine_detail::ReadsFirst(path) && mode == std::string("read");
          if (readRefused) {
            EXPECT_EQ(shared_machine_detail::ReadBytes(host), kUsersFile) << what;
          } else if (secondName) {
            EXPECT_EQ(run.answer, std::string(path.refused) + "|3") << what;
            EXPECT_EQ(shared_machine_detail::ReadBytes(host), kUsersFile) << what;
          } else {
            EXPECT_EQ(run.answer, answered[path.what]) << what;
            EXPECT_EQ(shared_machine_detail::ReadBytes(host), expected[path.what]) << what;
          }
          EXPECT_EQ(BytesOf(held), kUsersFile) << what;
          close(held);
          std::filesystem::remove(second);
        }
      }
    }
  }
}

// The desktop program reads (a channel, a medium) what the handheld
// program copies onto.
TEST_F(ProgramsOnOneFileTest, AHandheldWriteBesideADesktopReader) {
  using namespace writes_beside_readers_detail;
  REQUIRE_THE_ORDINARY_USER();
  const std::string host = std::filesystem::canonical(WorkFolder()).string() + "/shared.txt";
  const std::string source = std::filesystem::canonical(WorkFolder()).string() + "/source.txt";
  const std::string second = host + ".second";
  WriteFile(source, "the handheld's copy");
  ASSERT_EQ(chmod(source.c_str(), 0644), 0);
  for (const User& user : kUsers) {
    for (const EngineReader& reader : EngineReaders()) {
      for (const bool secondName : {false, true}) {
        const std::string what = std::string("by ") + user.who + ", " + reader.what +
                                 " in the desktop" + (secondName ? ", a second name" : "");
        PlaceUsersFile(host, {0644, user.uid, user.gid});
        std::filesystem::remove(second);
        if (secondName) std::filesystem::create_hard_link(host, second);
        const int held = open(host.c_str(), O_RDONLY | O_CLOEXEC);
        HeldByUser holding(user.uid, user.gid,
                           [&] { return reader.hold(host.c_str()) ? "1" : "0"; });
        ASSERT_TRUE(holding.ran) << holding.why;
        ASSERT_EQ(holding.answer, "1") << what;
        const OrdinaryUserRun copy = RunInChild(
            [&] {
              return HandheldPartner({Root(), "copy", DeviceName(host), DeviceName(source)}).answer;
            },
            "", user.ordinary);
        EXPECT_EQ(copy.answer, secondName ? "copied 3" : "copied 0") << what;
        EXPECT_EQ(shared_machine_detail::ReadBytes(host),
                  secondName ? kUsersFile : "the handheld's copy")
            << what;
        EXPECT_EQ(BytesOf(held), kUsersFile) << what;
        close(held);
        holding.End();
      }
    }
  }
}

// A writing channel of either program keeps the other's write of the file
// out, whatever letter case the other names it in: it answers 0, and the
// first's close puts its own file in place.
TEST_F(ProgramsOnOneFileTest, AWritingChannelKeepsTheOtherProgramsWriteOut) {
  REQUIRE_THE_ORDINARY_USER();
  const std::string folder = std::filesystem::canonical(WorkFolder()).string();
  const std::string host = folder + "/save.txt";
  for (const User& user : kUsers) {
    for (const char* other : {"save.txt", "SAVE.TXT"}) {
      const std::string what = std::string(user.who) + ", the other naming it " + other;
      const std::string named = folder + "/" + other;
      PlaceUsersFile(host, {0644, user.uid, user.gid});
      const OrdinaryUserRun handheldFirst = RunInChild(
          [&] {
            HandheldPartner writer({Root(), "write", DeviceName(host)});
            const double opened = FILEOPEN(0, BasicString(named.c_str()), 0);
            if (opened != 0) FILEWRITETEXT(0, BasicString("desktop"));
            FILECLOSE(0);
            return writer.answer + ", " + std::to_string(ToInt32(opened)) + ", " + writer.End();
          },
          "", user.ordinary);
      EXPECT_EQ(handheldFirst.answer, "1 0, 0, closed 0") << what;
      EXPECT_EQ(shared_machine_detail::ReadBytes(host), "partner") << what;

      PlaceUsersFile(host, {0644, user.uid, user.gid});
      const OrdinaryUserRun desktopFirst = RunInChild(
          [&] {
            const double opened = FILEOPEN(0, BasicString(host.c_str()), 0);
            HandheldPartner writer({Root(), "write", DeviceName(named)});
            FILEWRITETEXT(0, BasicString("desktop"));
            FILECLOSE(0);
            return std::to_string(ToInt32(opened)) + ", " + writer.answer + ", " + writer.End();
          },
          "", user.ordinary);
      EXPECT_EQ(desktopFirst.answer, "1, 0 0, ") << what;
      EXPECT_EQ(shared_machine_detail::ReadBytes(host), "desktop") << what;
      EXPECT_FALSE(std::filesystem::exists(folder + "/SAVE.TXT")) << what;
    }
  }
}

// A deletion beside the other program's reader is refused and says so.
TEST_F(ProgramsOnOneFileTest, ADeletionBesideTheOtherProgramsReaderIsRefused) {
  REQUIRE_THE_ORDINARY_USER();
  const std::string host = std::filesystem::canonical(WorkFolder()).string() + "/doomed.txt";
  for (const User& user : kUsers) {
    for (const char* mode : {"read", "medium"}) {
      PlaceUsersFile(host, {0644, user.uid, user.gid});
      const OrdinaryUserRun run = RunInChild(
          [&] {
            HandheldPartner reader({Root(), mode, DeviceName(host)});
            engineSettings.errorCode = 0;
            FILEDELETE(BasicString(host.c_str()));
            return reader.answer + ", " + std::to_string(ToInt32(engineSettings.errorCode));
          },
          "", user.ordinary);
      EXPECT_EQ(run.answer, "1 0, 3") << user.who << ", " << mode;
      EXPECT_EQ(shared_machine_detail::ReadBytes(host), kUsersFile) << user.who << ", " << mode;
    }
    for (const EngineReader& reader : EngineReaders()) {
      PlaceUsersFile(host, {0644, user.uid, user.gid});
      HeldByUser holding(user.uid, user.gid, [&] { return reader.hold(host.c_str()) ? "1" : "0"; });
      ASSERT_EQ(holding.answer, "1") << user.who << ", " << reader.what;
      const OrdinaryUserRun run = RunInChild(
          [&] {
            return HandheldPartner({Root(), "delete", DeviceName(host)}).answer;
          },
          "", user.ordinary);
      EXPECT_EQ(run.answer, "deleted 3") << user.who << ", " << reader.what;
      EXPECT_EQ(shared_machine_detail::ReadBytes(host), kUsersFile)
          << user.who << ", " << reader.what;
    }
  }
}

}  // namespace
