/*
 * Tests the handheld's system services: the device identity read over the serial bus, then from
 * the drive, then a fixed fallback; the bus's answer to a broken register sequence; the battery
 * level from two device files; SYSTEMQUERY keys; RUNPROGRAM; and debug and binding output, plus
 * number text. SetUp puts the identity at offset 0x20 of a 0x40-byte zeroed bus memory and
 * shortens the bus wait limit. TearDown restores that limit before the base fixture tears down.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/engine_settings.h"
#include "core/library_binding.h"
#include "core/number_text.h"
#include "core/platform_query.h"
#include "core/system_commands.h"
#include "handheld/device/display_model.h"
#include "handheld/device_identity.h"
#include "handheld/input_devices.h"
#include "handheld/system/battery_level.h"
#include "tests/handheld/handheld_fixture.h"

namespace {

// The 24 characters fill bytes 0x20 to 0x37 of the bus memory exactly; the array's own terminating
// zero lets it be compared as a C string.
constexpr char kIdentity[] = "QRL-HANDHELD-0123456789X";  // 24 bytes

class SystemServicesTest : public HandheldTest {
 protected:
  void SetUp() override {
    HandheldTest::SetUp();
    // A short limit keeps the stalled-bus cases quick; TearDown puts kSerialBusWaitLimit back so
    // later tests do not inherit it.
    SetSerialBusWaitLimit(1000);
    std::vector<uint8_t>& memory = Model().Bus().memory;
    memory.assign(0x40, 0);
    std::memcpy(memory.data() + 0x20, kIdentity, 24);
  }
  void TearDown() override {
    SetSerialBusWaitLimit(kSerialBusWaitLimit);
    HandheldTest::TearDown();
  }

  static std::string Query(const char* key) {
    BasicString k(key);
    // A fresh BasicString is made per call because SYSTEMQUERY upper-cases its key in place, as
    // the last key test shows.
    return SYSTEMQUERY(k).GetText();
  }
};

TEST_F(SystemServicesTest, TheIdentityComesFromTheBusThenTheDriveThenAFallback) {
  HandheldRenderer& renderer = OpenScreen();
  char id[32] = {};
  EXPECT_EQ(ReadDeviceId(*renderer.DisplayRegisters(), id), 1);
  EXPECT_STREQ(id, kIdentity);
  EXPECT_EQ(Query("id"), kIdentity);

  // After the stall only the first 10 bytes arrive: ReadDeviceId gives 0, and the 'x' fill below
  // shows a zero is still written after those 10 characters.
  Model().Bus().stallAfter = 10;  // the memory stops answering
  std::memset(id, 'x', sizeof id);
  EXPECT_EQ(ReadDeviceId(*renderer.DisplayRegisters(), id), 0);
  EXPECT_EQ(std::string(id), std::string(kIdentity, 10));

  Model().hasDrive = true;
  Model().driveIdentity.assign(kDriveIdentityBytes, 'D');  // text without a zero byte
  std::memcpy(Model().driveIdentity.data() + 40, "DRIVE", 5);
  const std::string drive = Query("ID");
  // The drive identity has no zero byte, so the answer runs from offset 40 to the end of the
  // record: "DRIVE" followed by 'D' filler.
  EXPECT_EQ(drive.size(), kDriveIdentityBytes - 40);  // ends with the record
  EXPECT_EQ(drive.substr(0, 6), "DRIVED");

  Model().driveIdentity.clear();  // the request refused
  // With no bus identity and an empty drive answer, the fixed fallback text is returned.
  EXPECT_EQ(Query("ID"), "FA17ED");
}

TEST_F(SystemServicesTest, TheBusAnswersOnlyItsSequence) {
  HandheldRenderer& renderer = OpenScreen();
  RegisterBlock& r = *renderer.DisplayRegisters();
  r.Write16(0xD02, 0x10);
  // A write to another register in the middle breaks the sequence, so the wait that follows
  // reports 0.
  r.Write16(0xD06, 0xA2);  // another device
  r.Write16(0xD02, 0xF0);
  EXPECT_EQ(WaitSerialBus(r), 0);
  // Released, the bus answers a proper read again.
  r.Write16(0xD02, 0x90);
  r.Write16(0xD00, 0x40);
  r.Write16(0xD02, 0);
  char id[32] = {};
  EXPECT_EQ(ReadDeviceId(r, id), 1);
}

TEST_F(SystemServicesTest, BatteryFromTheReadingOrTheStateWord) {
  using B = std::string;
  const B kMissing = "missing";
  struct Case {
    B batt;
    B state;
    int32_t level;
  } cases[] = {
      {B("\xEA\x02", 2), kMissing, 100},              // 746
      {B("\xE9\x02", 2), B("\x03\0\0\0", 4), 100},  // 745; the state word is not read
      {B("\xA6\x02", 2), kMissing, 0},                // 678
      {B("\xC8\x02", 2), kMissing, 50},               // 712
      {B("\xA7\x02", 2), kMissing, 1},                // 679
      {B("\xEA", 1), kMissing, 0},                     // read short
      {kMissing, B("\0\0\0\0", 4), 100},
      {kMissing, B("\x01\0\0\0", 4), 67},
      {kMissing, B("\x02\0\0\0", 4), 33},
      {kMissing, B("\x05\0\0\0", 4), 0},
      {kMissing, B("\x01", 1), 0},                     // read short
      {kMissing, kMissing, 0},
  };
  for (const Case& c : cases) {
    // Clearing /dev before each case keeps the previous case's files from being read.
    std::filesystem::remove_all(Card("/dev"));
    if (c.batt != kMissing) WriteCardFile("/dev/batt", c.batt);
    if (c.state != kMissing) WriteCardFile("/dev/mmsp2adc", c.state);
    // The sizes are printed because the byte strings do not print readably.
    EXPECT_EQ(ReadBatteryLevel(), c.level) << c.batt.size() << " " << c.state.size();
  }
  WriteCardFile("/dev/batt", B("\xC8\x02", 2));
  EXPECT_EQ(Query("battery"), "50");
}

TEST_F(SystemServicesTest, KeysAnswerAsTheHandheldDoes) {
  InputDevices input;
  engineSettings.inputDevices = &input;
  StartCapture();
  input.OpenInputDevices(nullptr, nullptr, false);
  EndCapture();
  // An empty key gives the platform name; keys match whatever their case, as "device" and "DEVICE"
  // show.
  EXPECT_EQ(Query(""), "GP2X");
  EXPECT_EQ(Query("glext:glBindBuffer"), "0");
  EXPECT_EQ(Query("device"), "F200");
  EXPECT_EQ(Query("foo"), "NO_DATA");
  EXPECT_EQ(Query("TIME"), "2008-03-09 07:05:03");
  input.CloseInputDevices();
  // Without a touchscreen, reopening the input devices changes the device answer from F200 to
  // F100.
  Model().hasTouchscreen = false;
  StartCapture();
  input.OpenInputDevices(nullptr, nullptr, false);
  EndCapture();
  EXPECT_EQ(Query("DEVICE"), "F100");
  engineSettings.inputDevices = nullptr;
  BasicString key("glext:x");
  SYSTEMQUERY(key);
  EXPECT_STREQ(key.GetText(), "GLEXT:X");  // upper-cased in place
}

TEST_F(SystemServicesTest, RunProgramAppendsToACopyAndKeepsTheStatus) {
  OpenScreen().SwitchToFullscreen();
  std::remove(Card("/device_commands.txt").c_str());
  const BasicString command("ls");
  double status = 99;
  // With a second argument of 0 the command is recorded with " &" appended and with 1 without it.
  // The appending goes to a copy, so the command text stays "ls".
  EXPECT_EQ(RUNPROGRAM(command, 0, 1, &status), 1.0);
  EXPECT_EQ(RUNPROGRAM(command, 0, 1, &status), 1.0);
  EXPECT_STREQ(command.GetText(), "ls");
  EXPECT_EQ(status, 0);
  Model().shellStatus = -1;
  EXPECT_EQ(RUNPROGRAM(command, 1, 1, &status), 1.0);
  // The status takes the model's shell status.
  EXPECT_EQ(status, -1);
  EXPECT_EQ(Record(), (std::vector<std::string>{"system: ls &", "system: ls &", "system: ls"}));
  EXPECT_EQ(engineSettings.renderer->fullscreen, 1);  // back to full screen afterwards
}

TEST_F(SystemServicesTest, DebugTextAndBindingsPrintOnStandardOutput) {
  StartCapture();
  // The text is printed as given, with no format expansion and no newline.
  DEBUGTEXT("plain %s text");
  engineSettings.debugMode = 1;
  BasicString library("MyLib");
  void* function = reinterpret_cast<void*>(1);
  // In debug mode a failed bind prints the library name in lower case and sets the function
  // pointer to null.
  BindLibraryFunction(library, "f", &function);
  EXPECT_EQ(EndCapture(), "plain %s textFailed to load: mylib");
  EXPECT_EQ(function, nullptr);
}

TEST_F(SystemServicesTest, NumberTextOfTheHandheld) {
  struct Case {
    double value;
    int32_t precision;
    const char* text;
  } cases[] = {{2.5, 10, "2.5"}, {-0.5, 10, "-.5"}, {3.0, 1, "3"}, {0.0, 10, ".0"}, {-0.0, 10, ".0"}};
  for (const Case& c : cases) {
    char out[kNumberTextSize];
    EXPECT_STREQ(NumberToText(c.value, c.precision, out), c.text) << c.value;
  }
  // The string type makes ".0" "0"; negative zero once gave "-".
  EXPECT_STREQ(BasicString(-0.0).GetText(), "0");
}

}  // namespace
