// The input commands on the engine started over the offscreen platform.
#include "desktop/input_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/engine_settings.h"
#include "desktop/frame_commands.h"
#include "desktop/input_devices.h"
#include "desktop/opengl/gl_renderer.h"
#include "desktop/scan_codes.h"
#include "desktop/renderer/zeza_ro_zaderozi.h"
#include "desktop/screen_commands.h"
#include "tests/desktop/engine_fixture.h"

namespace {

// Tests script keys, joysticks, the pointer and the mouse on the fixture's platform and then call
// the commands, so each expected answer is what the commands make of that scripted state.
class InputCommandsTest : public EngineFixture {
 protected:
  void Start() {
    StartGameEngineQuietly();
    GETTYPEDCHAR();  // forgets what an earlier test typed
  }
  // Each joystick test adds one stick before Start and scripts it through this reference
  // afterwards.
  ScriptedJoystick& AddStick() { return platform->joysticks.emplace_back(); }
};

// Left control is held as code 29, the first case, and key 255 is held so that codes landing on
// that byte show up as well.
TEST_F(InputCommandsTest, KeyStateTakesTheLowEightBitsOfASixteenBitCode) {
  Start();
  platform->HoldKey(kScanLeftControl);
  platform->HoldKey(255);
  // Each code is truncated toward zero and must lie in -32768..32767; its low byte picks the key.
  // 285 is 0x11D, low byte 29, so held; -227 as 16 bits is 0xFF1D, also 29; -1 is 0xFFFF, key 255.
  // 29.9 truncates to 29. 65535, 32768, -32769 and 1e12 fall outside and read key 0, which is not
  // held yet, and -0.5 truncates to 0.
  const struct {
    double code;
    double held;
  } cases[] = {{29, 1},     {285, 1},    {29.9, 1},   {-1, 1},     {65535, 0},  {28, 0},
               {32768, 0},  {-32769, 0}, {1e12, 0},   {-227, 1},   {-0.5, 0}};
  for (const auto& c : cases) EXPECT_EQ(GETKEYSTATE(c.code), c.held) << c.code;
  // Out of the 16-bit range everything reads key 0.
  platform->HoldKey(0);
  // 32768 is one past the top of the signed 16-bit range, and NaN is out of range as well, so both
  // read key 0, which is now held.
  EXPECT_EQ(GETKEYSTATE(32768), 1);
  EXPECT_EQ(GETKEYSTATE(std::numeric_limits<double>::quiet_NaN()), 1);
}

TEST_F(InputCommandsTest, KeyStatePollsTheKeyboard) {
  Start();
  platform->HoldKey(kScanUp);
  EXPECT_EQ(GETKEYSTATE(kScanUp), 1);
  platform->HoldKey(kScanUp, false);
  EXPECT_EQ(GETKEYSTATE(kScanUp), 0);
}

// Shift with scan code 31 types S. The second call, made while both keys are still down, returns
// empty, so a held key is typed once and not on every read.
TEST_F(InputCommandsTest, TypedCharacterOnceWhileHeld) {
  Start();
  platform->HoldKey(kScanLeftShift);
  platform->HoldKey(31);
  EXPECT_STREQ(GETTYPEDCHAR().GetText(), "S");
  EXPECT_STREQ(GETTYPEDCHAR().GetText(), "");
}

TEST_F(InputCommandsTest, JoystickAxesHatsAndButtons) {
  ScriptedJoystick& stick = AddStick();
  Start();
  // Axes are divided by 32767 and clamped to -1..1. -32768 would give about -1.00003 and reads -1,
  // 32768 reads 1, and -100000 reads -1. 16000 passes through as 16000/32767, and the unset lRy
  // reads 0.
  stick.state.lX = -32768;
  stick.state.lY = 32768;
  stick.state.lZ = 16000;
  stick.state.lRx = -100000;
  stick.state.rgdwPOV[0] = 9000;
  stick.state.rgbButtons[2] = 0x80;
  EXPECT_DOUBLE_EQ(JOYAXISX(0), -1);
  EXPECT_DOUBLE_EQ(JOYAXISY(0), 1);
  EXPECT_DOUBLE_EQ(JOYAXISZ(0), 16000 / 32767.0);
  EXPECT_DOUBLE_EQ(JOYAXISRX(0), -1);
  EXPECT_DOUBLE_EQ(JOYAXISRY(0), 0);
  EXPECT_DOUBLE_EQ(JOYAXISRZ(256), 0);  // 256 is joystick 0
  EXPECT_DOUBLE_EQ(JOYAXISX(256), -1);
  EXPECT_DOUBLE_EQ(JOYHATX(0), 1);
  EXPECT_DOUBLE_EQ(JOYHATY(0), 0);
  // A button reads its raw byte, so 0x80 reads 128, and a fractional number is truncated, so 2.7
  // reads button 2.
  EXPECT_DOUBLE_EQ(JOYBUTTON(0, 2), 128);
  EXPECT_DOUBLE_EQ(JOYBUTTON(0, 2.7), 128);
  EXPECT_DOUBLE_EQ(JOYBUTTON(0, 1), 0);

  // Only the four values 0, 9000, 18000 and 27000 give a direction: up is y -1, then right, down
  // and left. A value between them, such as 4500, reads 0 on both axes, as kHatCentred does.
  const struct {
    uint32_t hat;
    double x, y;
  } hats[] = {{0, 0, -1}, {9000, 1, 0}, {18000, 0, 1}, {27000, -1, 0}, {4500, 0, 0},
              {kHatCentred, 0, 0}};
  for (const auto& h : hats) {
    stick.state.rgdwPOV[0] = h.hat;
    EXPECT_DOUBLE_EQ(JOYHATX(0), h.x) << h.hat;
    EXPECT_DOUBLE_EQ(JOYHATY(0), h.y) << h.hat;
  }
}

// With no stick added, every read falls on an all-zero state. Axes and buttons read 0, and a hat
// value of 0 reads up, so JOYHATY gives -1. A negative number such as -3 reads the same, and the
// count and name show no stick.
TEST_F(InputCommandsTest, AMissingJoystickReadsAllZero) {
  Start();
  EXPECT_DOUBLE_EQ(JOYAXISX(0), 0);
  EXPECT_DOUBLE_EQ(JOYAXISX(-3), 0);
  EXPECT_DOUBLE_EQ(JOYHATX(1), 0);
  EXPECT_DOUBLE_EQ(JOYHATY(1), -1);  // hat value 0 means up
  EXPECT_DOUBLE_EQ(JOYBUTTON(9, 0), 0);
  EXPECT_DOUBLE_EQ(COUNTJOYSTICKS(), 0);
  EXPECT_STREQ(JOYSTICKNAME(0).GetText(), "");
}

TEST_F(InputCommandsTest, ButtonNumbersOutOfRangeReadNothing) {
  ScriptedJoystick& stick = AddStick();
  Start();
  stick.state.rgbButtons[0] = 0x80;
  // The poll count is recorded so the loop below can show that out-of-range numbers are answered
  // before the stick is polled.
  const int32_t polls = stick.pollCount;
  // Tested before truncation: -0.5 is below 0 although it truncates to 0.
  for (double k : {32.0, -0.5, -1.0, 1e10, std::nan("")}) EXPECT_DOUBLE_EQ(JOYBUTTON(0, k), 0) << k;
  EXPECT_EQ(stick.pollCount, polls);
  EXPECT_DOUBLE_EQ(JOYBUTTON(0, 0.5), 128);
  // 31.9 truncates to 31, which is inside the range, and reads 0 only because that button is up.
  EXPECT_DOUBLE_EQ(JOYBUTTON(0, 31.9), 0);
}

// An axis gives a whole step once its size reaches 30000: 29999 reads 0, while 30000 and 32768
// read 1. y is scripted as the negative of x, so it reads the opposite step. Buttons 0 and 1 come
// back as raw bytes.
TEST_F(InputCommandsTest, ReadJoyStateGivesWholeStepsOfThirtyThousand) {
  ScriptedJoystick& stick = AddStick();
  Start();
  const struct {
    int32_t axis;
    double step;
  } cases[] = {{29999, 0}, {30000, 1}, {32768, 1}, {-29999, 0}, {-30000, -1}, {-32768, -1}, {0, 0}};
  for (const auto& c : cases) {
    stick.state.lX = c.axis;
    stick.state.lY = -c.axis;
    stick.state.rgbButtons[0] = 0x80;
    stick.state.rgbButtons[1] = 0;
    // Each output starts at 9 so the checks show that READJOYSTATE writes all four.
    double x = 9, y = 9, b1 = 9, b2 = 9;
    READJOYSTATE(&x, &y, &b1, &b2);
    EXPECT_DOUBLE_EQ(x, c.step) << c.axis;
    EXPECT_DOUBLE_EQ(y, c.step == 0 ? 0 : -c.step) << c.axis;
    EXPECT_DOUBLE_EQ(b1, 128);
    EXPECT_DOUBLE_EQ(b2, 0);
  }
}

TEST_F(InputCommandsTest, JoystickNamesCountAndForce) {
  ScriptedJoystick& stick = AddStick();
  stick.instanceName = "Pad";
  stick.productName = "Game pad";
  stick.forceFeedback = true;
  Start();
  EXPECT_DOUBLE_EQ(COUNTJOYSTICKS(), 1);
  // The name joins the instance name and the product name with a comma and a space; a number with
  // no stick behind it answers empty.
  EXPECT_STREQ(JOYSTICKNAME(0).GetText(), "Pad, Game pad");
  EXPECT_STREQ(JOYSTICKNAME(1).GetText(), "");
  // Joystick numbers are the low byte taken as signed, for names as well.
  EXPECT_STREQ(JOYSTICKNAME(256).GetText(), "Pad, Game pad");
  EXPECT_STREQ(JOYSTICKNAME(255).GetText(), "");
  // 256 plays on stick 0. The effect runs once, 300 becomes 300000 microseconds, and the y
  // argument of -2 is recorded as -32767, the end of its range.
  PLAYJOYFORCE(256, 300, 0, -2);
  ASSERT_EQ(stick.played.size(), 1u);
  EXPECT_EQ(stick.played[0].iterations, 1u);
  EXPECT_EQ(stick.played[0].force.magnitude, 5000);
  EXPECT_EQ(stick.played[0].force.directionY, -32767);
  EXPECT_EQ(stick.played[0].force.durationMicroseconds, 300000u);
}

TEST_F(InputCommandsTest, QueryMouseKeepsThePositionOnTheScreen) {
  Start();
  MOVEMOUSETO(400, -5);
  double x = 0, y = 0, left = 0, right = 0;
  platform->pointerX = platform->windowLeft + 400;  // the pointer follows
  platform->pointerY = platform->windowTop - 5;
  platform->pointerButtons = kPointerRight;
  QUERYMOUSE(&x, &y, &left, &right);
  // The stored 400 is clamped to 319 and -5 to 0. The kept position takes the clamped values as
  // well, and only the right button reads as pressed.
  EXPECT_DOUBLE_EQ(x, 319);
  EXPECT_DOUBLE_EQ(y, 0);
  EXPECT_DOUBLE_EQ(left, 0);
  EXPECT_DOUBLE_EQ(right, 1);
  EXPECT_EQ(engineSettings.inputDevices->mouseX, 319);
  EXPECT_EQ(engineSettings.inputDevices->mouseY, 0);
}

// MOVEMOUSETO truncates toward zero, so 12.9 becomes 12 and -3.9 becomes -3, and it does not clamp
// yet. It sends no move to the platform pointer.
TEST_F(InputCommandsTest, MoveMouseToMovesOnlyTheKeptPosition) {
  Start();
  platform->pointerMoves.clear();
  MOVEMOUSETO(12.9, -3.9);
  EXPECT_EQ(engineSettings.inputDevices->mouseX, 12);
  EXPECT_EQ(engineSettings.inputDevices->mouseY, -3);
  EXPECT_TRUE(platform->pointerMoves.empty());
}

TEST_F(InputCommandsTest, MouseValuesAreLatchedUntilTheNextFrame) {
  engineSettings.pointerCapture = 1;
  Start();
  // Values are taken once per frame: after this frame the first read latches dx 5, and setting dx
  // to 8 afterwards still reads 5 until the next SHOWFRAME.
  SHOWFRAME();
  platform->mouse.dx = 5;
  platform->mouse.dy = -2;
  platform->mouse.wheel = 3;
  platform->mouse.buttons[2] = 0x80;
  EXPECT_DOUBLE_EQ(GETMOUSEVALUE(0), 5);
  platform->mouse.dx = 8;
  EXPECT_DOUBLE_EQ(GETMOUSEVALUE(0), 5);
  EXPECT_DOUBLE_EQ(GETMOUSEVALUE(1), -2);
  // Index 0 is dx, 1 is dy, and 2 reads 1 for a wheel of 3. buttons[2] at 0x80 shows at index 5 as
  // 1, while indexes 3 and 6 and -1 read 0.
  EXPECT_DOUBLE_EQ(GETMOUSEVALUE(2), 1);
  EXPECT_DOUBLE_EQ(GETMOUSEVALUE(3), 0);
  EXPECT_DOUBLE_EQ(GETMOUSEVALUE(5), 1);
  EXPECT_DOUBLE_EQ(GETMOUSEVALUE(6), 0);
  EXPECT_DOUBLE_EQ(GETMOUSEVALUE(-1), 0);
  SHOWFRAME();
  platform->mouse.dx = -4;
  EXPECT_DOUBLE_EQ(GETMOUSEVALUE(0), -4);
  EXPECT_DOUBLE_EQ(GETMOUSEVALUE(2), 0);
  // A failed read answers 0 for every value.
  platform->mouse.lost = true;
  platform->mouse.acquireFails = true;
  EXPECT_DOUBLE_EQ(GETMOUSEVALUE(0), 0);
}

// With capture set, the engine starts with the pointer hidden and the mouse exclusive. Showing the
// pointer switches the mouse to shared, hiding it switches back, and any non-zero flag, NaN
// included, counts as shown.
TEST_F(InputCommandsTest, ShowPointerTakesTheMouseSharedOrExclusively) {
  engineSettings.pointerCapture = 1;
  Start();
  EXPECT_FALSE(platform->pointerVisible);
  EXPECT_EQ(platform->mouse.level, kMouseExclusive);
  SHOWPOINTER(1);
  EXPECT_TRUE(platform->pointerVisible);
  EXPECT_EQ(platform->mouse.level, kMouseShared);
  EXPECT_EQ(engineSettings.inputDevices->pointerShown, 1);
  SHOWPOINTER(std::nan(""));  // a NaN flag is set
  EXPECT_TRUE(platform->pointerVisible);
  SHOWPOINTER(0);
  EXPECT_FALSE(platform->pointerVisible);
  EXPECT_EQ(platform->mouse.level, kMouseExclusive);
}

// The platform's mouse level and pointer are cleared by hand, so the checks show that SCREENMODE
// restores them from the kept pointerShown and not from the platform's state. It also points the
// input devices at the new screen window.
TEST_F(InputCommandsTest, ScreenModeTakesTheMouseAgainAsThePointerStands) {
  engineSettings.pointerCapture = 1;
  Start();
  SHOWPOINTER(1);
  platform->mouse.level = 0;
  platform->pointerVisible = false;
  SCREENMODE(320, 240, 0);
  EXPECT_EQ(platform->mouse.level, kMouseShared);
  EXPECT_TRUE(platform->mouse.acquired);
  EXPECT_TRUE(platform->pointerVisible);
  EXPECT_EQ(engineSettings.inputDevices->window, ScreenWindowOf(engineSettings.renderer));
}

}  // namespace
