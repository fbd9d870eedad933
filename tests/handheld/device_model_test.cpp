#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <set>

#include "handheld/device/display_model.h"
#include "handheld/device_identity.h"
#include "tests/handheld/handheld_fixture.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/standard_error.h"

namespace {

class DeviceModelTest : public HandheldTest {
 protected:
  // Writes each name through the model of a root at /inner: each must land
  // in /inner/beside.txt, never in the file beside /inner.
  void ExpectEachWriteInTheRoot(DeviceModel& inner, std::initializer_list<const char*> names) {
    for (const char* name : names) {
      std::remove(Card("/inner/beside.txt").c_str());
      FILE* file = inner.OpenStream(name, "wb");
      ASSERT_NE(file, nullptr) << name;
      std::fputs(name, file);
      std::fclose(file);
      EXPECT_EQ(ReadCardFile("/inner/beside.txt"), name);
      EXPECT_EQ(ReadCardFile("/beside.txt"), "beside the root") << name;
    }
  }
};

TEST_F(DeviceModelTest, AbsolutePathsLieUnderTheRoot) {
  HandheldDevice& device = Model();
  FILE* file = device.OpenStream("/mnt/sd/notes.txt", "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("hello", file);
  std::fclose(file);
  EXPECT_EQ(ReadCardFile("/mnt/sd/notes.txt"), "hello");
  char folder[260];
  ASSERT_NE(device.WorkingFolder(folder, sizeof folder), nullptr);
  EXPECT_STREQ(folder, "/mnt/sd/game");  // the device's name, not this machine's
  EXPECT_EQ(device.ChangeFolder("/mnt/sd"), 0);
  ASSERT_NE(device.WorkingFolder(folder, sizeof folder), nullptr);
  EXPECT_STREQ(folder, "/mnt/sd");
  EXPECT_EQ(device.WorkingFolder(folder, 4), nullptr);  // does not fit
  char resolved[PATH_MAX];
  ASSERT_NE(device.ResolvePath("game/../notes.txt", resolved), nullptr);
  EXPECT_STREQ(resolved, "/mnt/sd/notes.txt");
  EXPECT_EQ(device.HostPath("relative/name"), Card("/mnt/sd/relative/name"));
}

// On the device "/.." is "/": no name the program gives reaches past the
// root, absolute or relative, however many ".." it holds.
TEST_F(DeviceModelTest, NoNameLeavesTheRoot) {
  WriteCardFile("/beside.txt", "beside the root");
  MakeFolder("/inner/mnt/sd/game");
  DeviceModel inner(Card("/inner"));
  std::filesystem::current_path(Card("/inner/mnt/sd/game"));
  ExpectEachWriteInTheRoot(inner, {"/../beside.txt", "/..//../beside.txt", "/mnt/../../../beside.txt",
                                   "../../../../beside.txt", "../../../../../../../beside.txt",
                                   "./.././../../.././beside.txt"});
  EXPECT_EQ(inner.RemovePath("/../beside.txt"), 0);
  EXPECT_EQ(ReadCardFile("/beside.txt"), "beside the root");
  // A ".." past a folder that is not there fails, as on the device.
  EXPECT_EQ(inner.OpenStream("/missing/../beside.txt", "wb"), nullptr);
  char folder[260];
  EXPECT_EQ(inner.ChangeFolder("../../../../.."), 0);
  ASSERT_NE(inner.WorkingFolder(folder, sizeof folder), nullptr);
  EXPECT_STREQ(folder, "/");
  EXPECT_EQ(inner.ChangeFolder(".."), 0);
  ASSERT_NE(inner.WorkingFolder(folder, sizeof folder), nullptr);
  EXPECT_STREQ(folder, "/");
  DIR* dir = inner.OpenFolder("/../..");
  ASSERT_NE(dir, nullptr);
  std::set<std::string> entries;
  while (const dirent* entry = readdir(dir)) entries.insert(entry->d_name);
  closedir(dir);
  EXPECT_EQ(entries, (std::set<std::string>{".", "..", "mnt"}));
}

// A link is followed as the device follows it, with the root as its "/":
// "/.." beyond a link to "." is "/" again, and a link's absolute target
// starts at the root. No name reaches the files beside the root.
TEST_F(DeviceModelTest, LinksNeverLeadOutOfTheRoot) {
  namespace fs = std::filesystem;
  WriteCardFile("/beside.txt", "beside the root");
  MakeFolder("/inner/mnt/sd/game");
  fs::create_directory_symlink(".", Card("/inner/lnk"));
  fs::create_directory_symlink(".", Card("/inner/mnt/sd/game/selfl"));
  fs::create_directory_symlink("../../../..", Card("/inner/mnt/sd/game/up"));
  // This machine's names of the folder beside the root and of its file.
  fs::create_directory_symlink(Card(""), Card("/inner/mnt/sd/game/host"));
  fs::create_symlink(Card("/beside.txt"), Card("/inner/mnt/sd/game/file"));
  DeviceModel inner(Card("/inner"));
  fs::current_path(Card("/inner/mnt/sd/game"));
  const auto names = {"/lnk/../beside.txt", "/lnk/lnk/../../../beside.txt",
                      "selfl/../../../../beside.txt", "selfl/selfl/../../../../../beside.txt",
                      "up/../beside.txt", "/mnt/sd/game/up/beside.txt"};
  ExpectEachWriteInTheRoot(inner, names);
  for (const char* name : names) {
    EXPECT_EQ(inner.HostPath(name), fs::canonical(Card("/inner")).string() + "/beside.txt") << name;
  }
  EXPECT_EQ(inner.RemovePath("/lnk/../beside.txt"), 0);
  EXPECT_EQ(inner.RemovePath("up/../beside.txt"), -1);
  EXPECT_EQ(inner.OpenStream("selfl/../../../../beside.txt", "rb"), nullptr);
  EXPECT_EQ(inner.OpenStream("host/beside.txt", "rb"), nullptr);
  EXPECT_EQ(inner.OpenStream("host/beside.txt", "wb"), nullptr);
  EXPECT_EQ(inner.OpenStream("file", "rb"), nullptr);
  EXPECT_EQ(inner.OpenStream("file", "ab"), nullptr);
  struct stat info;
  EXPECT_NE(inner.StatPath("file", &info), 0);
  EXPECT_EQ(inner.OpenNode("/lnk/../beside.txt", O_RDONLY), -1);
  EXPECT_EQ(inner.RenamePath("up/../beside.txt", "/kept.txt"), -1);
  // The link itself lies in the root: removing it leaves its target.
  EXPECT_EQ(inner.RemovePath("file"), 0);
  EXPECT_EQ(ReadCardFile("/beside.txt"), "beside the root");

  char folder[260];
  char resolved[PATH_MAX];
  ASSERT_NE(inner.ResolvePath("/mnt/sd/game/up", resolved), nullptr);
  EXPECT_STREQ(resolved, "/");
  EXPECT_EQ(inner.ChangeFolder("host"), -1);
  for (const char* name : {"/lnk/..", "/mnt/sd/game/up/..", "/mnt/sd/game/selfl/../../../../.."}) {
    ASSERT_EQ(inner.ChangeFolder("/mnt/sd/game"), 0);
    EXPECT_EQ(inner.ChangeFolder(name), 0) << name;
    ASSERT_NE(inner.WorkingFolder(folder, sizeof folder), nullptr);
    EXPECT_STREQ(folder, "/") << name;
  }
  DIR* dir = inner.OpenFolder("/mnt/sd/game/up/..");
  ASSERT_NE(dir, nullptr);
  std::set<std::string> entries;
  while (const dirent* entry = readdir(dir)) entries.insert(entry->d_name);
  closedir(dir);
  EXPECT_EQ(entries, (std::set<std::string>{".", "..", "mnt", "lnk"}));
}

// Links that stay in the root serve as on the device, absolute ones from
// the root; a link is removed itself; a loop of links fails.
TEST_F(DeviceModelTest, LinksInsideTheRootServe) {
  namespace fs = std::filesystem;
  WriteCardFile("/mnt/sd/shared/pic.png", "p");
  fs::create_directory_symlink("../shared", Card("/mnt/sd/game/media"));
  fs::create_directory_symlink("/mnt/sd", Card("/card"));
  fs::create_symlink("loop", Card("/mnt/sd/game/loop"));
  HandheldDevice& device = Model();
  for (const char* name : {"media/pic.png", "/card/shared/pic.png", "/card/game/media/pic.png"}) {
    FILE* file = device.OpenStream(name, "rb");
    ASSERT_NE(file, nullptr) << name;
    EXPECT_EQ(std::fgetc(file), 'p');
    std::fclose(file);
  }
  char folder[260];
  ASSERT_EQ(device.ChangeFolder("/card/game/media"), 0);
  ASSERT_NE(device.WorkingFolder(folder, sizeof folder), nullptr);
  EXPECT_STREQ(folder, "/mnt/sd/shared");
  ASSERT_EQ(device.ChangeFolder("/mnt/sd/game"), 0);
  errno = 0;
  EXPECT_EQ(device.OpenStream("loop", "rb"), nullptr);
  EXPECT_EQ(errno, ELOOP);
  EXPECT_EQ(device.RemovePath("media"), 0);
  EXPECT_FALSE(CardHas("/mnt/sd/game/media"));
  EXPECT_EQ(ReadCardFile("/mnt/sd/shared/pic.png"), "p");
}

// A name leads through as many links as the host's kernel follows (40),
// and fails past them as it does.
TEST_F(DeviceModelTest, ANameLeadsThroughAsManyLinksAsTheHostFollows) {
  namespace fs = std::filesystem;
  WriteCardFile("/mnt/sd/game/real.dat", "r");
  // chainN leads to real.dat through N links.
  std::string previous = "real.dat";
  for (int n = 1; n <= 41; ++n) {
    const std::string name = "chain" + std::to_string(n);
    fs::create_symlink(previous, Card("/mnt/sd/game/" + name));
    previous = name;
  }
  for (const int n : {40, 41}) {
    const std::string name = "chain" + std::to_string(n);
    FILE* host = std::fopen(Card("/mnt/sd/game/" + name).c_str(), "rb");
    errno = 0;
    FILE* device = Model().OpenStream(name.c_str(), "rb");
    EXPECT_EQ(device != nullptr, n == 40) << n;
    EXPECT_EQ(device != nullptr, host != nullptr) << n << ": as the host";
    if (!device) {
      EXPECT_EQ(errno, ELOOP);
    }
    for (FILE* file : {host, device}) {
      if (file) std::fclose(file);
    }
  }
}

// A link named last is followed where the C library follows it and taken
// itself where it takes it: an exclusive create ("x", O_EXCL) or
// O_NOFOLLOW finds the link, renaming and reading a link act on the link.
TEST_F(DeviceModelTest, ALinkNamedLastIsTakenItselfWhereTheLibraryTakesIt) {
  namespace fs = std::filesystem;
  WriteCardFile("/mnt/sd/game/real.dat", "real");
  fs::create_symlink("made.dat", Card("/mnt/sd/game/dangling"));
  fs::create_symlink("real.dat", Card("/mnt/sd/game/alias"));
  fs::create_symlink("alias", Card("/mnt/sd/game/alias2"));
  HandheldDevice& device = Model();
  errno = 0;
  EXPECT_EQ(device.OpenStream("dangling", "wbx"), nullptr);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(device.OpenNode("dangling", O_WRONLY | O_CREAT | O_EXCL), -1);
  EXPECT_EQ(device.OpenNode("alias", O_RDONLY | O_NOFOLLOW), -1);
  EXPECT_FALSE(CardHas("/mnt/sd/game/made.dat"));
  FILE* fresh = device.OpenStream("fresh.dat", "wbx");  // where nothing is
  ASSERT_NE(fresh, nullptr);
  std::fclose(fresh);
  const int followed = device.OpenNode("dangling", O_WRONLY | O_CREAT);
  ASSERT_GE(followed, 0);
  close(followed);
  EXPECT_TRUE(CardHas("/mnt/sd/game/made.dat"));

  char text[64] = {};
  EXPECT_EQ(device.ReadLink("alias2", text, sizeof text), 5);
  EXPECT_STREQ(text, "alias");
  EXPECT_EQ(device.RenamePath("alias", "renamed"), 0);
  EXPECT_TRUE(fs::is_symlink(Card("/mnt/sd/game/renamed")));
  EXPECT_EQ(ReadCardFile("/mnt/sd/game/real.dat"), "real");
}

// A name that asks for a folder past a link named last ("lnk/", "lnk/.")
// never takes the link itself, nor what it leads to, where a link named
// last is taken itself: removing, renaming and reading it fail, as on the
// device, and the link and its folder stay.
TEST_F(DeviceModelTest, ALinkNamedLastBeforeASlashIsNeverTakenItself) {
  namespace fs = std::filesystem;
  MakeFolder("/mnt/sd/game/sub");
  fs::create_directory_symlink("sub", Card("/mnt/sd/game/lnk"));
  fs::create_symlink("lnk", Card("/mnt/sd/game/lnk2"));
  HandheldDevice& device = Model();
  for (const char* name : {"lnk/", "lnk/.", "lnk2/", "lnk2/."}) {
    char text[64] = {};
    EXPECT_EQ(device.RemovePath(name), -1) << name;
    EXPECT_EQ(device.RenamePath(name, "moved"), -1) << name;
    EXPECT_EQ(device.ReadLink(name, text, sizeof text), -1) << name;
    EXPECT_EQ(device.OpenStream(name, "wbx"), nullptr) << name;
    EXPECT_TRUE(fs::is_symlink(Card("/mnt/sd/game/lnk"))) << name;
    EXPECT_TRUE(fs::is_symlink(Card("/mnt/sd/game/lnk2"))) << name;
    EXPECT_TRUE(fs::is_directory(Card("/mnt/sd/game/sub"))) << name;
    EXPECT_FALSE(CardHas("/mnt/sd/game/moved")) << name;
  }
  // Without the slash each is the link itself; through it, the folder.
  char text[64] = {};
  EXPECT_EQ(device.ReadLink("lnk2", text, sizeof text), 3);
  EXPECT_EQ(device.RenamePath("lnk2", "moved"), 0);
  EXPECT_TRUE(fs::is_symlink(Card("/mnt/sd/game/moved")));
  struct stat info;
  EXPECT_EQ(device.StatPath("lnk/", &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(device.RemovePath("lnk/."), -1);
  EXPECT_EQ(device.RemovePath("lnk"), 0);
  EXPECT_TRUE(fs::is_directory(Card("/mnt/sd/game/sub")));
}

// The lock holds for every name that reaches the card, through links too;
// a link that leads off the card writes where it leads.
TEST_F(DeviceModelTest, TheLockHoldsThroughLinks) {
  namespace fs = std::filesystem;
  WriteCardFile("/mnt/sd/game/save.dat", "saved");
  MakeFolder("/tmp");
  fs::create_directory_symlink(".", Card("/lnk"));
  fs::create_directory_symlink("/mnt/sd", Card("/card"));
  fs::create_directory_symlink("/tmp", Card("/mnt/sd/game/out"));
  fs::create_symlink("/mnt/sd/game/save.dat", Card("/save-link.dat"));
  Model().cardLocked = true;
  HandheldDevice& device = Model();
  for (const char* name : {"/lnk/mnt/sd/game/vialink.dat", "/card/game/vialink.dat",
                           "/lnk/mnt/../mnt/sd/vialink.dat", "/save-link.dat", "/card/game/save.dat"}) {
    errno = 0;
    EXPECT_EQ(device.OpenStream(name, "ab"), nullptr) << name;
    EXPECT_EQ(errno, EROFS) << name;
    EXPECT_EQ(device.OpenNode(name, O_WRONLY | O_CREAT), -1) << name;
    EXPECT_EQ(device.RemovePath(name), name == std::string("/save-link.dat") ? 0 : -1) << name;
    if (name == std::string("/save-link.dat")) fs::create_symlink("/mnt/sd/game/save.dat", Card(name));
  }
  EXPECT_EQ(device.RenamePath("/lnk/mnt/sd/game/save.dat", "/moved.dat"), -1);
  EXPECT_EQ(device.RenamePath("/save-link.dat", "/card/game/link.dat"), -1);
  EXPECT_EQ(ReadCardFile("/mnt/sd/game/save.dat"), "saved");
  EXPECT_FALSE(CardHas("/mnt/sd/game/vialink.dat"));
  EXPECT_FALSE(CardHas("/mnt/sd/vialink.dat"));
  // Off the card: written where the link leads.
  FILE* free = device.OpenStream("/mnt/sd/game/out/free.dat", "wb");
  ASSERT_NE(free, nullptr);
  std::fclose(free);
  EXPECT_TRUE(CardHas("/tmp/free.dat"));
  FILE* saved = device.OpenStream("/save-link.dat", "rb");
  ASSERT_NE(saved, nullptr);
  std::fclose(saved);
}

// What SYSTEMQUERY("ID") reads first: 24 characters of text, not the
// 0xFF of a memory never written.
TEST_F(DeviceModelTest, TheIdentityMemoryHoldsAnIdentity) {
  char id[32] = {};
  ASSERT_EQ(ReadDeviceId(Model().Display(), id), 1);
  const std::string identity = id;
  EXPECT_EQ(identity.size(), 24u);
  EXPECT_TRUE(std::all_of(identity.begin(), identity.end(), [](char c) { return c > ' ' && c < 127; }))
      << "first byte " << static_cast<int>(static_cast<uint8_t>(identity[0]));
}

TEST_F(DeviceModelTest, TheProgramLinkAnswersTheProgramsDevicePath) {
  char link[64] = {};
  EXPECT_EQ(Model().ReadLink("/proc/4242/exe", link, sizeof link), 20);
  EXPECT_STREQ(link, "/mnt/sd/game/run.gpe");
  char cut[8] = {};
  EXPECT_EQ(Model().ReadLink("/proc/self/exe", cut, 4), 4);  // cut, unterminated, as readlink
  EXPECT_STREQ(cut, "/mnt");
  Model().programPath = "";
  EXPECT_EQ(Model().ReadLink("/proc/1/exe", link, sizeof link), -1);
}

TEST_F(DeviceModelTest, CommandsAreRecordedNeverRun) {
  EXPECT_EQ(Model().RunShell("rm -rf /"), 0);
  Model().shellStatus = 256;
  EXPECT_EQ(Model().RunShell("sync"), 256);
  EXPECT_EQ(Model().ExecProgram("gp2xmenu", "gp2xmenu"), -1);
  EXPECT_EQ(Record(), (std::vector<std::string>{"system: rm -rf /", "system: sync",
                                                "exec: gp2xmenu gp2xmenu (missing)"}));
}

// The record is a name under the root as every other: a link put in its
// place on the card is followed as the device follows it, never off the
// root.
TEST_F(DeviceModelTest, TheRecordStaysInTheRootThroughALink) {
  namespace fs = std::filesystem;
  WriteCardFile("/beside.txt", "beside the root");
  MakeFolder("/inner/outside");
  fs::create_symlink("../beside.txt", Card("/inner/device_commands.txt"));
  DeviceModel inner(Card("/inner"));
  inner.RunShell("sync");
  EXPECT_EQ(ReadCardFile("/beside.txt"), "beside the root");
  EXPECT_EQ(ReadCardFile("/inner/beside.txt"), "system: sync\n");

  fs::remove(Card("/inner/device_commands.txt"));
  fs::create_symlink(Card("/beside.txt"), Card("/inner/device_commands.txt"));
  inner.RunShell("sync");
  EXPECT_EQ(ReadCardFile("/beside.txt"), "beside the root");
  EXPECT_EQ(ReadCardFile("/inner/beside.txt"), "system: sync\n");
}

TEST_F(DeviceModelTest, ReplacingTheProgramWithAFileEndsTheProcess) {
  WriteCardFile("/usr/gp2x/gp2xmenu", "");
  EXPECT_EXIT(
      {
        std::printf("kept");  // flushed as the process is handed over
        Model().ExecProgram("/usr/gp2x/gp2xmenu", "gp2xmenu");
        std::_Exit(77);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Record(), std::vector<std::string>{"exec: /usr/gp2x/gp2xmenu gp2xmenu (started)"});
}

TEST_F(DeviceModelTest, ButtonsGiveTheCurrentWordTouchesNeverBlock) {
  HandheldDevice& device = Model();
  const int gpio = device.OpenNode("/dev/GPIO", O_RDWR);
  const int touch = device.OpenNode("/dev/touchscreen/wm97xx", O_RDONLY);
  ASSERT_GE(gpio, 0);
  ASSERT_GE(touch, 0);
  Model().SetButtons(0x1234);
  uint32_t word = 0;
  EXPECT_EQ(device.ReadNode(gpio, &word, 4), 4);
  EXPECT_EQ(word, 0x1234u);
  Model().buttonReadsShort = true;
  EXPECT_EQ(device.ReadNode(gpio, &word, 4), 2);

  Model().QueueTouch({1, 100, 200});
  Model().SetTouch({0, 5, 6});
  uint16_t event[8] = {};
  EXPECT_EQ(device.ReadNode(touch, event, 16), 16);
  EXPECT_EQ(event[0], 1);
  EXPECT_EQ(event[1], 100);
  EXPECT_EQ(event[2], 200);
  EXPECT_EQ(device.ReadNode(touch, event, 16), 16);  // nothing queued: the state now
  EXPECT_EQ(event[0], 0);
  device.CloseNode(gpio);
  device.CloseNode(touch);

  Model().hasButtons = false;
  Model().hasTouchscreen = false;
  EXPECT_LT(device.OpenNode("/dev/GPIO", O_RDWR), 0);
  EXPECT_LT(device.OpenNode("/dev/touchscreen/wm97xx", O_RDONLY), 0);
}

TEST_F(DeviceModelTest, MemoryAndRegistersOnlyThroughDevMem) {
  HandheldDevice& device = Model();
  const int mem = device.OpenNode("/dev/mem", O_RDWR);
  ASSERT_GE(mem, 0);
  EXPECT_EQ(device.MapMemory(mem, 0x3101000, 153600), Model().UpperMemory() + 0x1101000);
  EXPECT_EQ(device.MapMemory(mem, 0x3FFFFFF, 2), nullptr);  // leaves the block
  EXPECT_EQ(device.MapMemory(mem, 0x1000000, 16), nullptr);
  EXPECT_EQ(device.MapRegisters(mem, 0xC0000000, 0x10000), &Model().Display());
  EXPECT_EQ(device.MapRegisters(mem, 0xE0020000, 0x100), &Model().Blitter());
  EXPECT_EQ(device.MapRegisters(mem, 0xC0001000, 0x100), nullptr);
  EXPECT_EQ(device.MapMemory(12345, 0x3101000, 16), nullptr);  // not /dev/mem
}

TEST_F(DeviceModelTest, TheDisplayShowsTheFrameAtTheScanOutAddress) {
  MemoryFrameSink sink;
  Model().SetFrameSink(&sink);
  DisplayModel& display = Model().Display();
  uint16_t* frame = reinterpret_cast<uint16_t*>(Model().UpperMemory() + 0x1381000);
  frame[0] = 0xABCD;
  frame[320 * 240 - 1] = 0x1357;
  display.Write16(kScanOutLow, 0x1000);
  EXPECT_EQ(sink.frames.size(), 0u);  // the low half alone shows nothing
  display.Write16(kScanOutHigh, 0x0338);
  ASSERT_EQ(sink.frames.size(), 1u);
  EXPECT_EQ(sink.frames[0][0], 0xABCD);
  EXPECT_EQ(sink.frames[0][320 * 240 - 1], 0x1357);
  display.Write16(kScanOutHigh, 0x0400);  // outside the block: nothing shown
  EXPECT_EQ(sink.frames.size(), 1u);
  EXPECT_EQ(display.framesShown, 1u);
  // The sync bit alternates, so a wait for either edge ends.
  const uint16_t first = display.Read16(kDisplayStatus) & kDisplaySync;
  EXPECT_NE(display.Read16(kDisplayStatus) & kDisplaySync, first);
  display.Write16(0x904, 0x55);
  EXPECT_EQ(display.Read16(0x904), 0x55);
  EXPECT_EQ(display.Read16(0x10000), 0);
  EXPECT_EQ(display.Read16(0x905), 0);
  EXPECT_EQ(display.badAccesses, 2u);
}

// The root a program started with no root named and not from a card takes,
// as the first user (uid 65534) with the test's temporary folder, whose
// usual folder is usual: "own" when it is a folder of the user's alone,
// then whether it is usual, what the record there holds after a "sync",
// and what the start said on standard error.
struct FallbackStart {
  std::string root;
  std::string answer;
};

FallbackStart StartWithoutARoot(const std::string& temporary, const std::string& usual) {
  const OrdinaryUserRun first = RunAsOrdinaryUser([&] {
    setenv("TMPDIR", temporary.c_str(), 1);
    unsetenv(kDeviceRootVariable);
    std::unique_ptr<DeviceModel> model;
    const std::string said = StandardErrorOf([&] { model = DeviceModel::FromEnvironment(); });
    model->RunShell("sync");
    const std::string root = model->Root();
    struct stat info = {};
    const bool own = lstat(root.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
                     info.st_uid == getuid() && (info.st_mode & 077) == 0;
    std::ifstream in(model->RecordPath(), std::ios::binary);
    const std::string record((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    const bool toldWhere = said == "The device's root is " + root + "\n";
    return root + "\n" + (own ? "own " : "not own ") + (root == usual ? "usual " : "fresh ") +
           record +
           (said.empty() ? ""
            : toldWhere  ? "told"
                         : "said " + said);
  });
  const size_t line = first.answer.find('\n');
  if (!first.ran || line == std::string::npos) return {"", first.answer + first.why};
  return {first.answer.substr(0, line), first.answer.substr(line + 1)};
}

class FallbackRootTest : public DeviceModelTest {
 protected:
  void SetUp() override {
    DeviceModelTest::SetUp();
    ASSERT_EQ(chmod(Card("").c_str(), 0755), 0);
    MakeFolder("/tmp");
    MakeFolder("/home");
    ASSERT_EQ(chmod(Card("/tmp").c_str(), 01777), 0);
    WriteCardFile("/home/notes.txt", "the first user's notes\n");
    ASSERT_EQ(chown(Card("/home/notes.txt").c_str(), kOrdinaryUser, kOrdinaryGroup), 0);
    ASSERT_EQ(chmod(Card("/home/notes.txt").c_str(), 0644), 0);
    MakeFolder("/home/private");
    ASSERT_EQ(chown(Card("/home/private").c_str(), kOrdinaryUser, kOrdinaryGroup), 0);
    ASSERT_EQ(chmod(Card("/home/private").c_str(), 0700), 0);
  }
  std::string Usual() const {
    return Card("/tmp/quorral-handheld-") + std::to_string(kOrdinaryUser);
  }
  // Each row starts with nothing of an earlier row's in the temporary folder.
  void EmptyTemporaryFolder() const {
    for (const auto& entry : std::filesystem::directory_iterator(Card("/tmp"))) {
      std::filesystem::remove_all(entry.path());
    }
  }
  // A link in place of the record, to the first user's notes.
  std::string PlantRecordLink(const std::string& folder) const {
    const std::string link = folder + "/" + kDeviceRecordName;
    return symlink(Card("/home/notes.txt").c_str(), link.c_str()) == 0 ? "1" : "0";
  }
};

// A second user who made that folder first, with a link in place of the
// record to a file of the first user's, or who put a link there to a
// private folder of the first user's, gains nothing: the first user's
// program takes a folder of its own, which only it may enter, records
// there, and says where it is.
TEST_F(FallbackRootTest, AnotherUsersFallbackRootIsNeverTaken) {
  REQUIRE_THE_ORDINARY_USER();
  const std::string usual = Usual();
  const struct {
    const char* what;
    std::function<std::string()> plant;
  } plants[] = {
      {"a folder others may read",
       [&] {
         return mkdir(usual.c_str(), 0755) == 0 && chmod(usual.c_str(), 0755) == 0
                    ? PlantRecordLink(usual)
                    : "0";
       }},
      {"a folder all may write",
       [&] {
         return mkdir(usual.c_str(), 0777) == 0 && chmod(usual.c_str(), 0777) == 0
                    ? PlantRecordLink(usual)
                    : "0";
       }},
      {"a link to the first user's private folder",
       [&] { return symlink(Card("/home/private").c_str(), usual.c_str()) == 0 ? "1" : "0"; }},
  };
  for (const auto& plant : plants) {
    EmptyTemporaryFolder();
    const OrdinaryUserRun planted = RunAsUser(kSecondUser, kSecondGroup, plant.plant);
    if (!planted.ran) GTEST_FAIL() << planted.why;
    ASSERT_EQ(planted.answer, "1") << plant.what;
    EXPECT_EQ(StartWithoutARoot(Card("/tmp"), usual).answer, "own fresh system: sync\ntold")
        << plant.what;
    EXPECT_EQ(ReadCardFile("/home/notes.txt"), "the first user's notes\n") << plant.what;
    EXPECT_TRUE(std::filesystem::is_empty(Card("/home/private"))) << plant.what;
  }
}

// The first user's own usual folder is taken where others may at most look
// in, narrowed to the user alone, and nothing is said; one others may
// write (where a second user put a link in place of the record) is not.
TEST_F(FallbackRootTest, TheUsersOwnFallbackRootIsNarrowedWhereOthersCouldOnlyLookIn) {
  REQUIRE_THE_ORDINARY_USER();
  const std::string usual = Usual();
  const struct {
    mode_t mode;
    const char* expected;
  } rows[] = {{0700, "own usual system: sync\n"},
              {0755, "own usual system: sync\n"},
              {0711, "own usual system: sync\n"},
              {0777, "own fresh system: sync\ntold"},
              {0773, "own fresh system: sync\ntold"}};
  for (const auto& row : rows) {
    EmptyTemporaryFolder();
    ASSERT_EQ(RunAsOrdinaryUser([&] {
                return mkdir(usual.c_str(), row.mode) == 0 && chmod(usual.c_str(), row.mode) == 0
                           ? std::string("1")
                           : std::string("0");
              }).answer,
              "1");
    if ((row.mode & 002) != 0) {
      ASSERT_EQ(RunAsUser(kSecondUser, kSecondGroup, [&] { return PlantRecordLink(usual); }).answer,
                "1");
    }
    EXPECT_EQ(StartWithoutARoot(Card("/tmp"), usual).answer, row.expected) << std::oct << row.mode;
    EXPECT_EQ(ReadCardFile("/home/notes.txt"), "the first user's notes\n") << std::oct << row.mode;
  }
}

// Where the usual folder is another user's, the first user's later starts
// find the root the first made again: one folder for any number of runs.
TEST_F(FallbackRootTest, LaterStartsFindTheUsersOwnRootAgain) {
  REQUIRE_THE_ORDINARY_USER();
  const std::string usual = Usual();
  const OrdinaryUserRun planted = RunAsUser(kSecondUser, kSecondGroup, [&] {
    return mkdir(usual.c_str(), 0700) == 0 ? std::string("1") : std::string("0");
  });
  if (!planted.ran) GTEST_FAIL() << planted.why;
  ASSERT_EQ(planted.answer, "1");
  const FallbackStart first = StartWithoutARoot(Card("/tmp"), usual);
  ASSERT_EQ(first.answer, "own fresh system: sync\ntold");
  std::string record = "system: sync\n";
  for (int i = 0; i < 4; ++i) {
    const FallbackStart later = StartWithoutARoot(Card("/tmp"), usual);
    EXPECT_EQ(later.root, first.root);
    // The record of every run so far.
    record += "system: sync\n";
    EXPECT_EQ(later.answer, "own fresh " + record + "told");
  }
  EXPECT_EQ(Entries("/tmp").size(), 2u);
}

}  // namespace
