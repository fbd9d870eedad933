/*
 * Checks the system commands against scripted system services: file dialogs, running programs,
 * debugger messages, the command line, calls by name, library binding and platform queries. The
 * fixture installs the scripted services and saves the screen hooks before each test, restoring
 * the hooks afterwards so a test's replacements stay in that test; RecordScreenCalls makes each
 * hook append its name to calls_. Some tests pass null to UseSystemServices to reach the real
 * system.
 */
#include "core/system_commands.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/call_by_name.h"
#include "core/engine_settings.h"
#include "core/library_binding.h"
#include "core/platform_query.h"
#include "core/screen_hooks.h"
#include "core/system_files.h"
#include "desktop/system/testing/scripted_system_services.h"
#include "tests/support/scratch_folder.h"

namespace {

class SystemCommandsTest : public ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    UseSystemServices(&system_);
    hooks_ = ActiveScreenHooks();
    calls_.clear();
  }
  void TearDown() override {
    ActiveScreenHooks() = hooks_;
    ScratchFolder::TearDown();
  }

  // Screen hooks that note what the commands asked of the screen.
  void RecordScreenCalls() {
    ScreenHooks& hooks = ActiveScreenHooks();
    hooks.hideScreenWindow = [] { calls_ += "hide "; };
    hooks.hideMainWindow = [] { calls_ += "hide main "; };
    hooks.switchToFullscreen = [] { calls_ += "fullscreen "; };
    hooks.switchToWindowed = [] { calls_ += "windowed "; };
    hooks.refreshInput = [] { calls_ += "input "; };
  }

  ScriptedSystemServices system_;
  ScreenHooks hooks_;
  // Static, so the captureless lambdas given to the hooks can write it; SetUp clears it.
  static std::string calls_;
};

std::string SystemCommandsTest::calls_;

TEST_F(SystemCommandsTest, FileDialogAnswersWithForwardSlashesOrNoFile) {
  RecordScreenCalls();
  system_.dialogChooses = true;
  system_.dialogAnswer = "C:\\saves\\slot1.sav";
  // Mode 0 asks for a save dialog; backslashes come back as slashes, the filters gain a closing
  // bar, the dialog starts in the work folder without its trailing slash, and the screen is
  // hidden, then set windowed.
  EXPECT_STREQ(FILEDIALOG(0, "Saves|*.sav|All|*.*").GetText(), "C:/saves/slot1.sav");
  EXPECT_FALSE(system_.lastDialogOpen);
  EXPECT_EQ(system_.lastDialogFilters, "Saves|*.sav|All|*.*|");
  EXPECT_EQ(system_.lastDialogFolder + "/", WorkFolder());
  EXPECT_EQ(calls_, "hide windowed ");

  system_.dialogChooses = false;
  engineSettings.fullScreen = 1;
  // A cancelled dialog gives NO_FILE; NaN as mode asks for an open dialog, and afterwards the
  // screen returns to the mode in engineSettings.fullScreen.
  EXPECT_STREQ(FILEDIALOG(NAN, "").GetText(), "NO_FILE");
  engineSettings.fullScreen = 0;
  EXPECT_TRUE(system_.lastDialogOpen);
  EXPECT_EQ(calls_, "hide windowed hide fullscreen ");
}

TEST_F(SystemCommandsTest, FileDialogRestoresTheFolderAndCutsLongFilters) {
  struct MovingDialog : ScriptedSystemServices {
    bool AskFileName(bool open, const char* filters, const char* folder, char* out,
                     size_t size) override {
      ChangeWorkingFolder("/");
      return ScriptedSystemServices::AskFileName(open, filters, folder, out, size);
    }
  } moving;
  UseSystemServices(&moving);
  const std::string filter = "Long|" + std::string(2000, 'p');
  // The filters are cut to 1022 bytes before the closing bar, and the work folder the dialog moved
  // away from is current again afterwards.
  EXPECT_STREQ(FILEDIALOG(1, filter.c_str()).GetText(), "NO_FILE");
  EXPECT_EQ(moving.lastDialogFilters, filter.substr(0, 1022) + "|");
  EXPECT_EQ(std::filesystem::current_path().string() + "/", WorkFolder());

  char list[8];
  // Bars become NUL separators and the list is cut to fit eight bytes, still ending in two NULs.
  BuildDialogFilterList("a|b|cdefgh", list, sizeof list);
  EXPECT_EQ(std::string(list, 8), std::string("a\0b\0cd\0\0", 8));
}

TEST_F(SystemCommandsTest, RunProgramStoresTheExitCodeAfterOneWait) {
  double code = 5;
  system_.programExitCode = 4294967295u;
  // The exit code is read as unsigned, so all ones becomes 4294967295 and not −1.
  EXPECT_EQ(RUNPROGRAM("tool -x", 1, 1, &code), 1);
  EXPECT_EQ(code, 4294967295.0);
  // The system's "still active" value is a real exit code too.
  system_.programExitCode = 259;
  // NaN in the second argument still waits, making this the second wait; with 0 there the next
  // call skips the wait and stores 0.
  EXPECT_EQ(RUNPROGRAM("tool", NAN, 0, &code), 1);
  EXPECT_EQ(code, 259);
  EXPECT_EQ(system_.programWaits, 2);
  code = 5;
  EXPECT_EQ(RUNPROGRAM("tool", 0, 1, &code), 1);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(system_.programWaits, 2);
  system_.programStarts = false;
  code = 5;
  // A program that fails to start answers 0 and stores 0, though its command line still reaches
  // the services.
  EXPECT_EQ(RUNPROGRAM("missing", 1, 1, &code), 0);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(system_.programsRun.back(), "missing");
}

TEST_F(SystemCommandsTest, RunProgramWithRealChildren) {
  UseSystemServices(nullptr);
  double code = 0;
  // With null services a real shell runs and its exit status 3 comes back; an unknown program
  // answers 0.
  EXPECT_EQ(RUNPROGRAM("sh -c \"exit 3\"", 1, 0, &code), 1);
  EXPECT_EQ(code, 3);
  EXPECT_EQ(RUNPROGRAM("no-such-program-of-quorral", 1, 0, &code), 0);
  EXPECT_EQ(code, 0);
}

TEST_F(SystemCommandsTest, DebuggerMessagesOnlyWhileOneIsAttached) {
  RecordScreenCalls();
  DEBUGTEXT("quiet");
  SendBreakpoint(3);
  EXPECT_TRUE(system_.debugMessages.empty());
  EXPECT_EQ(calls_, "");

  system_.debuggerPresent = true;
  engineSettings.paused = 1;
  DEBUGTEXT("hello\n");
  SendBreakpoint(255);
  SendBreakpoint(-1);
  // Text goes out after TX and a breakpoint after BP in lower-case hex, −1 showing all 32 bits;
  // sending clears paused, and the three messages record two rounds of hiding the main window and
  // refreshing input.
  const std::vector<std::string> expected = {"TXhello\n", "BPff", "BPffffffff"};
  EXPECT_EQ(system_.debugMessages, expected);
  EXPECT_EQ(engineSettings.paused, 0);
  EXPECT_EQ(calls_, "hide main input hide main input ");
  OpenDebugConsole();
  EXPECT_EQ(system_.consolesOpened, 1);
}

TEST_F(SystemCommandsTest, CommandLineTextIsACopy) {
  engineSettings.commandLine = "-windowed level2";
  BasicString text = COMMANDLINETEXT();
  text.Append("!");
  EXPECT_STREQ(engineSettings.commandLine.GetText(), "-windowed level2");
  EXPECT_STREQ(text.GetText(), "-windowed level2!");
}

// Global so the captureless table entries can count their calls.
int introCalls = 0;

TEST_F(SystemCommandsTest, CallByNameCallsTheFirstEqualName) {
  system_.debuggerPresent = true;
  EXPECT_EQ(CALLBYNAME("Intro"), 0);
  // With no table set, the call answers 0 and tells the debugger it failed.
  EXPECT_EQ(system_.debugMessages.back(), "TXCALLBYNAME \"Intro\" *** failed ***\n");

  static const CallByNameEntry entries[] = {{[] { ++introCalls; }, "Intro"},
                                            {[] { introCalls += 100; }, "Intro"}};
  SetCallByNameTable(entries, 2);
  // Both entries share the name, but only the first runs, adding 1 and not 100; names match only
  // in the same letter case.
  EXPECT_EQ(CALLBYNAME("Intro"), 1);
  EXPECT_EQ(introCalls, 1);
  EXPECT_EQ(CALLBYNAME("intro"), 0);
  SetCallByNameTable(nullptr, 0);
}

// The test library under a name that is its own lower case, wherever the
// build lies (a folder with capitals would not load once lower-cased).
class LowerCasedLibraryCopy {
 public:
  // The process id in the name keeps runs in parallel from sharing one copy; the destructor
  // removes it.
  LowerCasedLibraryCopy()
      : path_("/tmp/quorral-test-library-" + std::to_string(getpid()) + ".so") {
    std::filesystem::copy_file(QUORRAL_TEST_LIBRARY, path_,
                               std::filesystem::copy_options::overwrite_existing);
  }
  ~LowerCasedLibraryCopy() { std::remove(path_.c_str()); }
  const char* Path() const { return path_.c_str(); }

 private:
  std::string path_;
};

TEST_F(SystemCommandsTest, LibrariesLoadOnceUnderTheirLowerCasedName) {
  system_.debuggerPresent = true;
  engineSettings.debugMode = 1;
  const LowerCasedLibraryCopy library;
  BasicString path(library.Path());
  void* answer = nullptr;
  BindLibraryFunction(path, "QuorralTestAnswer", &answer);
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(reinterpret_cast<int (*)()>(answer)(), 42);

  std::string upper = library.Path();
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  BasicString shouted(upper.c_str());
  void* again = nullptr;
  // The upper-case spelling finds the library already loaded: the same function comes back and one
  // handle remains.
  BindLibraryFunction(shouted, "QuorralTestAnswer", &again);
  EXPECT_EQ(again, answer);
  EXPECT_STREQ(shouted.GetText(), library.Path());  // lower-cased in place
  EXPECT_EQ(loadedLibraries.handles.count, 1);

  void* missing = &again;
  BindLibraryFunction(path, "NoSuchFunction", &missing);
  // A missing function in a loaded library sets the result to null and sends no debug message.
  EXPECT_EQ(missing, nullptr);
  EXPECT_TRUE(system_.debugMessages.empty());

  BasicString absent("LibAbsent.so");
  BindLibraryFunction(absent, "f", &missing);
  BindLibraryFunction(absent, "f", &missing);
  EXPECT_EQ(missing, nullptr);
  const std::vector<std::string> failed = {"TXFailed to load: libabsent.so",
                                           "TXFailed to load: libabsent.so"};
  // A library that fails to load is not kept, so each try fails again and, in debug mode, reports
  // its lower-cased name; outside debug mode nothing is reported.
  EXPECT_EQ(system_.debugMessages, failed);
  EXPECT_EQ(loadedLibraries.handles.count, 1);
  engineSettings.debugMode = 0;
  BindLibraryFunction(absent, "f", &missing);
  EXPECT_EQ(system_.debugMessages.size(), 2u);
}

class PlatformQueryTest : public SystemCommandsTest {};

TEST_F(PlatformQueryTest, AnswersByUpperCasedKey) {
  system_.serial = 0x12345678;
  system_.battery = 87;
  system_.localTime.tm_year = 2026 - 1900;
  // tm_mon counts from 0, so 2 is March, shown as 03.
  system_.localTime.tm_mon = 2;
  system_.localTime.tm_mday = 2;
  system_.localTime.tm_hour = 9;
  system_.localTime.tm_min = 5;
  system_.localTime.tm_sec = 3;
  const struct {
    const char* key;
    const char* upper;
    const char* answer;
  } cases[] = {
      {"", "", "WIN32"},
      {"time", "TIME", "2026-03-02 09:05:03"},
      {"Device", "DEVICE", "DESKTOP"},
      {"battery", "BATTERY", "87"},
      {"GLEXT", "GLEXT", "NO_DATA"},
      {" ID", " ID", "NO_DATA"},
      {"glext:glGenBuffersARB", "GLEXT:GLGENBUFFERSARB", "0"},  // no screen, no context
      {"whatever", "WHATEVER", "NO_DATA"},
  };
  for (const auto& c : cases) {
    BasicString key(c.key);
    // SYSTEMQUERY upper-cases the key in place and answers by it: the empty key gives WIN32,
    // unknown keys and a key with a leading blank give NO_DATA, and glext gives 0 with no screen
    // to ask.
    EXPECT_STREQ(SYSTEMQUERY(key).GetText(), c.answer) << c.key;
    EXPECT_STREQ(key.GetText(), c.upper);
  }
  system_.battery = 255;
  BasicString battery("BATTERY");
  EXPECT_STREQ(SYSTEMQUERY(battery).GetText(), "255");
}

TEST_F(PlatformQueryTest, GlFunctionsAreAskedInTheCallersLetterCase) {
  static std::string asked;
  ActiveScreenHooks().glFunctionAvailable = [](const char* name) {
    asked = name;
    return std::string(name) == "glGenBuffersARB";
  };
  BasicString key("glext:glGenBuffersARB");
  // The glext prefix matches in any case, but the function name is passed on as the caller wrote
  // it.
  EXPECT_STREQ(SYSTEMQUERY(key).GetText(), "1");
  EXPECT_EQ(asked, "glGenBuffersARB");
  BasicString other("GLEXT:glNoSuchThing");
  EXPECT_STREQ(SYSTEMQUERY(other).GetText(), "0");
}

TEST_F(PlatformQueryTest, IdIsEightStableHexDigits) {
  EXPECT_STREQ(FormatMachineId(0).GetText(), "00000000");
  // The machine id prints its four bytes low byte first, two hex digits each.
  EXPECT_STREQ(FormatMachineId(0x0A0B0C0Du).GetText(), "0D0C0B0A");
  system_.hasSerial = false;
  BasicString key("id");
  const std::string fallback = SYSTEMQUERY(key).GetText();
  // With no serial the answer is the id of a fixed fallback value.
  EXPECT_EQ(fallback, FormatMachineId(0xFA17ED).GetText());

  UseSystemServices(nullptr);
  BasicString real("ID");
  const std::string first = SYSTEMQUERY(real).GetText();
  ASSERT_EQ(first.size(), 8u);
  EXPECT_EQ(first.find_first_not_of("0123456789ABCDEF"), std::string::npos);
  // On the real system the id is eight upper-case hex digits, the same on each query.
  EXPECT_EQ(std::string(SYSTEMQUERY(real).GetText()), first);
}

TEST(FormatQueryTime, YearOfItsNaturalLength) {
  std::tm t = {};
  t.tm_year = 12 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 31;
  t.tm_hour = 23;
  t.tm_min = 59;
  t.tm_sec = 59;
  // The year is printed without padding, so year 12 shows as 12.
  EXPECT_STREQ(FormatQueryTime(t).GetText(), "12-12-31 23:59:59");
}

}  // namespace
