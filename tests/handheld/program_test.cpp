#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <cstring>

#include "core/engine_lifetime.h"
#include "core/engine_settings.h"
#include "core/file_channel.h"
#include "core/ini_document.h"
#include "core/line_file_cache.h"
#include "core/pakette_archive.h"
#include "core/runtime_error.h"
#include "core/system_commands.h"
#include "desktop/engine_startup.h"
#include "desktop/frame_commands.h"
#include "desktop/screen_commands.h"
#include "desktop/wait_commands.h"
#include "game/project_settings.h"
#include "handheld/display/end_signals.h"
#include "handheld/handheld_startup.h"
#include "handheld/input_devices.h"
#include "tests/handheld/handheld_fixture.h"

namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Whether the wanted lines appear in text in this order (others between).
::testing::AssertionResult InOrder(const std::string& text, const std::vector<std::string>& wanted) {
  size_t at = 0;
  for (const std::string& line : wanted) {
    const size_t found = text.find(line, at);
    if (found == std::string::npos) {
      return ::testing::AssertionFailure() << "\"" << line << "\" missing after position " << at
                                           << " in:\n" << text;
    }
    at = found + line.size();
  }
  return ::testing::AssertionSuccess();
}

class ProgramTest : public HandheldTest {
 protected:
  void TearDown() override {
    if (engineSettings.shutdownRoutine) {
      StartCapture();
      ShutdownEngine();
      EndCapture();
    }
    unsetenv("_");
    HandheldTest::TearDown();
  }

  // The engine as the game's entry starts it; what start-up printed.
  std::string Start() {
    SetProjectSettings();
    StartCapture();
    StartEngine(nullptr, nullptr, "", 0, "Quorral");
    return EndCapture();
  }

  // The end as EndProgram leaves it without an engine: shutdown and launcher.
  void InstallEnd() {
    engineSettings.shutdownRoutine = ShutdownHandheldEngine;
    engineSettings.leaveRoutine = ReturnToLauncher;
  }
};

TEST_F(ProgramTest, StartUpOpensEverythingAndSaysInitOk) {
  MemoryFrameSink frames;
  Model().SetFrameSink(&frames);
  const std::string printed = Start();
  EXPECT_TRUE(InOrder(printed, {"MMU hack failed\n", "Got /dev/mem at ", "get pid\n", "read link\n",
                                "exepath via /proc/ = /mnt/sd/game/run.gpe\n",
                                "chdir(\"/mnt/sd/game\") = 1\n", "Init OK\n"}));
  EngineSettings& s = engineSettings;
  ASSERT_NE(s.renderer, nullptr);
  ASSERT_NE(s.inputDevices, nullptr);
  ASSERT_NE(s.soundDevice, nullptr);
  ASSERT_NE(s.soundSlots, nullptr);
  ASSERT_NE(s.netSession, nullptr);
  EXPECT_STREQ(s.mediaArchive->archivePath, "/mnt/sd/game");
  EXPECT_STREQ(s.musicArchive->archivePath, "/mnt/sd/game");
  EXPECT_STREQ(s.windowTitle.GetText(), "Quorral");
  EXPECT_EQ(s.renderer->fullscreen, 1);
  EXPECT_EQ(s.inputDevices->pointerShown, 1);
  // The frame clock counts from the renderer's making: a small number.
  EXPECT_LT(ELAPSEDMS(), 1.0);
  EXPECT_LT(NowMilliseconds(), 100.0);
  // The open and the first present are blank; "Loading..." is drawn in the
  // built-in font (no "smalfont.bmp" on this card) about the middle row.
  ASSERT_EQ(frames.frames.size(), 3u);
  EXPECT_EQ(frames.frames[1], std::vector<uint16_t>(320 * 240, 0));
  const std::vector<uint16_t>& loading = frames.frames.back();
  int32_t white = 0;
  for (int32_t y = 0; y < 240; ++y) {
    for (int32_t x = 0; x < 320; ++x) {
      if (loading[static_cast<size_t>(y) * 320 + static_cast<size_t>(x)] != 0xFFFF) continue;
      ++white;
      EXPECT_TRUE(y >= 116 && y < 124 && x >= 120 && x < 200) << x << "," << y;
    }
  }
  EXPECT_GT(white, 40);
  Model().SetFrameSink(nullptr);

  StartCapture();
  ShutdownEngine();
  ShutdownEngine();
  EXPECT_EQ(EndCapture(), "shutdown\nshutdown\n");
  EXPECT_EQ(s.renderer, nullptr);
  EXPECT_EQ(s.mediaArchive, nullptr);
}

TEST_F(ProgramTest, FramesArePacedOnTheFrameClock) {
  Start();
  const uint64_t shown = Model().Display().framesShown;
  SHOWFRAME();
  SHOWFRAME();
  EXPECT_NEAR(FRAMETIME(), 1000.0 / 60, 0.01);
  EXPECT_EQ(Model().Display().framesShown, shown + 2);
  const double before = ELAPSEDMS();
  SLEEPMS(100);
  EXPECT_GE(ELAPSEDMS() - before, 100.0);
  SLEEPMS(-5);
  EXPECT_EQ(Model().Display().framesShown, shown + 2);  // sleeping presents nothing
  StartCapture();
  SCREENMODE(640, 480, 0);
  EndCapture();
  EXPECT_EQ(engineSettings.screenWidth, 640);
  EXPECT_EQ(engineSettings.fullScreen, 0);
  EXPECT_EQ(engineSettings.renderer->width, 320);  // the screen has one mode
  EXPECT_EQ(Model().Display().framesShown, shown + 7);
  // Every flip clears the new back buffer by the blitter, then syncs.
  const std::vector<BlitterOperation>& log = Model().Blitter().log;
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2].Register(kBlitSize), 0xF00140u);
  EXPECT_EQ(log.back().Register(kBlitOperation), 0x7AAu);
  EXPECT_EQ(Model().Blitter().refusals, 0u);
}

// The model is a process of this machine: its frame wait and SLEEPMS give
// the time back until about a millisecond before they are due and read the
// clock the rest, yet end at the first microsecond past the due time, as a
// wait that only reads the clock does.
TEST_F(ProgramTest, TheModelSleepsItsWaitsButTheLastMillisecond) {
  Start();
  SHOWFRAME();
  const ZezaROZaderozi& renderer = *engineSettings.renderer;
  for (int frame = 0; frame < 6; ++frame) {
    const double due = renderer.nextFrameDue;
    const int64_t slept = Clock().Slept();
    const int64_t waited = Clock().Waited();
    SHOWFRAME();
    const double now = NowMilliseconds();
    EXPECT_GT(now, due) << frame;
    EXPECT_LE(now - due, 0.0011) << frame;
    const int64_t read = (Clock().Waited() - waited) - (Clock().Slept() - slept);
    EXPECT_GE(Clock().Slept() - slept, 15000) << frame;
    EXPECT_LE(read, 1000) << frame;
  }
  const int64_t slept = Clock().Slept();
  const int64_t waited = Clock().Waited();
  const double before = ELAPSEDMS();
  SLEEPMS(100);
  EXPECT_GE(ELAPSEDMS() - before, 100.0);
  EXPECT_LE(ELAPSEDMS() - before, 100.0011);
  EXPECT_GE(Clock().Slept() - slept, 99000);
  EXPECT_LE((Clock().Waited() - waited) - (Clock().Slept() - slept), 1000);
}

TEST_F(ProgramTest, TheEscapePairEndsTheProgramWhenEscapeQuits) {
  Start();
  Model().SetButtons(PadButtonMask(7));
  SHOWFRAME();  // one of the two: nothing
  Model().SetButtons(PadButtonMask(7) | PadButtonMask(8));
  ESCAPEQUITS(0);
  SHOWFRAME();
  ESCAPEQUITS(1);
  EXPECT_ENDS(SHOWFRAME());
  EXPECT_TRUE(InOrder(ChildOutput(), {"shutdown\n", "exit\n"}));
}

// The program's files are written before its display and renderer go, at
// its end and where it hands over to another program: a second end signal
// while they go ends the program at once, and finds the channel's file and
// the changed INI document written whole.
TEST_F(ProgramTest, FilesAreWrittenBeforeTheDisplayGoes) {
  for (const bool handingOver : {false, true}) {
    EXPECT_EXIT(
        {
          if (!std::freopen(ChildOutputPath().c_str(), "w", stdout)) std::_Exit(78);
          Start();
          EndSignals::Install();
          raise(SIGTERM);  // noted: the end would come at the next frame
          FILEOPEN(0, BasicString("kept.txt"), 0);
          FILEWRITELINE(0, BasicString("kept"));
          INISELECT(BasicString("settings.ini"));
          INIWRITE(BasicString("game"), BasicString("round"), BasicString("3"));
          engineSettings.shutdownRoutine = [] {
            raise(SIGTERM);
            ShutdownHandheldEngine();
          };
          if (handingOver) ENDANDRUN(BasicString("missing.gpe"));
          EndProgram();
        },
        ::testing::KilledBySignal(SIGTERM), "")
        << (handingOver ? "ENDANDRUN" : "EndProgram");
    EXPECT_EQ(ReadCardFile("/mnt/sd/game/kept.txt"), "kept\r\n") << handingOver;
    EXPECT_EQ(ReadCardFile("/mnt/sd/game/settings.ini"), "[game]\r\nround=3\r\n") << handingOver;
    std::remove(Card("/mnt/sd/game/kept.txt").c_str());
    std::remove(Card("/mnt/sd/game/settings.ini").c_str());
  }
}

TEST_F(ProgramTest, TheProgramFolderAndItsFallbacks) {
  MakeFolder("/mnt/sd/other");
  WriteCardFile("/mnt/sd/other/prog", "");
  struct Case {
    std::string link;  // "" unreadable
    const char* underscore;  // nullptr: unset
    const char* folder;
    const char* printed;
  } cases[] = {
      {"/mnt/sd/game/run.gpe", nullptr, "/mnt/sd/game", "exepath via /proc/ = /mnt/sd/game/run.gpe\n"},
      {"run.gpe", nullptr, "run.gpe", ""},
      {"/run.gpe", nullptr, "", ""},
      {"", nullptr, ".", "exepath via /proc/ failed\nexepath totally failed\n"},
      {"", "", ".", "exepath totally failed\n"},
      {"", "/mnt/sd/other/../other/prog", "/mnt/sd/other",
       "exepath via /proc/ failed\ngetenv(\"_\") returns: /mnt/sd/other/prog\n"},
      {"/mnt/sd/" + std::string(600, 'x'), nullptr, ".", "exepath totally failed\n"},
  };
  for (const Case& c : cases) {
    Model().programPath = c.link;
    if (c.underscore) {
      setenv("_", c.underscore, 1);
    } else {
      unsetenv("_");
    }
    char folder[kProgramFolderSize];
    StartCapture();
    FindProgramFolder(folder);
    const std::string printed = EndCapture();
    EXPECT_STREQ(folder, c.folder) << c.link.substr(0, 30);
    EXPECT_TRUE(InOrder(printed, {"get pid\n", "read link\n", c.printed})) << c.link.substr(0, 30);
  }
}

TEST_F(ProgramTest, TheEndRecordThenTheLauncherAttemptsInOrder) {
  InstallEnd();
  engineSettings.debugMode = 1;
  engineSettings.errorCode = 7;
  engineSettings.errorLine = 12;
  engineSettings.currentLine = 12;
  engineSettings.sourcePosition = 3;
  // A changed INI document: written back first, before the display goes
  // and the launcher is tried, in the folder the program named it from.
  StartCapture();
  INISELECT("kept.ini");
  INIWRITE("a", "b", "c");
  EndCapture();
  EXPECT_ENDS(EndProgram());
  const std::vector<std::string> lines = Lines(ChildOutput());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + std::min<size_t>(lines.size(), 15)),
            (std::vector<std::string>{"fopen(\"kept.ini\", \"rb\") failed.",
                                      "GetNoCaseName4Input - bailing out",
                                      "ok, write mode - simply fopen now (1)", "shutdown",
                                      "-End On Line", "7", "11", "12", "3", "get pid", "read link",
                                      "exepath via /proc/ = /mnt/sd/game/run.gpe",
                                      "chdir(\"/mnt/sd/game\") = 1", "chdir(\"/usr/gp2x\") = 0",
                                      "exit"}));
  EXPECT_EQ(Record(), (std::vector<std::string>{
                          "system: sync", "exec: gp2xmenu.pge gp2xmenu.gpe (missing)",
                          "exec: gp2xmenu.pgu gp2xmenu.gpu (missing)",
                          "exec: gp2xmenu gp2xmenu (missing)", "exec: gp2xmenu gp2xmenu (missing)"}));
  EXPECT_EQ(ReadCardFile("/mnt/sd/game/kept.ini"), "[a]\r\nb=c\r\n");

  // With the system's launcher there, it takes the process over, and the
  // document is written back all the same.
  std::remove(Card("/mnt/sd/game/kept.ini").c_str());
  std::remove(Card("/device_commands.txt").c_str());
  WriteCardFile("/usr/gp2x/gp2xmenu", "");
  engineSettings.debugMode = 0;
  EXPECT_ENDS(EndProgram());
  EXPECT_TRUE(InOrder(ChildOutput(), {"shutdown\n", "chdir(\"/usr/gp2x\") = 1\n"}));
  EXPECT_EQ(ChildOutput().find("exit"), std::string::npos);
  EXPECT_EQ(Record().back(), "exec: gp2xmenu gp2xmenu (started)");
  EXPECT_EQ(ReadCardFile("/mnt/sd/game/kept.ini"), "[a]\r\nb=c\r\n");
}

TEST_F(ProgramTest, EndAndRunOfAMissingProgramEndsAsUsual) {
  InstallEnd();
  EXPECT_ENDS(ENDANDRUN("missing.gpe"));
  EXPECT_TRUE(InOrder(ChildOutput(), {"shutdown\n", "failed to call: missing.gpe\n", "shutdown\n",
                                      "exit\n"}));
  EXPECT_EQ(Record().at(0), "exec: missing.gpe missing.gpe (missing)");
  WriteCardFile("/mnt/sd/game/next.gpe", "");
  std::remove(Card("/device_commands.txt").c_str());
  EXPECT_ENDS(ENDANDRUN("next.gpe"));
  EXPECT_EQ(Record(), std::vector<std::string>{"exec: next.gpe next.gpe (started)"});
}

TEST_F(ProgramTest, AnExitFromElsewhereEndsThroughTheEndSequence) {
  Start();
  std::remove(Card("/device_commands.txt").c_str());
  EXPECT_ENDS(std::exit(0));
  EXPECT_TRUE(InOrder(ChildOutput(), {"shutdown\n", "read link\n", "exit\n"}));
  EXPECT_EQ(Record().at(0), "system: sync");
}

// The ways out of the program, each of which must leave on the card what the
// program wrote.
enum class Way { kLauncher, kNoLauncher, kEndAndRun, kExitFromElsewhere };

// A channel left open, a changed INI document and a changed line file; then
// the end.
[[noreturn]] void WriteThenLeave(Way way) {
  FILEOPEN(1, "save.dat", 0);
  FILEWRITELINE(1, "saved");
  INISELECT("kept.ini");
  INIWRITE("a", "b", "c");
  LINEFILEWRITE("lines.txt", 0, "first");
  if (way == Way::kEndAndRun) ENDANDRUN("next.gpe");
  // As a library or the window system ends a process (Xlib's exit(1)),
  // with the exit code rule the program's entry installs.
  if (way == Way::kExitFromElsewhere) {
    KeepExitCodeZero();
    std::exit(1);
  }
  EndProgram();
}

TEST_F(ProgramTest, EveryEndWritesBackWhatTheProgramChanged) {
  Start();
  WriteCardFile("/mnt/sd/game/next.gpe", "");
  struct Case {
    const char* what;
    Way way;
    bool launcher;
  } cases[] = {
      {"the launcher started", Way::kLauncher, true},
      {"no launcher", Way::kNoLauncher, false},
      {"another program started", Way::kEndAndRun, true},
      {"an exit from elsewhere", Way::kExitFromElsewhere, false},
  };
  for (const Case& c : cases) {
    for (const char* file : {"save.dat", "kept.ini", "lines.txt"}) {
      std::remove(Card(std::string("/mnt/sd/game/") + file).c_str());
    }
    std::filesystem::remove_all(Card("/usr"));
    if (c.launcher) WriteCardFile("/usr/gp2x/gp2xmenu", "");
    EXPECT_ENDS(WriteThenLeave(c.way));
    EXPECT_EQ(ReadCardFile("/mnt/sd/game/save.dat"), "saved\r\n") << c.what;
    EXPECT_EQ(ReadCardFile("/mnt/sd/game/kept.ini"), "[a]\r\nb=c\r\n") << c.what;
    EXPECT_EQ(ReadCardFile("/mnt/sd/game/lines.txt"), "first\r\n") << c.what;
    for (const auto& entry : std::filesystem::directory_iterator(Card("/mnt/sd/game"))) {
      EXPECT_EQ(entry.path().filename().string().find(".quorral-new"), std::string::npos)
          << c.what << ": " << entry.path();
    }
  }
}

TEST_F(ProgramTest, TheCommandLineHoldsEveryArgument) {
  char program[] = "/mnt/sd/game/run.gpe";
  char a[] = "a";
  char b[] = "b";
  char* argv[] = {program, a, b};
  EXPECT_EQ(HandheldCommandLine(3, argv), "/mnt/sd/game/run.gpe a b ");
  EXPECT_EQ(HandheldCommandLine(0, argv), "");
  engineSettings.commandLine = HandheldCommandLine(3, argv).c_str();
  EXPECT_STREQ(COMMANDLINETEXT().GetText(), "/mnt/sd/game/run.gpe a b ");
}

TEST_F(ProgramTest, WaitsEndOnInputOrAfterFifteenPasses) {
  Start();
  const int64_t before = Clock().Waited();
  WaitAnyInput();
  EXPECT_EQ(Clock().Waited() - before, 15 * 5000);  // 15 passes of 5 ms
  Model().SetButtons(PadButtonMask(4));
  const int64_t held = Clock().Waited();
  WaitAnyInput();
  EXPECT_EQ(Clock().Waited(), held);
  // Untouched when the wait starts; the next reading, 32 ms on, is a touch.
  Model().SetButtons(0);
  Model().QueueTouch({0, 0, 0});
  Model().QueueTouch({1, 2000, 2000});
  const int64_t touched = Clock().Waited();
  WaitAnyInput();
  EXPECT_GT(Clock().Waited() - touched, 0);
  EXPECT_LT(Clock().Waited() - touched, 15 * 5000);
  EXPECT_EQ(engineSettings.inputDevices->pointerX, 166);
}

// Holds the k-th button word of the list from the k-th frame shown on.
class ButtonScript : public FrameSink {
 public:
  ButtonScript(DeviceModel& model, std::vector<uint32_t> words)
      : model_(model), words_(std::move(words)) {}
  void ShowFrame(const uint16_t*) override {
    if (next_ < words_.size()) model_.SetButtons(words_[next_++]);
  }

 private:
  DeviceModel& model_;
  std::vector<uint32_t> words_;
  size_t next_ = 0;
};

TEST_F(ProgramTest, TheFileRequesterIsALineTypedOnTheScreen) {
  Start();
  ButtonScript script(Model(), {PadButtonMask(0), 0, PadButtonMask(1), 0, PadButtonMask(5)});
  Model().SetFrameSink(&script);
  // Button 0 types ',', button 1 (D) a blank, button 5 (Enter) ends the line.
  EXPECT_STREQ(FILEDIALOG(1, "*.png").GetText(), "File:, ");
  Model().SetFrameSink(nullptr);
}

TEST_F(ProgramTest, AStartWithoutTheScreenStops) {
  Model().hasMemory = false;
  InstallEnd();
  SetProjectSettings();
  EXPECT_ENDS(StartEngine(nullptr, nullptr, "", 0, "Quorral"));
  EXPECT_TRUE(InOrder(ChildOutput(), {"Cannot map the upper memory through /dev/mem\n",
                                      "The screen could not be opened\n", "shutdown\n", "exit\n"}));
  EXPECT_EQ(ChildOutput().find("Init OK"), std::string::npos);
}

}  // namespace
