// Joysticks: enumeration, reading, force feedback, and the SDL back end's
// conversions.
#include <gtest/gtest.h>

#include <string>

#include "desktop/platform/sdl_joystick.h"
#include "tests/input/input_fixture.h"

namespace {

class JoystickTest : public InputFixture {
 protected:
  // The reference points into platform_->joysticks, so the next emplace_back may move it; hold it
  // only until another stick is added.
  ScriptedJoystick& AddStick(const std::string& name) {
    ScriptedJoystick& stick = platform_->joysticks.emplace_back();
    stick.instanceName = name;
    stick.productName = name + " pad";
    return stick;
  }
};

// "Broken" does not open and is skipped, so "Second" becomes index 1. Each name is the instance
// and product names joined with ", ", and indices out of range give an empty string.
TEST_F(JoystickTest, AttachedSticksAreTakenInOrderWithTheirNames) {
  AddStick("First");
  AddStick("Broken").opens = false;
  AddStick("Second");
  Open();
  EXPECT_EQ(input_->GetJoystickCount(), 2);
  EXPECT_STREQ(input_->GetJoystickName(0), "First, First pad");
  EXPECT_STREQ(input_->GetJoystickName(1), "Second, Second pad");
  EXPECT_STREQ(input_->GetJoystickName(2), "");
  EXPECT_STREQ(input_->GetJoystickName(-1), "");
  // Opening acquires each stick that opens exactly once.
  EXPECT_EQ(platform_->joysticks[0].acquireCount, 1);
}

// Twelve sticks are scripted, but only the first ten are taken, at indices 0 to 9.
TEST_F(JoystickTest, TenSticksAtMost) {
  for (int i = 0; i < 12; ++i) AddStick("Stick " + std::to_string(i));
  Open();
  EXPECT_EQ(input_->GetJoystickCount(), 10);
  EXPECT_STREQ(input_->GetJoystickName(9), "Stick 9, Stick 9 pad");
}

TEST_F(JoystickTest, ANameIsCutToItsField) {
  AddStick(std::string(600, 'n'));
  Open();
  // With 600 characters plus " pad", the name is cut to one below the field size, which leaves
  // room for the terminator.
  EXPECT_EQ(std::string(input_->GetJoystickName(0)).size(), size_t{kJoystickNameSize - 1});
}

TEST_F(JoystickTest, ReadingAStickAndSticksThatAreNotThere) {
  ScriptedJoystick& stick = AddStick("Pad");
  stick.state.lX = 32768;
  stick.state.rgbButtons[3] = 0x80;
  Open();
  JoystickState state;
  EXPECT_TRUE(input_->ReadJoystick(0, &state));
  EXPECT_EQ(state.lX, 32768);
  EXPECT_EQ(state.rgbButtons[3], 0x80);
  // No hat was scripted, so the first hat reads as centred, not as 0.
  EXPECT_EQ(state.rgdwPOV[0], kHatCentred);

  // A lost stick is taken again and polled once more.
  stick.pollFails = true;
  // A failed poll makes the stick be acquired once more and polled again, and that poll still
  // returns the scripted state.
  const int32_t acquired = stick.acquireCount;
  EXPECT_TRUE(input_->ReadJoystick(0, &state));
  EXPECT_EQ(stick.acquireCount, acquired + 1);
  EXPECT_EQ(state.lX, 32768);

  // Sticks 0 and 1 without a device read as an empty sample; others fail.
  EXPECT_TRUE(input_->ReadJoystick(1, &state));
  EXPECT_EQ(state.lX, 0);
  EXPECT_EQ(state.rgdwPOV[0], 0u);
  EXPECT_FALSE(input_->ReadJoystick(5, &state));
  EXPECT_FALSE(input_->ReadJoystick(-1, &state));
  EXPECT_FALSE(input_->ReadJoystick(10, &state));
}

// Directions are clamped to [-1, 1] and scaled by 32767 with truncation, so 0.5 gives 16383 and -3
// gives -32767. The duration is multiplied by 1000, so 1.5 gives 1500 microseconds. Every play
// first resets the stick, then plays one constant force at gain 10000 with the given iteration
// count.
TEST_F(JoystickTest, ForceFeedbackParameters) {
  ScriptedJoystick& stick = AddStick("Wheel");
  stick.forceFeedback = true;
  Open();
  const struct {
    double duration, x, y;
    int32_t magnitude, directionX, directionY;
    uint32_t microseconds;
  } cases[] = {
      {250, 2, 0, 5000, 32767, 0, 250000},          // x limited to 1
      {100, 0.5, -0.5, 2500, 16383, -16383, 100000},
      {1.5, -1, -3, 10000, -32767, -32767, 1500},
      {0, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    stick.played.clear();
    const int32_t resets = stick.resetCount;
    input_->PlayForceFeedback(0, 3, c.duration, c.x, c.y);
    EXPECT_EQ(stick.resetCount, resets + 1);
    ASSERT_EQ(stick.played.size(), 1u);
    const ConstantForce& f = stick.played[0].force;
    EXPECT_EQ(f.magnitude, c.magnitude) << c.x << "," << c.y;
    EXPECT_EQ(f.directionX, c.directionX);
    EXPECT_EQ(f.directionY, c.directionY);
    EXPECT_EQ(f.durationMicroseconds, c.microseconds);
    EXPECT_EQ(f.gain, 10000u);
    EXPECT_EQ(stick.played[0].iterations, 3u);
  }
}

// Without the force-feedback capability, and for indices with no stick, nothing is reset or
// played.
TEST_F(JoystickTest, NoForceWithoutTheCapabilityOrAStick) {
  ScriptedJoystick& stick = AddStick("Plain");
  Open();
  input_->PlayForceFeedback(0, 1, 100, 1, 0);
  input_->PlayForceFeedback(3, 1, 100, 1, 0);
  input_->PlayForceFeedback(-1, 1, 100, 1, 0);
  EXPECT_EQ(stick.resetCount, 0);
  EXPECT_TRUE(stick.played.empty());
}

// Only SDL's top value moves: 32767 becomes 32768, so both ends of the axis reach plus or minus
// 32768. Every other value passes through unchanged.
TEST(SdlJoystickConversion, AxesReachTheFullRangeBothWays) {
  const struct {
    int16_t sdl;
    int32_t engine;
  } cases[] = {{32767, 32768}, {-32768, -32768}, {0, 0}, {1, 1}, {-1, -1}, {16384, 16384}};
  for (const auto& c : cases) EXPECT_EQ(JoystickAxisOfSdl(c.sdl), c.engine) << c.sdl;
}

// Up is 0 and each eighth of a turn clockwise adds 4500 hundredths of a degree; centred maps to
// kHatCentred.
TEST(SdlJoystickConversion, HatsInHundredthsOfADegree) {
  const struct {
    uint8_t sdl;
    uint32_t engine;
  } cases[] = {{SDL_HAT_UP, 0},          {SDL_HAT_RIGHTUP, 4500},   {SDL_HAT_RIGHT, 9000},
               {SDL_HAT_RIGHTDOWN, 13500}, {SDL_HAT_DOWN, 18000},  {SDL_HAT_LEFTDOWN, 22500},
               {SDL_HAT_LEFT, 27000},     {SDL_HAT_LEFTUP, 31500}, {SDL_HAT_CENTERED, kHatCentred}};
  for (const auto& c : cases) EXPECT_EQ(HatAngleOfSdl(c.sdl), c.engine) << int{c.sdl};
}

// Axes fill lX, lY, lZ, lRx, then lRx's neighbours, lRz and the two sliders in that order, so
// axes[5] reaches lRz and axes[6] and axes[7] reach the sliders. Hats that are not given read as
// centred. A pressed button becomes 0x80.
TEST(SdlJoystickConversion, ASampleFillsTheStateLayout) {
  SdlJoystickSample sample;
  sample.axes = {-32768, 32767, 100, -100, 5, 6, 7, 8, 9};
  sample.hats = {SDL_HAT_LEFT};
  sample.buttons.assign(40, 0);
  sample.buttons[0] = 1;
  sample.buttons[31] = 1;
  sample.buttons[35] = 1;
  JoystickState state;
  FillJoystickState(sample, &state);
  EXPECT_EQ(state.lX, -32768);
  EXPECT_EQ(state.lY, 32768);
  EXPECT_EQ(state.lZ, 100);
  EXPECT_EQ(state.lRx, -100);
  EXPECT_EQ(state.lRz, 6);
  EXPECT_EQ(state.rglSlider[0], 7);
  EXPECT_EQ(state.rglSlider[1], 8);
  EXPECT_EQ(state.rgdwPOV[0], 27000u);
  EXPECT_EQ(state.rgdwPOV[1], kHatCentred);
  EXPECT_EQ(state.rgbButtons[0], 0x80);
  EXPECT_EQ(state.rgbButtons[1], 0);
  EXPECT_EQ(state.rgbButtons[31], 0x80);

  // An empty sample overwrites the earlier one completely: axes and buttons become 0 and every hat
  // becomes centred.
  FillJoystickState(SdlJoystickSample{}, &state);
  EXPECT_EQ(state.lX, 0);
  EXPECT_EQ(state.rgbButtons[0], 0);
  EXPECT_EQ(state.rgdwPOV[3], kHatCentred);
}

// A magnitude of 10000 maps to a level of 32767, so 5000 gives 16383. Microseconds become
// milliseconds for the length, so 250000 gives 250.
TEST(SdlJoystickConversion, AConstantForceBecomesAnSdlEffect) {
  ConstantForce force;
  force.magnitude = 5000;
  force.directionX = 32767;
  force.directionY = -16383;
  force.durationMicroseconds = 250000;
  const SDL_HapticEffect effect = SdlConstantForceEffect(force);
  EXPECT_EQ(effect.type, SDL_HAPTIC_CONSTANT);
  EXPECT_EQ(effect.constant.direction.type, SDL_HAPTIC_CARTESIAN);
  EXPECT_EQ(effect.constant.direction.dir[0], 32767);
  EXPECT_EQ(effect.constant.direction.dir[1], -16383);
  EXPECT_EQ(effect.constant.length, 250u);
  EXPECT_EQ(effect.constant.level, 16383);
  force.magnitude = 10000;
  EXPECT_EQ(SdlConstantForceEffect(force).constant.level, 32767);
  // The level is clamped at -32767 instead of overflowing.
  force.magnitude = INT32_MIN;  // what a NaN direction gives
  EXPECT_EQ(SdlConstantForceEffect(force).constant.level, -32767);
}

}  // namespace

namespace {

// Only the first GUID byte is set, so the kind alone separates identities that have the same
// serial and path.
SdlStickIdentity Identity(uint8_t kind, const char* serial = "", const char* path = "") {
  SdlStickIdentity identity;
  identity.guid.data[0] = kind;
  identity.serial = serial;
  identity.path = path;
  return identity;
}

}  // namespace

// Which device a lost stick comes back as, where SDL can tell pads apart by
// serial or path, and where it cannot. Devices 10 and up came after every
// loss here (each stick lost with device 9 the newest there).
TEST(SdlJoystickMatching, ALostStickTakesItsOwnDeviceElseTheFirstOfItsKind) {
  // newestAtLoss 9 marks device ids up to 9 as already present when the stick was lost, so they
  // cannot be that stick coming back.
  const auto lost = [](SdlStickIdentity identity, uint64_t order, int32_t place = 0) {
    LostSdlStick stick;
    stick.identity = std::move(identity);
    stick.lossOrder = order;
    stick.newestAtLoss = 9;
    stick.place = place;
    return stick;
  };
  const auto device = [](SdlStickIdentity identity, SDL_JoystickID id, int32_t index) {
    return PresentSdlDevice{std::move(identity), id, index};
  };
  // For each lost stick in turn, matches holds the index of the device it takes, or -1. For
  // example, in "the first lost waits" the stick with lossOrder 1 takes device 0 and the stick
  // lost second gets -1.
  const struct {
    const char* what;
    std::vector<LostSdlStick> lost;
    std::vector<PresentSdlDevice> devices;
    std::vector<int> matches;
  } cases[] = {
      {"serials, back in the other order",
       {lost(Identity(1, "A"), 1), lost(Identity(1, "B"), 2)},
       {device(Identity(1, "B"), 10, 0), device(Identity(1, "A"), 11, 1)}, {1, 0}},
      {"paths, back in the other order",
       {lost(Identity(1, "", "/p/a"), 1), lost(Identity(1, "", "/p/b"), 2)},
       {device(Identity(1, "", "/p/b"), 10, 0), device(Identity(1, "", "/p/a"), 11, 1)}, {1, 0}},
      {"a serial decides over a path",
       {lost(Identity(1, "A", "/p/a"), 1)},
       {device(Identity(1, "B", "/p/a"), 10, 0), device(Identity(1, "A", "/p/b"), 11, 1)}, {1}},
      {"another serial of the kind is another pad", {lost(Identity(1, "A"), 1)},
       {device(Identity(1, "B"), 10, 0)}, {-1}},
      {"nothing to tell them by: the first lost takes the first back",
       {lost(Identity(1), 2), lost(Identity(1), 1)},
       {device(Identity(1), 11, 0), device(Identity(1), 10, 1)}, {0, 1}},
      {"the first lost waits for the first back", {lost(Identity(1), 2), lost(Identity(1), 1)},
       {device(Identity(1), 10, 0)}, {-1, 0}},
      {"its own kind before another at its index", {lost(Identity(1), 1, 1)},
       {device(Identity(2), 10, 1), device(Identity(1), 11, 2)}, {1}},
      {"another kind only at its index", {lost(Identity(1), 1, 1)},
       {device(Identity(2), 10, 0), device(Identity(2), 11, 1)}, {1}},
      {"a device there before the loss is not it", {lost(Identity(1), 1)},
       {device(Identity(1), 9, 0)}, {-1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchReturnedSticks(c.lost, c.devices), c.matches) << c.what;
  }
}
