// The SDL back end's keyboard layout, pointer and mouse device on the test
// display, driven with xdotool.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "desktop/platform/sdl_platform.h"
#include "tests/desktop_window/xdo_tool.h"

namespace {

// Each test gets its own SdlPlatform and a shown 320x240 window titled "Input", which xdotool
// focuses before the test body runs so that the keys and pointer moves it sends go to this window.
class SdlInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(XdoTool("version")) << "xdotool is not installed";
    platform = std::make_unique<SdlPlatform>();
    ScreenWindowRequest request;
    request.title = "Input";
    request.width = 320;
    request.height = 240;
    window = platform->CreateScreenWindow(request);
    ASSERT_NE(window, nullptr);
    window->Show();
    // The two --sync flags make xdotool wait until the window is found and until it has focus;
    // without them the first input could reach some other window.
    ASSERT_TRUE(XdoTool("search --sync --name '^Input$' windowfocus --sync"));
  }
  // Only the platform is released here; the window pointer is not freed separately.
  void TearDown() override { platform.reset(); }

  std::unique_ptr<SdlPlatform> platform;
  PlatformWindow* window = nullptr;
};

TEST_F(SdlInputTest, CharactersComeFromTheLayout) {
  EXPECT_TRUE(platform->InputLayerReady());
  // The test display has the US layout.
  const struct {
    int32_t scan;
    uint8_t c;
  } cases[] = {{30, 'a'}, {44, 'z'}, {2, '1'}, {12, '-'}, {57, ' '}, {28, '\r'}, {15, '\t'},
               {71, '7'}, {55, '*'}, {181, '/'}, {83, '.'}, {200, 0},   {211, 0},   {42, 0}};
  // Scan codes use the engine's numbering (30 is A, 200 is Up, 42 is left Shift); keys that
  // produce no character, such as Up and left Shift, answer 0.
  for (const auto& c : cases) EXPECT_EQ(platform->KeyCharacter(c.scan), c.c) << c.scan;
  // Code 0 and code 300 fall outside the mapped keys and also answer 0.
  EXPECT_EQ(platform->KeyCharacter(0), 0);
  EXPECT_EQ(platform->KeyCharacter(300), 0);
}

TEST_F(SdlInputTest, ThePointerOnTheScreenAndInTheWindow) {
  ASSERT_TRUE(XdoTool("mousemove --sync 300 200"));
  int32_t x = 0;
  int32_t y = 0;
  // A null window means screen coordinates, so the answer is the 300,200 that xdotool moved to.
  platform->GetPointerPosition(nullptr, &x, &y);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(y, 200);
  platform->SetPointerPosition(window, 10, 20);
  // Moving the pointer is not read back at once; the query is repeated inside the check until it
  // matches.
  EXPECT_TRUE(Eventually([&] {
    platform->GetPointerPosition(window, &x, &y);
    return x == 10 && y == 20;
  }));
  platform->SetPointerPosition(nullptr, 200, 200);
  EXPECT_TRUE(Eventually([&] {
    platform->GetPointerPosition(nullptr, &x, &y);
    return x == 200 && y == 200;
  }));
  // The pointer is put inside the window before the right button (X button 3) is pressed, so the
  // press lands on the window.
  platform->SetPointerPosition(window, 100, 100);
  ASSERT_TRUE(XdoTool("mousedown 3"));
  EXPECT_TRUE(Eventually([&] { return platform->PointerButtons() == kPointerRight; }));
  ASSERT_TRUE(XdoTool("mouseup 3"));
  EXPECT_TRUE(Eventually([&] { return platform->PointerButtons() == 0; }));
}

TEST_F(SdlInputTest, TheMouseDeviceGathersMovementWheelAndButtons) {
  std::unique_ptr<MouseDevice> mouse(platform->CreateMouseDevice());
  ASSERT_NE(mouse, nullptr);
  MouseDeviceState state;
  // Before a cooperative level is set and Acquire succeeds, GetState answers false.
  EXPECT_FALSE(mouse->GetState(&state));  // not acquired yet
  // Level 3 is refused; kMouseShared is the level that is accepted.
  EXPECT_FALSE(mouse->SetCooperativeLevel(window, 3));
  ASSERT_TRUE(mouse->SetCooperativeLevel(window, kMouseShared));
  ASSERT_TRUE(XdoTool("mousemove --window $(xdotool search --name '^Input$') --sync 50 50"));
  ASSERT_TRUE(mouse->Acquire());
  ASSERT_TRUE(XdoTool("mousemove_relative --sync 7 5"));
  int32_t dx = 0;
  int32_t dy = 0;
  // The 7,5 move can arrive split across several states, so the deltas are added up until they
  // total exactly 7 and 5.
  EXPECT_TRUE(Eventually([&] {
    MouseDeviceState s;
    if (!mouse->GetState(&s)) return false;
    dx += s.dx;
    dy += s.dy;
    return dx == 7 && dy == 5;
  }));
  ASSERT_TRUE(XdoTool("click 4"));  // the wheel away from the user
  int32_t wheel = 0;
  EXPECT_TRUE(Eventually([&] {
    MouseDeviceState s;
    mouse->GetState(&s);
    // Wheel steps are added up the same way, and any positive total counts as success.
    wheel += s.wheel;
    return wheel > 0;
  }));
  ASSERT_TRUE(XdoTool("mousedown 1"));
  EXPECT_TRUE(Eventually([&] {
    MouseDeviceState s;
    return mouse->GetState(&s) && s.buttons[0] != 0;
  }));
  XdoTool("mouseup 1");
  mouse->Unacquire();
  // After Unacquire, GetState fails again, as it did before Acquire.
  EXPECT_FALSE(mouse->GetState(&state));
}

TEST_F(SdlInputTest, NoJoysticksOnTheTestMachine) {
  EXPECT_GE(platform->CountJoysticks(), 0);
  // An index equal to the count is one past the last joystick, so no device is made, even when the
  // count is 0.
  EXPECT_EQ(platform->CreateJoystickDevice(platform->CountJoysticks()), nullptr);
}

}  // namespace
