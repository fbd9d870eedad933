/*
 * Tests the handheld's input devices against the device model: the button word read as a pad
 * direction, as desktop key codes, as pad commands and as typed characters, and touchscreen events
 * turned into pointer positions by calibration, averaging and pacing on the fixture's virtual
 * clock. Each test installs the fixture's InputDevices in engineSettings so the engine's global
 * commands read it. Most tests open the devices first; the stick test sets the button word
 * directly instead. The last tests cover devices that are missing or read short.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "core/engine_settings.h"
#include "desktop/input_commands.h"
#include "handheld/input_devices.h"
#include "tests/handheld/handheld_fixture.h"

namespace {

// ORs each index's mask into one word; {7, 8} gives both masks, as the Escape case needs, and an
// empty list gives 0.
uint32_t Buttons(std::initializer_list<int32_t> buttons) {
  uint32_t word = 0;
  for (int32_t b : buttons) word |= PadButtonMask(b);
  return word;
}

class InputTest : public HandheldTest {
 protected:
  // GETKEYSTATE, JOYBUTTON and the other commands find the devices only through engineSettings, so
  // input_ must be installed before any test body runs.
  void SetUp() override {
    HandheldTest::SetUp();
    engineSettings.inputDevices = &input_;
  }
  void TearDown() override {
    // Cleared before the base tear-down so the settings hold no pointer to this fixture's member
    // once it is gone.
    engineSettings.inputDevices = nullptr;
    HandheldTest::TearDown();
  }

  // Opens the devices; what they printed.
  std::string Open() {
    StartCapture();
    input_.OpenInputDevices(nullptr, nullptr, false);
    return EndCapture();
  }

  // Pressure 0 queues a released event, which the averaging case uses to put an unpressed entry
  // among pressed ones.
  void Touch(uint16_t rawX, uint16_t rawY, uint16_t pressure = 1) {
    Model().QueueTouch({pressure, rawX, rawY});
  }

  InputDevices input_;
};

TEST_F(InputTest, TheStickWordGivesThePadsDirection) {
  struct Case {
    uint32_t word;
    int32_t x, y;
  } cases[] = {
      {kStickUp, 0, -1},
      {kStickUp | kStickUpRight, 0, -1},  // straight wins over its neighbour
      {kStickUpRight, 1, -1},
      {kStickUp | kStickLeft, -1, -1},    // straight bits of both axes
      {kStickDownLeft, -1, 1},
      {kStickRight | kStickDownRight, 1, 0},
      {kStickLeft | kStickRight, 0, 0},
      {0, 0, 0},
  };
  for (const Case& c : cases) {
    input_.buttonWord = c.word;
    JoystickState sample;
    // The fill makes each expectation below fail if ReadJoystick leaves that field unwritten.
    std::memset(&sample, 0x5A, sizeof sample);  // what callers leave in it
    input_.ReadJoystick(&sample, 0);
    EXPECT_EQ(sample.lX, c.x) << c.word;
    EXPECT_EQ(sample.lY, c.y) << c.word;
    // Everything the pad has no part for reads as no input.
    EXPECT_EQ(sample.lZ, 0);
    EXPECT_EQ(sample.lRy, 0);
    EXPECT_EQ(sample.rglSlider[0], 0);
    EXPECT_EQ(sample.rglSlider[1], 0);
    for (uint32_t hat : sample.rgdwPOV) EXPECT_EQ(hat, kHatCentred);
    for (int k = 11; k < 32; ++k) EXPECT_EQ(sample.rgbButtons[k], 0);
  }
}

TEST_F(InputTest, KeysReadTheButtonsAsTheDesktopKeys) {
  Open();
  struct Case {
    uint32_t word;
    double code;
    double held;
  } cases[] = {
      {Buttons({0}), 300, 1},  // 300 is code 44, Z
      {Buttons({0}), 30, 1},
      {Buttons({7}), 1, 0},    // Escape needs buttons 7 and 8
      {Buttons({8}), 1, 0},
      {Buttons({7, 8}), 1, 1},
      {Buttons({8}), 201, 1},  // Page Up: button 8 alone
      {Buttons({7}), 209, 1},
      {kStickLeft, 203, 1},
      {kStickDownRight, 208, 1},
      {Buttons({4}), 57, 1},
      {Buttons({2}), 29, 1},
      {Buttons({2}), 31, 1},
      {Buttons({0}), -30, 0},  // negative codes read code 0
      {Buttons({0}), std::numeric_limits<double>::quiet_NaN(), 0},
  };
  // Each case sets the model's buttons and reads one code through GETKEYSTATE; the word is read
  // afresh for each call.
  for (const Case& c : cases) {
    Model().SetButtons(c.word);
    EXPECT_EQ(GETKEYSTATE(c.code), c.held) << c.code << " " << c.word;
  }
}

TEST_F(InputTest, PadCommandsReadTheWordAsLastRead) {
  Open();
  Model().SetButtons(Buttons({3, 10}) | kStickRight);
  // The model is cleared right after this read, so the answers below come from the stored word;
  // indexes 32 and -1 fall outside it and read 0.
  GETKEYSTATE(0);  // reads the word
  Model().SetButtons(0);
  EXPECT_EQ(JOYBUTTON(0, 3), 1);
  EXPECT_EQ(JOYBUTTON(0, 32), 0);
  EXPECT_EQ(JOYBUTTON(0, -1), 0);
  EXPECT_EQ(JOYAXISX(0), 1 / 32767.0);
  EXPECT_EQ(JOYAXISRX(0), 1 / 32767.0);
  EXPECT_EQ(JOYHATX(0), 0);
  EXPECT_EQ(COUNTJOYSTICKS(), 1);
  EXPECT_STREQ(JOYSTICKNAME(0).GetText(), "GP2X");
  EXPECT_STREQ(JOYSTICKNAME(1).GetText(), "");
}

TEST_F(InputTest, AHeldButtonTypesOneCharacter) {
  Open();
  Model().SetButtons(Buttons({0}));
  // A character comes only on the first read of a press: while the button stays held it reads 0,
  // and a release followed by a new press types it again.
  EXPECT_EQ(input_.ReadTypedChar(), 44);  // A reads as nothing, Z as ','
  EXPECT_EQ(input_.ReadTypedChar(), 0);
  Model().SetButtons(0);
  EXPECT_EQ(input_.ReadTypedChar(), 0);
  Model().SetButtons(Buttons({0}));
  EXPECT_EQ(input_.ReadTypedChar(), 44);
  Model().SetButtons(Buttons({5}));
  EXPECT_EQ(input_.ReadTypedChar(), 10);
}

TEST_F(InputTest, TouchesAreCalibratedAveragedAndPaced) {
  Open();
  MouseState sample{};
  Touch(2000, 2000);
  EXPECT_TRUE(input_.ReadMouse(&sample));
  EXPECT_EQ(sample.left, 1);
  // Default calibration: x = (6203*2000 - 1501397) >> 16 = 166 and y = (-4200*2000 + 16132680) >>
  // 16 = 117.
  EXPECT_EQ(input_.pointerX, 166);
  EXPECT_EQ(input_.pointerY, 117);

  Clock().Advance(10000);  // 10 ms later: the same sample, nothing read
  Touch(3622, 100);
  EXPECT_TRUE(input_.ReadMouse(&sample));
  EXPECT_EQ(input_.pointerX, 166);

  Clock().Advance(30000);
  EXPECT_TRUE(input_.ReadMouse(&sample));
  // Read 40 ms after the first: x = (6203*3622 - 1501397) >> 16 = 319 and y = (-4200*100 +
  // 16132680) >> 16 = 239.
  EXPECT_EQ(input_.pointerX, 319);
  EXPECT_EQ(input_.pointerY, 239);
  EXPECT_EQ(sample.dx, 319 - 166);

  Clock().Advance(40000);
  // 242 calibrates to (1501126 - 1501397) >> 16 = -1, so the pointer keeps its last place and the
  // button reads up.
  Touch(242, 3000);  // x -1: outside the screen
  EXPECT_TRUE(input_.ReadMouse(&sample));
  EXPECT_EQ(sample.left, 0);
  EXPECT_EQ(input_.pointerX, 319);

  // Six of nine pressed events are averaged; the others wait.
  Clock().Advance(40000);
  const uint16_t xs[] = {2000, 0, 2100, 2200, 2300, 2400, 2500, 2600, 2700};
  for (uint16_t x : xs) Touch(x, 2000, x == 0 ? 0 : 1);
  EXPECT_TRUE(input_.ReadMouse(&sample));
  int32_t sum = 0;
  // The six pressed values after the released x 0 entry are averaged; each is calibrated first and
  // the sum divided once.
  for (uint16_t x : {2000, 2100, 2200, 2300, 2400, 2500}) sum += (6203 * x - 1501397) >> 16;
  EXPECT_EQ(input_.pointerX, sum / 6);
  Clock().Advance(40000);
  EXPECT_TRUE(input_.ReadMouse(&sample));  // the queue's rest: 2600 and 2700
  EXPECT_EQ(input_.pointerX, (((6203 * 2600 - 1501397) >> 16) + ((6203 * 2700 - 1501397) >> 16)) / 2);
}

TEST_F(InputTest, CalibrationFromThePointercalFile) {
  struct Case {
    std::string text;
    TouchCalibration expected;
  } cases[] = {
      {"  65536   0 0\n 0 65536 0 65536", {65536, 0, 0, 0, 65536, 0, 65536}},
      {"100 200 300", {100, 200, 300, 0, -4200, 16132680, 65536}},  // the rest stays
      {std::string(250, '7'), {2147483647, 0, -1501397, 0, -4200, 16132680, 65536}},
      // Sums that pass 32 bits wrap as the device's do.
      {"1073741824 0 0 0 1073741824 0 65536", {1073741824, 0, 0, 0, 1073741824, 0, 65536}},
  };
  for (const Case& c : cases) {
    WriteCardFile("/etc/pointercal", c.text);
    InputDevices input;
    StartCapture();
    input.OpenInputDevices(nullptr, nullptr, false);
    EndCapture();
    EXPECT_EQ(input.touchCalibration, c.expected) << c.text;
    // A touch far out on both axes is read under each calibration, including the one whose
    // products pass 32 bits, and the read must still report a sample.
    Model().QueueTouch({1, 60000, 60000});
    MouseState sample{};
    EXPECT_TRUE(input.ReadMouse(&sample));
  }
}

TEST_F(InputTest, MissingDevicesReadAsNoInput) {
  Model().hasButtons = false;
  Model().hasTouchscreen = false;
  // Each missing device is reported once at opening; a later key read prints the read error and
  // reads 0.
  EXPECT_EQ(Open(), "GPIO device not present\nwm97xx device not present\n\n");
  StartCapture();
  EXPECT_EQ(GETKEYSTATE(30), 0);
  EXPECT_EQ(EndCapture(), "GPIO READ ERROR\n");
  MouseState sample{1, 1, 1, 5, 5, 1};
  // A nonzero last sample shows that a failed read clears what it hands back instead of repeating
  // the old touch.
  input_.lastTouchSample = sample;
  EXPECT_FALSE(input_.ReadMouse(&sample));
  EXPECT_EQ(sample.left + sample.dx + sample.dy + sample.wheel, 0);
}

TEST_F(InputTest, AShortButtonReadLeavesNoButtons) {
  Open();
  Model().SetButtons(0xFFFFFFFF);
  // With every button set, a short read still leaves the word at 0 and prints the error.
  Model().buttonReadsShort = true;
  StartCapture();
  input_.PollKeyboard();
  EXPECT_EQ(EndCapture(), "GPIO READ ERROR\n");
  EXPECT_EQ(input_.buttonWord, 0u);
}

}  // namespace
