// The mouse: the device when the pointer is captured, the pointer
// otherwise, one sample of movement per frame.
#include <gtest/gtest.h>

#include "tests/input/input_fixture.h"

namespace {

using MouseTest = InputFixture;

// Every call also checks that the read succeeded.
MouseState Read(InputDevices& input) {
  MouseState state{};
  EXPECT_TRUE(input.ReadMouse(&state));
  return state;
}

// A captured mouse is acquired exclusively and the pointer is hidden.
TEST_F(MouseTest, ACapturedMouseIsADeviceTakenExclusively) {
  EXPECT_EQ(Open(true), kInputOpened);
  ASSERT_NE(input_->mouse, nullptr);
  EXPECT_EQ(input_->mouseCooperativeLevel, kMouseExclusive);
  EXPECT_EQ(platform_->mouse.level, kMouseExclusive);
  EXPECT_TRUE(platform_->mouse.acquired);
  EXPECT_EQ(input_->pointerShown, 0);
}

TEST_F(MouseTest, AMouseThatCannotBeAcquiredIsLogged) {
  platform_->mouse.acquireFails = true;
  EXPECT_EQ(Open(true), kMouseNotAcquired);
  EXPECT_EQ(ErrorLog(), "No DX_Mouse\r\n");
}

// Without capture there is no mouse device. The pointer is shown and moved to the kept position in
// window coordinates, so 130,90 becomes 30,10.
TEST_F(MouseTest, AFreeMouseIsThePointerShownAtTheKeptPosition) {
  platform_->pointerX = 130;
  platform_->pointerY = 90;
  platform_->pointerVisible = false;
  EXPECT_EQ(Open(false), kInputOpened);
  EXPECT_EQ(input_->mouse, nullptr);
  EXPECT_EQ(input_->pointerShown, 1);
  EXPECT_TRUE(platform_->pointerVisible);
  ASSERT_FALSE(platform_->pointerMoves.empty());
  EXPECT_TRUE(platform_->pointerMoves.back().inWindow);
  EXPECT_EQ(platform_->pointerMoves.back().x, 30);
  EXPECT_EQ(platform_->pointerMoves.back().y, 10);
}

// Only a fresh read adds to the kept position, so the repeated sample leaves it at x0 + 7, and the
// next fresh read of 100 makes it x0 + 107. A raw wheel of -2 reads as -1.
TEST_F(MouseTest, TheFirstReadOfAFrameTakesTheMovementLaterReadsRepeatIt) {
  Open(true);
  const int32_t x0 = input_->mouseX;
  const int32_t y0 = input_->mouseY;
  platform_->mouse.dx = 7;
  platform_->mouse.dy = -3;
  platform_->mouse.wheel = -2;
  MouseState first = Read(*input_);
  EXPECT_EQ(first.dx, 7);
  EXPECT_EQ(first.dy, -3);
  EXPECT_EQ(first.wheel, -1);
  MouseState second = Read(*input_);
  EXPECT_EQ(second.dx, 7);
  EXPECT_EQ(second.dy, -3);
  EXPECT_EQ(second.wheel, -1);
  EXPECT_EQ(input_->mouseX, x0 + 7);
  EXPECT_EQ(input_->mouseY, y0 - 3);

  platform_->mouse.dx = 100;
  input_->mouseFresh = 1;  // the frame command re-arms the sample
  MouseState next = Read(*input_);
  EXPECT_EQ(next.dx, 100);
  EXPECT_EQ(next.wheel, 0);
  EXPECT_EQ(input_->mouseX, x0 + 107);
}

// Device buttons 0, 1 and 2 are left, right and middle, and 0x80 reads as 1. AnyMouseButton looks
// at the device itself, so clearing a button shows without a Read.
TEST_F(MouseTest, ButtonsAreReadAtEveryRead) {
  Open(true);
  platform_->mouse.buttons[1] = 0x80;
  MouseState state = Read(*input_);
  EXPECT_EQ(state.left, 0);
  EXPECT_EQ(state.right, 1);
  platform_->mouse.buttons[1] = 0;
  platform_->mouse.buttons[2] = 0x80;
  state = Read(*input_);
  EXPECT_EQ(state.right, 0);
  EXPECT_EQ(state.middle, 1);
  EXPECT_TRUE(input_->AnyMouseButton());
  platform_->mouse.buttons[2] = 0;
  EXPECT_FALSE(input_->AnyMouseButton());
}

// A lost device is acquired again and its movement is still read.
TEST_F(MouseTest, ALostDeviceIsTakenAgain) {
  Open(true);
  platform_->mouse.lost = true;
  platform_->mouse.dx = 4;
  MouseState state = Read(*input_);
  EXPECT_EQ(state.dx, 4);

  // When it cannot be taken again, it is set up anew and the read fails.
  input_->mouseFresh = 1;
  platform_->mouse.lost = true;
  platform_->mouse.acquireFails = true;
  // Level 0 shows the failed reacquire setting the device up again at the exclusive level; the
  // read then fails and zeroes the state.
  platform_->mouse.level = 0;
  platform_->mouse.buttons[0] = 0x80;
  state = MouseState{1, 1, 1, 1, 1, 1};
  EXPECT_FALSE(input_->ReadMouse(&state));
  EXPECT_EQ(state.left, 0);
  EXPECT_EQ(state.dx, 0);
  EXPECT_EQ(platform_->mouse.level, kMouseExclusive);
}

// While the pointer is shown, movement is the change in pointer position between fresh reads. The
// first read sets the base at 40,25, so moving by 6,-2 gives 46,23, and the device's 99 is
// ignored.
TEST_F(MouseTest, WithThePointerShownMovementIsThePointersOwn) {
  Open(true);
  input_->ShowPointer(true);
  platform_->pointerX = platform_->windowLeft + 40;
  platform_->pointerY = platform_->windowTop + 25;
  input_->mouseFresh = 1;
  Read(*input_);
  platform_->pointerX += 6;
  platform_->pointerY -= 2;
  platform_->mouse.dx = 99;  // the device's own movement does not count
  input_->mouseFresh = 1;
  MouseState state = Read(*input_);
  EXPECT_EQ(state.dx, 6);
  EXPECT_EQ(state.dy, -2);
  EXPECT_EQ(input_->mouseX, 46);
  EXPECT_EQ(input_->mouseY, 23);
}

// With the pointer parked at 200,200 on the screen, moving it to 215,190 reads as 15,-10. After
// the read the pointer is moved back to 200,200 in screen coordinates, which are not window ones.
TEST_F(MouseTest, WithoutADeviceAHiddenPointerIsPutBackAfterEachRead) {
  Open(false);
  input_->ShowPointer(false);
  const int32_t x0 = input_->mouseX;
  platform_->pointerX = 215;
  platform_->pointerY = 190;
  platform_->pointerMoves.clear();
  MouseState state = Read(*input_);
  EXPECT_EQ(state.dx, 15);
  EXPECT_EQ(state.dy, -10);
  EXPECT_EQ(state.wheel, 0);
  EXPECT_EQ(input_->mouseX, x0 + 15);
  ASSERT_EQ(platform_->pointerMoves.size(), 1u);
  EXPECT_FALSE(platform_->pointerMoves[0].inWindow);
  EXPECT_EQ(platform_->pointerMoves[0].x, 200);
  EXPECT_EQ(platform_->pointerMoves[0].y, 200);
  platform_->pointerButtons = kPointerLeft;
  EXPECT_EQ(Read(*input_).left, 1);
}

// Showing the pointer moves the device to the shared level and puts the pointer at the kept
// position. Showing it again does not move it. Hiding it returns the device to the exclusive
// level.
TEST_F(MouseTest, ShowingAndHidingThePointer) {
  Open(true);
  input_->mouseX = 12;
  input_->mouseY = 34;
  platform_->pointerMoves.clear();
  input_->ShowPointer(true);
  EXPECT_EQ(platform_->mouse.level, kMouseShared);
  EXPECT_TRUE(platform_->mouse.acquired);
  EXPECT_TRUE(platform_->pointerVisible);
  ASSERT_EQ(platform_->pointerMoves.size(), 1u);
  EXPECT_EQ(platform_->pointerMoves[0].x, 12);
  EXPECT_EQ(platform_->pointerMoves[0].y, 34);
  // Showing a shown pointer does not move it.
  input_->ShowPointer(true);
  EXPECT_EQ(platform_->pointerMoves.size(), 1u);
  input_->ShowPointer(false);
  EXPECT_EQ(platform_->mouse.level, kMouseExclusive);
  EXPECT_FALSE(platform_->pointerVisible);
  EXPECT_EQ(input_->pointerShown, 0);
}

// Closing releases the device and shows the pointer at the kept position.
TEST_F(MouseTest, ClosingGivesThePointerBack) {
  Open(true);
  input_->mouseX = 5;
  input_->mouseY = 6;
  platform_->pointerVisible = false;
  input_->CloseInputDevices();
  EXPECT_TRUE(platform_->pointerVisible);
  EXPECT_EQ(input_->pointerShown, 1);
  EXPECT_EQ(input_->mouse, nullptr);
  EXPECT_FALSE(platform_->mouse.acquired);
  ASSERT_FALSE(platform_->pointerMoves.empty());
  EXPECT_EQ(platform_->pointerMoves.back().x, 5);
}

// The upper limit is applied before the lower one: x = 400 becomes 319 and y = -5 becomes 0. With
// a size of 0, the limit of -1 is then raised to 0.
TEST_F(MouseTest, TheKeptPositionIsClampedUpperLimitFirst) {
  const struct {
    int32_t x, y, width, height, wantX, wantY;
  } cases[] = {{400, -5, 320, 240, 319, 0},
               {-7, 300, 320, 240, 0, 239},
               {10, 20, 320, 240, 10, 20},
               {10, 20, 0, 0, 0, 0}};
  for (const auto& c : cases) {
    input_->mouseX = c.x;
    input_->mouseY = c.y;
    input_->ClampMouseToScreen(c.width, c.height);
    EXPECT_EQ(input_->mouseX, c.wantX);
    EXPECT_EQ(input_->mouseY, c.wantY);
  }
}

// The pointer's offset from a kept position of INT32_MIN is taken as 16 bits. Adding movement to
// INT32_MAX leaves it at INT32_MAX rather than wrapping.
TEST_F(MouseTest, AFarKeptPositionDoesNotOverflow) {
  Open(false);
  input_->mouseX = INT32_MIN;
  input_->mouseFresh = 1;
  Read(*input_);  // the pointer's position minus the kept one, as 16 bits
  input_->ShowPointer(false);
  input_->mouseX = INT32_MAX;
  platform_->pointerX = 32000;
  input_->mouseFresh = 1;
  Read(*input_);
  EXPECT_EQ(input_->mouseX, INT32_MAX);
}

}  // namespace
