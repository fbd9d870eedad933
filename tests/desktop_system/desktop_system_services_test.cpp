#include "desktop/system/desktop_system_services.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/system_libraries.h"
#include "desktop/system/command_line_words.h"
#include "desktop/system/keyed_hash.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/scratch_folder.h"

namespace {

using Words = std::vector<std::string>;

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
  EXPECT_TRUE(services.RunProgram("sh -c \"exit 3\"", true, true, &code));
  EXPECT_EQ(code, 3u);
  EXPECT_TRUE(services.RunProgram("sh -c \"kill -9 $$\"", true, true, &code));
  EXPECT_EQ(code, 128u + 9u);
  code = 99;
  EXPECT_FALSE(services.RunProgram("no-such-program-of-quorral --help", true, true, &code));
  EXPECT_EQ(code, 99u);
  EXPECT_FALSE(services.RunProgram("", true, true, &code));
  // Started without waiting; reaped by a later call.
  EXPECT_TRUE(services.RunProgram("true", false, false, &code));
  EXPECT_TRUE(services.RunProgram("true", false, true, &code));
  EXPECT_EQ(code, 0u);
}

TEST(DesktopServices, ReadsTheTracerFromTheProcessStatus) {
  EXPECT_FALSE(StatusShowsTracer("Name:\tq\nTracerPid:\t0\nUid:\t0\n"));
  EXPECT_TRUE(StatusShowsTracer("Name:\tq\nTracerPid:\t4242\n"));
  EXPECT_FALSE(StatusShowsTracer("Name:\tq\n"));
  EXPECT_FALSE(StatusShowsTracer(nullptr));
}

TEST(DesktopServices, MachineSerialIsStable) {
  DesktopSystemServices services;
  uint32_t first = 0;
  uint32_t second = 1;
  if (!services.MachineSerial(&first)) GTEST_SKIP() << "no machine id here";
  ASSERT_TRUE(services.MachineSerial(&second));
  EXPECT_EQ(first, second);
}

std::string Hex(const Sha256Digest& digest) {
  std::string text;
  char pair[3];
  for (const uint8_t byte : digest) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    text += pair;
  }
  return text;
}

// The published examples: a message of two blocks, and keys shorter and
// longer than a block.
TEST(KeyedHash, GivesThePublishedDigests) {
  EXPECT_EQ(Hex(Sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Hex(Sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(Hex(HmacSha256(std::string(20, '\x0b'), "Hi There")),
            "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
  EXPECT_EQ(Hex(HmacSha256(std::string(131, '\xaa'),
                           "Test Using Larger Than Block-Size Key - Hash Key First")),
            "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
}

// The machine's id is answered as a keyed hash of its identity, the same
// for every user and run, and nothing of the identity shows in it.
TEST(DesktopServices, TheMachineIdIsAKeyedHashOfTheIdentity) {
  EXPECT_EQ(ApplicationMachineId("0123456789abcdef0123456789abcdef"), 0x19294177u);
  std::FILE* file = std::fopen("/etc/machine-id", "r");
  if (!file) GTEST_SKIP() << "no /etc/machine-id here";
  char text[64] = {};
  const bool read = std::fgets(text, sizeof text, file) != nullptr;
  std::fclose(file);
  ASSERT_TRUE(read);
  std::string identity = text;
  while (!identity.empty() && (identity.back() == '\n' || identity.back() == '\r')) identity.pop_back();
  DesktopSystemServices services;
  uint32_t serial = 0;
  ASSERT_TRUE(services.MachineSerial(&serial));
  EXPECT_EQ(serial, ApplicationMachineId(identity));
  EXPECT_NE(serial, static_cast<uint32_t>(std::strtoul(identity.substr(0, 8).c_str(), nullptr, 16)));

  const auto asked = [] {
    uint32_t value = 0;
    return DesktopSystemServices().MachineSerial(&value) ? std::to_string(value) : std::string();
  };
  const OrdinaryUserRun first = RunAsOrdinaryUser(asked);
  const OrdinaryUserRun second = RunAsUser(kSecondUser, kSecondGroup, asked);
  if (!first.ran || !second.ran) GTEST_SKIP() << first.why << second.why;
  EXPECT_EQ(first.answer, std::to_string(serial));
  EXPECT_EQ(second.answer, std::to_string(serial));
}

TEST(DesktopServices, FileDialogFiltersBecomeDialogArguments) {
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
    FILE* in = fmemopen(const_cast<char*>(c.input), std::strlen(c.input) + 1, "r");
    char shown[64] = {};
    FILE* out = fmemopen(shown, sizeof shown, "w");
    char path[256] = {};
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
