/*
 * Tests the desktop system services on Linux: splitting command lines, running real programs and
 * reading their exit status, detecting a tracer in a process status text, the per-program machine
 * id, dialog filter arguments, a console prompt for a file name, the battery level, and shared
 * libraries. Helpers that take text, streams or a folder are fed made-up inputs, so each rule is
 * checked without depending on the machine. The machine id test also runs the query as other users
 * to show that the answer does not depend on the caller.
 */
#include "desktop/system/desktop_system_services.h"

#include <gtest/gtest.h>
#include <systemd/sd-id128.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/basic_string.h"
#include "core/platform_query.h"
#include "core/system_libraries.h"
#include "desktop/system/command_line_words.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/scratch_folder.h"

namespace {

using Words = std::vector<std::string>;

// Backslashes are literal unless a quote follows them: two before a quote give one backslash and
// the quote opens or closes quoting, one before a quote gives a literal quote, and inside quotes a
// doubled quote gives one quote. Single quotes are ordinary characters.
TEST(SplitCommandLine, SplitsAsWindowsProgramsDo) {
  const struct {
    const char* line;
    Words words;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"prog", {"prog"}},
      {"  prog  a   b ", {"prog", "a", "b"}},
      {"\"C:\\Program Files\\x.exe\" arg", {"C:\\Program Files\\x.exe", "arg"}},
      {"p \"two words\" three", {"p", "two words", "three"}},
      {"p a\"b c\"d", {"p", "ab cd"}},
      {"p \\\\server\\share", {"p", "\\\\server\\share"}},
      {"p a\\\\\"b c\"", {"p", "a\\b c"}},
      {"p a\\\"b", {"p", "a\"b"}},
      {"p \"a\"\"b\"", {"p", "a\"b"}},
      {"p \"\"", {"p", ""}},
      {"sh -c 'exit 3'", {"sh", "-c", "'exit", "3'"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.words) << c.line;
}

TEST(DesktopServices, RunsRealProgramsAndReportsTheirExitCodes) {
  DesktopSystemServices services;
  uint32_t code = 99;
  // The double quotes keep exit 3 as a single argument for sh, and the code is that exit status.
  EXPECT_TRUE(services.RunProgram("sh -c \"exit 3\"", true, true, &code));
  EXPECT_EQ(code, 3u);
  // A process killed by a signal reports 128 plus the signal number, 137 for signal 9.
  EXPECT_TRUE(services.RunProgram("sh -c \"kill -9 $$\"", true, true, &code));
  EXPECT_EQ(code, 128u + 9u);
  code = 99;
  // A program that cannot be started makes the call return false and leaves the code at 99.
  EXPECT_FALSE(services.RunProgram("no-such-program-of-quorral --help", true, true, &code));
  EXPECT_EQ(code, 99u);
  EXPECT_FALSE(services.RunProgram("", true, true, &code));
  // Started without waiting; reaped by a later call.
  EXPECT_TRUE(services.RunProgram("true", false, false, &code));
  EXPECT_TRUE(services.RunProgram("true", false, true, &code));
  EXPECT_EQ(code, 0u);
}

TEST(DesktopServices, ReadsTheTracerFromTheProcessStatus) {
  // Only a TracerPid line with a nonzero number counts; a missing line or null text counts as no
  // tracer.
  EXPECT_FALSE(StatusShowsTracer("Name:\tq\nTracerPid:\t0\nUid:\t0\n"));
  EXPECT_TRUE(StatusShowsTracer("Name:\tq\nTracerPid:\t4242\n"));
  EXPECT_FALSE(StatusShowsTracer("Name:\tq\n"));
  EXPECT_FALSE(StatusShowsTracer(nullptr));
}

// SYSTEMQUERY("ID") is the system's id of the machine for this program's
// own application id, as the library answers it (its first four bytes, in
// their order): the same on every call and for every user, and unlike the
// machine's own id. A machine that names no id gets the stand-in serial.
TEST(DesktopServices, TheMachineIdIsTheSystemsIdOfTheMachineForThisProgram) {
  // The key is given in lower case while the comment above names it in upper case, so the query is
  // expected to match either.
  const auto query = [] {
    BasicString key("id");
    return std::string(SYSTEMQUERY(key).GetText());
  };
  sd_id128_t application;
  ASSERT_EQ(sd_id128_from_string("910b9f4921794e21a75f5defbd3499e4", &application), 0);
  sd_id128_t id;
  // If the system cannot derive an application-specific id, the query must give the fixed serial
  // checked below.
  if (sd_id128_get_machine_app_specific(application, &id) < 0) {
    EXPECT_EQ(query(), "ED17FA00");
    return;
  }
  // Eight uppercase hex digits from the first four bytes, in the same form as the query's answer.
  const auto firstBytes = [](const sd_id128_t& of) {
    char text[9];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X", of.bytes[0], of.bytes[1], of.bytes[2],
                  of.bytes[3]);
    return std::string(text);
  };
  const std::string expected = firstBytes(id);
  EXPECT_EQ(query(), expected);
  EXPECT_EQ(query(), expected);
  sd_id128_t machine;
  ASSERT_EQ(sd_id128_get_machine(&machine), 0);
  // The first bytes of the machine's own id must differ from the answer.
  EXPECT_NE(firstBytes(machine), expected);

  // Run as two other users, the query must give the same answer as for this process.
  const OrdinaryUserRun first = RunAsOrdinaryUser(query);
  const OrdinaryUserRun second = RunAsUser(kSecondUser, kSecondGroup, query);
  ASSERT_TRUE(first.ran && second.ran) << first.why << second.why;
  EXPECT_EQ(first.answer, expected);
  EXPECT_EQ(second.answer, expected);
}

TEST(DesktopServices, FileDialogFiltersBecomeDialogArguments) {
  // Name and pattern pairs in a list ended by two NULs: semicolons become spaces, and a name with
  // no pattern after it gives no argument.
  const char list[] = "Images\0*.png;*.bmp\0All\0*.*\0\0";
  EXPECT_EQ(DialogFilterArguments(list),
            (Words{"--file-filter=Images | *.png *.bmp", "--file-filter=All | *.*"}));
  EXPECT_EQ(DialogFilterArguments("\0\0"), Words{});
  EXPECT_EQ(DialogFilterArguments("Lonely\0\0"), Words{});
}

TEST(DesktopServices, TextPromptAsksFileAndReadsOneLine) {
  struct Case {
    const char* input;
    bool answered;
    const char* path;
  } cases[] = {{"saves/game1.sav\n", true, "saves/game1.sav"},
               {"C:\\games\\x.sav\r\nmore\n", true, "C:\\games\\x.sav"},
               {"\n", false, ""},
               {"", false, ""}};
  for (const Case& c : cases) {
    // The buffer length includes the terminating NUL, so even the empty case opens a stream of one
    // byte.
    FILE* in = fmemopen(const_cast<char*>(c.input), std::strlen(c.input) + 1, "r");
    char shown[64] = {};
    FILE* out = fmemopen(shown, sizeof shown, "w");
    char path[256] = {};
    // Only the first line is taken, with its line ending removed; an empty line or no input at all
    // means no answer, though the prompt is written in every case.
    EXPECT_EQ(AskFileNameByPrompt(in, out, path, sizeof path), c.answered) << c.input;
    std::fclose(in);
    std::fclose(out);
    EXPECT_STREQ(shown, "File:");
    if (c.answered) {
      EXPECT_STREQ(path, c.path);
    }
  }
}

class BatteryTest : public ScratchFolder {};

TEST_F(BatteryTest, ReadsTheFirstBatteryOfThePowerSupplyClass) {
  // 255 means no reading: the folder is missing, no entry has the type Battery, or its capacity is
  // not a number.
  EXPECT_EQ(ReadBatteryPercent("no-such-folder"), 255);
  std::filesystem::create_directories("ps/AC");
  WriteFile("ps/AC/type", "Mains\n");
  EXPECT_EQ(ReadBatteryPercent("ps"), 255);
  std::filesystem::create_directories("ps/BAT0");
  WriteFile("ps/BAT0/type", "Battery\n");
  WriteFile("ps/BAT0/capacity", "junk\n");
  EXPECT_EQ(ReadBatteryPercent("ps"), 255);
  WriteFile("ps/BAT0/capacity", "87\n");
  EXPECT_EQ(ReadBatteryPercent("ps"), 87);
}

TEST(SharedLibraries, LoadFindAndRelease) {
  // A missing function gives null, and so does a missing or empty library name.
  void* library = LoadSharedLibrary(QUORRAL_TEST_LIBRARY);
  ASSERT_NE(library, nullptr);
  auto answer = reinterpret_cast<int (*)()>(FindLibraryFunction(library, "QuorralTestAnswer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(FindLibraryFunction(library, "NoSuchFunction"), nullptr);
  ReleaseSharedLibrary(library);
  EXPECT_EQ(LoadSharedLibrary("libno-such-library-of-quorral.so"), nullptr);
  EXPECT_EQ(LoadSharedLibrary(""), nullptr);
}

}  // namespace
